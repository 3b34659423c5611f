#include "cfglocale.h"

#include <stdio.h>
#include <syslog.h>

#include <memory>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "datalog.h"
#include "images.h"
#include "pages.h"
#include "winman/notifycode.h"

cfglocale vCfgLocale;

namespace {

std::vector<std::pair<uint32_t, bool>> vCalls;

// Every category but the flag, custom and background images.
constexpr uint32_t LOCALE_RELOAD_MASK = 0x7FD3;

void Pointers(cfglocalerec& rec) {
  rec.m_vpszCodes.clear();
  for (const widestr& s : rec.m_vCodes) rec.m_vpszCodes.push_back(s.c_str());
}

}  // namespace

cfglocale::cfglocale() : m_vLocales(1), m_uLangCount(0), m_uCurrent(0) {}

uint32_t cfglocale::GetLocaleCount() const { return static_cast<uint32_t>(m_vLocales.size()); }
uint32_t cfglocale::GetCurrentLocale() const { return m_uCurrent; }
uint32_t cfglocale::GetCurrentLanguage() const { return m_uLanguage; }

uint32_t cfglocale::FindLocale(const wchar_t* pszId) const {
  for (uint32_t i = 0; i < m_vLocales.size(); ++i)
    if (m_vLocales[i].m_wsId == pszId) return i;
  return 0;
}

widestr cfglocale::GetLocaleId(uint32_t uLocale) const {
  DBG_ASSERT(uLocale<m_vLocales.size());
  return m_vLocales[uLocale].m_wsId;
}

const std::vector<widestr>& cfglocale::GetLanguages(uint32_t uLocale) const {
  DBG_ASSERT(uLocale<m_vLocales.size());
  return m_vLocales[uLocale].m_vCodes;
}

uint32_t cfglocale::FindLanguage(uint32_t uLocale, const phrasetable& table) const {
  DBG_ASSERT(uLocale<m_vLocales.size());
  for (const widestr& s : m_vLocales[uLocale].m_vCodes) {
    uint32_t u = table.FindLanguage(s.c_str());
    if (u != 0) return u;
  }
  return 0;
}

// Makes the locale and its language current and tells everyone.
void cfglocale::Select(uint32_t uLocale, uint32_t uReloadMask) {
  m_uCurrent = uLocale;
  cfglocalerec& rec = m_vLocales[uLocale];
  m_uLanguage = rec.m_uLanguage;
  vPhraseTable.SetLanguage(m_uLanguage);
  Pointers(rec);
  datalog::SetLocaleLanguages(rec.m_vpszCodes.empty() ? nullptr : rec.m_vpszCodes.data(),
                              static_cast<uint32_t>(rec.m_vpszCodes.size()));
  datalog::RefreshLanguage();
  pages::PostEvent(-1, notifycode::LANGUAGE, 0, 0);
  images::Reload(uReloadMask);
}

void cfglocale::SetLocale(uint32_t uLocale, bool bQuiet) {
  vCalls.emplace_back(uLocale, bQuiet);
  if (uLocale >= m_vLocales.size()) uLocale = 0;
  if (uLocale == m_uCurrent) return;
  Select(uLocale, bQuiet ? IMGCAT_MENU : LOCALE_RELOAD_MASK);
}

bool cfglocale::Load() {
  m_uLangCount = vPhraseTable.GetLanguageCount();
  datalog::SetLocaleLanguages(nullptr, 0);  // the codes it pointed at go now
  m_vLocales.assign(1, cfglocalerec());
  images::ResetCategories(IMGCAT_FLAGS);
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(filesys::GetPath(FSDIR_INSTALL, nullptr, L"locale.xml", false)));
  if (!pDoc) {
    syslog(LOG_NOTICE, "Could not open locale.xml\n");
    pDoc.reset(xpathdoc::Create(xpathstr(L"locales")));
    if (!pDoc) return false;
  }
  std::unique_ptr<xpathitt> pIt(pDoc->Select(xpathstr(L"/locales/locale")));
  for (; pIt && pIt->IsValid(); pIt->Next()) {
    cfglocalerec rec;
    widestr id;
    if (!pIt->GetText(xpathstr(L"id"), id) || id.GetLength() == 0) continue;
    // The id names the flag file: only a bare name, whose file exists.
    widestr flag = id + L".tga";
    if (!images::IsBareName(id.c_str())) continue;
    FILE* pFlag = fopen(filesys::GetPath(FSDIR_FLAGS, nullptr, flag.c_str(), false), "rb");
    if (!pFlag) continue;
    fclose(pFlag);
    images::SetImage(IMGCAT_FLAGS, static_cast<uint32_t>(m_vLocales.size()), flag);
    rec.m_wsId = id;
    std::unique_ptr<xpathitt> pLang(pIt->Select(xpathstr(L"lang")));
    for (; pLang && pLang->IsValid(); pLang->Next()) {
      widestr code;
      pLang->GetText(xpathstr(L"."), code);
      rec.m_vCodes.push_back(code);
    }
    for (const widestr& s : rec.m_vCodes) {
      rec.m_uLanguage = vPhraseTable.FindLanguage(s.c_str());
      if (rec.m_uLanguage != 0) break;
    }
    m_vLocales.push_back(rec);
  }
  pIt.reset();
  pDoc.reset();
  Select(m_vLocales.size() > 1 ? 1 : 0, LOCALE_RELOAD_MASK);
  return images::CreateSets(static_cast<uint32_t>(m_vLocales.size()));
}

void cfglocale::Reset() {
  datalog::SetLocaleLanguages(nullptr, 0);
  m_vLocales.assign(1, cfglocalerec());
  if (m_uCurrent != 0) Select(0, LOCALE_RELOAD_MASK);
  images::ResetCategories(IMGCAT_FLAGS);
}

void cfglocaleseam::SetIds(const std::vector<widestr>& vIds) {
  datalog::SetLocaleLanguages(nullptr, 0);
  vCfgLocale.m_vLocales.assign(1, cfglocalerec());
  for (const widestr& id : vIds) {
    cfglocalerec rec;
    rec.m_wsId = id;
    vCfgLocale.m_vLocales.push_back(rec);
  }
  vCfgLocale.m_uCurrent = 0;
}

std::vector<std::pair<uint32_t, bool>>& cfglocaleseam::Calls() { return vCalls; }

void cfglocaleseam::SetLanguage(uint32_t uLanguage) { vCfgLocale.m_uLanguage = uLanguage; }
