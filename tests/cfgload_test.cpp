#include "cfgload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/phrasetable.h"
#include "cfglocale.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "datalog.h"
#include "images.h"
#include "pages.h"
#include "so.h"
#include "support/cfgseam.h"
#include "support/dlogrec.h"
#include "support/galharness.h"
#include "support/pagesrec.h"
#include "support/tmproot.h"

namespace {

std::string Utf8(const wchar_t* psz) { return widestr(psz).ToUtf8().c_str(); }

// ---- the order of the steps, with stand-ins that record their calls ----

std::vector<std::string> vTrace;
bool vbModelOk, vbLocalesOk, vbSettingsOk;

// The entries are matched to the steps by position, so their order here must follow the members of
// the struct. Only model, locales and settings report a result.
const cfg::loadsteps TRACED = {
    [] { vTrace.push_back("init"); },
    [] { vTrace.push_back("model"); return vbModelOk; },
    [] { vTrace.push_back("locales"); return vbLocalesOk; },
    [] { vTrace.push_back("reset locales"); },
    [] { vTrace.push_back("brands"); },
    [] { vTrace.push_back("flavors"); },
    [] { vTrace.push_back("settings"); return vbSettingsOk; },
    [] { vTrace.push_back("soldout"); },
    [] { vTrace.push_back("configuration"); },
    [] { vTrace.push_back("cleanup"); },
};

TEST(CfgLoadSteps, FixedOrderAndTheTwoFatalFailures) {
  struct row {
    bool bModel, bLocales, bSettings;
    bool bResult;
    const char* pszTrace;
  };
  // A failed model or settings step ends the load with a cleanup and returns false. Failed locales
  // are merely reset and the load goes on, so the result stays true.
  const row rows[] = {
      {true, true, true, true, "init model locales brands flavors settings soldout configuration"},
      {true, false, true, true, "init model locales reset locales brands flavors settings soldout configuration"},
      {false, true, true, false, "init model cleanup"},
      {true, true, false, false, "init model locales brands flavors settings cleanup"},
  };
  cfg::SetLoadSteps(TRACED);
  for (const row& r : rows) {
    vTrace.clear();
    vbModelOk = r.bModel;
    vbLocalesOk = r.bLocales;
    vbSettingsOk = r.bSettings;
    EXPECT_EQ(cfg::LoadConfiguration(), r.bResult);
    std::string s;
    for (const std::string& t : vTrace) s += (s.empty() ? "" : " ") + t;
    EXPECT_EQ(s, r.pszTrace);
  }
  vTrace.clear();
  cfg::UnloadConfiguration();
  EXPECT_EQ(vTrace, std::vector<std::string>{"cleanup"});
  cfg::SetLoadSteps(cfg::GetSystemLoadSteps());
}

// ---- the whole load on a machine below a temporary root ----

class CfgLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    // Locales are resolved to languages through this table, so it is filled before any load.
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    images::Init();
    so::Init();
    pagesrec::Clear();
    dlogrec::Clear();
    ASSERT_TRUE(m_root.MakeDir("/var/quorlo"));
  }
  // Runs before the fixture's members are destroyed, so the images are shut down while the
  // canvases they decode into still exist.
  void TearDown() override {
    cfgsyrupseam::Reset();
    images::Shutdown();
  }
  // These helpers each install the files for one part of the load, and a test leaves one out to
  // see the load without it. A failed assertion in a helper ends the helper only, not the test
  // that called it.
  void Conf() { ASSERT_TRUE(m_root.InstallFixture("config/conf-mixed.xml", "/etc/quorlo/conf.xml")); }
  void Locales() {
    ASSERT_TRUE(m_root.InstallFixture("locale/locales-us-de.xml", "/usr/quorlo/locale.xml"));
    ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/images/flags/us.tga", "tga"));
    ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/images/flags/de.tga", "tga"));
  }
  void Syrups() {
    ASSERT_TRUE(m_root.InstallFixture("brands/water.brand", "/usr/quorlo/images/water.brand"));
    ASSERT_TRUE(m_root.InstallFixture("brands/brands-2024.xml", "/var/quorlo/brands/brands-2024.xml"));
    ASSERT_TRUE(m_root.InstallFixture("brands/flavors.xml", "/var/quorlo/flavors/flavors.xml"));
  }
  void Settings() {
    ASSERT_TRUE(m_root.InstallFixture("brands/settings-cola-on-b1.xml", "/var/quorlo/settings.xml"));
  }
  galharness m_gal;  // the canvases images decode into
  tmproot m_root;
};

TEST_F(CfgLoadTest, SettingsResolveWhatTheEarlierStepsLoaded) {
  Conf();
  Locales();
  Syrups();
  Settings();
  ASSERT_TRUE(cfg::LoadConfiguration());
  EXPECT_EQ(vCfgModel.GetName(), L"Mixed 10");
  // One locale exists even without a locale file, so the two installed ones make three and "de"
  // has index 2.
  EXPECT_EQ(vCfgLocale.GetLocaleCount(), 3u);
  EXPECT_EQ(vCfgLocale.GetCurrentLocale(), 2u);  // the stored "de"
  EXPECT_EQ(vCfgLocale.GetCurrentLanguage(), vPhraseTable.FindLanguage(L"de"));
  EXPECT_EQ(vBrandDb.GetName(0), L"Water");
  const int32_t iB1 = vCfgModel.FindValveByName(L"B1");
  const int32_t iF1 = vCfgModel.FindValveByName(L"F1");
  // A name that is not found gives a negative index, which the casts below would turn into a huge
  // valve number.
  ASSERT_GE(iB1, 0);
  ASSERT_GE(iF1, 0);
  // The valve holds the syrup as an index. It is compared with a lookup by id, B1 in the brands
  // and F1 in the flavors, so the test does not depend on the order of the entries.
  EXPECT_EQ(vCfgSetting.GetValve(static_cast<uint32_t>(iB1)).GetSyrup(), vBrandDb.FindById(L"cola"));
  EXPECT_EQ(vCfgSetting.GetValve(static_cast<uint32_t>(iF1)).GetSyrup(), vFlavorDb.FindById(L"cherry"));
  // The configuration goes out again once the sold-out wiring is known.
  EXPECT_TRUE(so::IsTargetMonitored(iB1));
  EXPECT_EQ(dlogrec::Count("SendConfiguration"), 2u);
  EXPECT_EQ(dlogrec::Calls().back(), "SendConfiguration");
}

