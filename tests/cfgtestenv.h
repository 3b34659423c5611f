// A machine for the configuration-model tests: conf.xml and settings.xml
// installed from tests/fixtures/config below a temporary root, a few brands
// and flavours in the syrup databases, and helpers to read the live settings
// document and the file on disk.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "support/cfgseam.h"
#include "support/tmproot.h"

namespace cfgtest {

// Brand indices after AddSyrups (0 and 1 are the built-in brands).
enum { COLA = 2, LEMON = 3, ORANGE = 4 };
// Flavour indices.
enum { CHERRY = 0, VANILLA = 1 };

inline void AddSyrups() {
  cfgsyrup s;
  s.m_wsId = L"cola";
  s.m_afRatio[0] = 5.2f;
  s.m_afRatio[1] = 4.6f;
  s.m_uWater = 1;
  s.m_bComboAllow = 1;  // every flavour but vanilla
  s.m_awsCombo = {L"vanilla"};
  cfgsyrupseam::Add(vBrandDb, s);
  s = cfgsyrup();
  s.m_wsId = L"lemon";
  s.m_afRatio[0] = 6;
  s.m_afRatio[1] = 5;
  s.m_uWater = 0;
  s.m_bXcarb = 1;
  s.m_bComboAllow = 0;  // only cherry
  s.m_awsCombo = {L"cherry"};
  cfgsyrupseam::Add(vBrandDb, s);
  s = cfgsyrup();
  s.m_wsId = L"orange";
  s.m_afRatio[0] = 40;  // beyond every ratio limit
  s.m_afRatio[1] = 0.5f;
  cfgsyrupseam::Add(vBrandDb, s);
  s = cfgsyrup();
  s.m_wsId = L"cherry";
  s.m_afRatio[0] = 20;
  s.m_afRatio[1] = 18;
  cfgsyrupseam::Add(vFlavorDb, s);
  s.m_wsId = L"vanilla";
  cfgsyrupseam::Add(vFlavorDb, s);
}

inline const char* SettingsRel() { return "/var/quorlo/settings.xml"; }

class machine {
 public:
  // Installs conf.xml from the fixture (or literal text starting with "<") and loads the model; fails the test
  // when that is not possible.
  explicit machine(const char* pszConf) {
    EXPECT_TRUE(m_root.IsValid());
    m_root.MakeDir("/var/quorlo");
    if (pszConf[0] == '<')
      EXPECT_TRUE(m_root.WriteFile("/etc/quorlo/conf.xml", pszConf));
    else
      EXPECT_TRUE(m_root.InstallFixture(std::string("config/") + pszConf, "/etc/quorlo/conf.xml"));
    EXPECT_TRUE(vCfgModel.Load());
    AddSyrups();
  }

  // Writes settings.xml (a fixture name, or literal text starting with "<").
  void PutSettings(const std::string& s) {
    if (!s.empty() && s[0] == '<')
      ASSERT_TRUE(m_root.WriteFile(SettingsRel(), s));
    else
      ASSERT_TRUE(m_root.InstallFixture("config/" + s, SettingsRel()));
  }

  bool Load() { return vCfgSetting.Load(); }
  std::string OnDisk() const { return m_root.ReadFile(SettingsRel()); }
  const tmproot& Root() const { return m_root; }

 private:
  tmproot m_root;
};

// Text of the live settings document at the expression; "<none>" when the
// expression selects nothing.
inline std::string Text(const wchar_t* pszExpr) {
  widestr s;
  if (!vCfgSetting.GetDoc() || !vCfgSetting.GetDoc()->GetText(pszExpr, s)) return "<none>";
  return s.ToUtf8().c_str();
}

inline int Count(const wchar_t* pszExpr) {
  std::unique_ptr<xpathitt> p(vCfgSetting.GetDoc()->Select(pszExpr));
  return p ? p->GetCount() : -1;
}

// The whole live document as saved text.
inline std::string Serialize() {
  char* pBuf = nullptr;
  size_t uSize = 0;
  FILE* pFile = open_memstream(&pBuf, &uSize);
  vCfgSetting.GetDoc()->Save(pFile);
  fclose(pFile);
  std::string s(pBuf, uSize);
  free(pBuf);
  return s;
}

inline int32_t Valve(const wchar_t* pszName) { return vCfgModel.FindValveByName(pszName); }

inline widestr ValvePath(const wchar_t* pszName, const wchar_t* pszChild) {
  return widestr(L"/settings/valves/valve[physical='") + pszName + L"']/" + pszChild;
}

}  // namespace cfgtest