// All other files are in place, so the empty databases and the null settings document show that
// the load stopped at the model.
TEST_F(CfgLoadTest, WithoutConfXmlNothingElseIsLoaded) {
  Locales();
  Syrups();
  Settings();
  EXPECT_FALSE(cfg::LoadConfiguration());
  EXPECT_EQ(vCfgLocale.GetLocaleCount(), 1u);
  EXPECT_EQ(vBrandDb.GetName(0), L"");
  EXPECT_EQ(vBrandDb.FindById(L"cola"), -1);
  EXPECT_EQ(vFlavorDb.FindById(L"cherry"), -1);
  EXPECT_EQ(vCfgSetting.GetDoc(), nullptr);
  EXPECT_EQ(dlogrec::Count("SendConfiguration"), 0u);
}

TEST_F(CfgLoadTest, WithoutLocalesAndSettingsTheDefaults) {
  Conf();
  EXPECT_TRUE(cfg::LoadConfiguration());
  EXPECT_EQ(vCfgLocale.GetLocaleCount(), 1u);
  EXPECT_EQ(vCfgLocale.GetCurrentLocale(), 0u);
  EXPECT_EQ(vCfgLocale.GetCurrentLanguage(), 0u);
  // With no settings file there is still a document, filled with defaults, in contrast to the
  // failed load above.
  ASSERT_NE(vCfgSetting.GetDoc(), nullptr);
  EXPECT_EQ(vCfgSetting.GetLocale(), 0u);
  EXPECT_EQ(vBrandDb.GetId(2), L"");
}

// The sample data of host runs loads completely, its graphics decode.
TEST_F(CfgLoadTest, SampleMachineOfHostRuns) {
  // The copy goes below the temporary root, so the load never works on the source tree itself.
  // /var/quorlo is there already from SetUp, and the copy merges into it.
  for (const char* psz : {"etc", "usr", "var"})
    std::filesystem::copy(std::string(QUORLO_SOURCE_DIR) + "/sim/machine/" + psz, m_root.Path(std::string("/") + psz),
                          std::filesystem::copy_options::recursive);
  ASSERT_TRUE(m_gal.IsValid());
  ASSERT_TRUE(cfg::LoadConfiguration());
  EXPECT_EQ(vCfgLocale.GetLocaleCount(), 9u);
  EXPECT_EQ(vCfgLocale.GetLocaleId(vCfgLocale.GetCurrentLocale()), L"us");
  const wchar_t* const apszLangs[] = {L"en", L"de", L"es", L"fr", L"ko", L"nl", L"sv", L"ru"};  // one each
  // Locale 0 is the one that exists without a file, so the eight from the sample start at 1: u = 0
  // compares locale 1 with "en".
  for (uint32_t u = 0; u < 8; ++u)
    EXPECT_EQ(vCfgLocale.FindLanguage(u + 1, vPhraseTable), vPhraseTable.FindLanguage(apszLangs[u])) << u;
  EXPECT_EQ(vBrandDb.GetName(0), L"Water");
  EXPECT_EQ(vBrandDb.GetName(1), L"Soda");
  EXPECT_EQ(vBrandDb.GetCategoryCount(), 3u);
  for (const wchar_t* psz : {L"B1", L"B2", L"B3", L"B4", L"B5", L"B6", L"F1", L"F2"}) {
    const int32_t iValve = vCfgModel.FindValveByName(psz);
    ASSERT_GE(iValve, 0);
    EXPECT_GE(vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetSyrup(), 0) << Utf8(psz);
  }
  images::StartLoading();
  images::Reload(IMGCAT_FLAGS);
  // The 60 x 40 flags are stored turned for the portrait screen.
  for (uint32_t u = 1; u < 9; ++u) {
    EXPECT_EQ(images::GetImage(IMGCAT_FLAGS, u).GetWidth(), 40u) << u;
    EXPECT_EQ(images::GetImage(IMGCAT_FLAGS, u).GetHeight(), 60u) << u;
  }
  for (uint32_t uCat : {IMGCAT_BRAND_GFX, IMGCAT_BRAND_MENUGFX, IMGCAT_FLAVOR_PRESSGFX}) {
    dynimgset* pSet = images::GetSet(uCat);
    ASSERT_NE(pSet, nullptr);
    // Without a minimum count the loop below would pass on an empty set without decoding anything.
    ASSERT_GE(pSet->vLib.Count(), 2u);
    for (uint32_t i = 0; i < pSet->vLib.Count(); ++i) {
      ASSERT_NE(pSet->vLib[i], nullptr);
      gfxdc image;
      imgdecodebuf buffer;
      // The first description of each entry is decoded into a fresh canvas and buffer. A failure
      // is only recorded, not fatal, so the buffer is still released below.
      EXPECT_TRUE(images::LoadImageFile(image, pSet->vLib[i]->descs[0], nullptr, buffer)) << uCat << "/" << i;
      EXPECT_GT(image.GetWidth(), 0u);
      images::FreeDecodeBuf(buffer);
    }
  }
}

}  // namespace
