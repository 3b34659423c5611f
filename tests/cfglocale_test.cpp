#include "cfglocale.h"

#include <gtest/gtest.h>

#include <string>

#include "images.h"
#include "pages.h"
#include "support/tmproot.h"
#include "winman/notifycode.h"

namespace {

class CfgLocaleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    images::Init();
    pages::seam::Clear();
    images::seam::Clear();
  }
  void TearDown() override { images::Shutdown(); }
  void Flag(const std::string& sName) { ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/images/flags/" + sName, "tga")); }
  void Locales(const std::string& sBody) {
    ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/locale.xml", "<?xml version=\"1.0\"?><locales>" + sBody + "</locales>"));
  }
  // The flag files set, as "index:name".
  static std::vector<std::string> Flags() {
    std::vector<std::string> v;
    for (const images::seam::call& c : images::seam::Calls())
      if (c.uKind == images::seam::SETIMAGE && c.uCategory == IMGCAT_FLAGS)
        v.push_back(std::to_string(c.uIndex) + ":" + latin1str(c.name.c_str()).c_str());
    return v;
  }
  tmproot m_root;
};

TEST_F(CfgLocaleTest, LoadKeepsLocalesWithTheirFlags) {
  Flag("us.tga");
  Flag("de.tga");
  Flag("xx.tga");
  ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/images/evil.tga", "tga"));
  Locales(
      "<locale><id>us</id><lang>zz</lang><lang>en</lang></locale>"
      "<locale><id>fr</id><lang>fr</lang></locale>"          // no flag: dropped
      "<locale><lang>de</lang></locale>"                     // no id: dropped
      "<locale><id>../evil</id><lang>de</lang></locale>"     // not a bare name: dropped
      "<locale><id>de</id><lang>de</lang><lang>en</lang></locale>"
      "<locale><id>xx</id><lang>qq</lang></locale>");        // no known code: language 0
  cfglocale loc;
  ASSERT_TRUE(loc.Load());
  ASSERT_EQ(loc.GetLocaleCount(), 4u);
  EXPECT_EQ(loc.GetLocaleId(0), L"");
  EXPECT_EQ(loc.GetLocaleId(1), L"us");
  EXPECT_EQ(loc.GetLocaleId(2), L"de");
  EXPECT_EQ(loc.GetLocaleId(3), L"xx");
  EXPECT_EQ(loc.GetLanguages(1), (std::vector<widestr>{L"zz", L"en"}));
  EXPECT_EQ(loc.FindLanguage(2, vPhraseTable), vPhraseTable.FindLanguage(L"de"));
  EXPECT_EQ(loc.FindLanguage(3, vPhraseTable), 0u);
  EXPECT_EQ(Flags(), (std::vector<std::string>{"1:us.tga", "2:de.tga", "3:xx.tga"}));
  // Locale 1 is selected with its language; the sets follow the count.
  EXPECT_EQ(loc.GetCurrentLocale(), 1u);
  EXPECT_EQ(loc.GetCurrentLanguage(), vPhraseTable.FindLanguage(L"en"));
  EXPECT_EQ(pages::seam::CountEvents(notifycode::LANGUAGE), 1u);
  EXPECT_EQ(images::GetLangCount(), 4u);

  struct row {
    uint32_t uSelect;
    bool bQuiet;
    uint32_t uLocale;
    const wchar_t* pszLang;
    unsigned uEvents;
  };
  const row rows[] = {
      {2, false, 2, L"de", 2}, {2, false, 2, L"de", 2},  // unchanged: nothing
      {4, true, 0, L"Default", 3},                        // at the count: locale 0
      {3, true, 3, L"Default", 4},
  };
  for (const row& r : rows) {
    loc.SetLocale(r.uSelect, r.bQuiet);
    EXPECT_EQ(loc.GetCurrentLocale(), r.uLocale);
    EXPECT_EQ(loc.GetCurrentLanguage(), vPhraseTable.FindLanguage(r.pszLang));
    EXPECT_EQ(pages::seam::CountEvents(notifycode::LANGUAGE), r.uEvents);
  }
  EXPECT_EQ(loc.FindLocale(L"de"), 2u);
  EXPECT_EQ(loc.FindLocale(L"fr"), 0u);
  EXPECT_EQ(loc.FindLocale(L""), 0u);

  loc.Reset();
  EXPECT_EQ(loc.GetLocaleCount(), 1u);
  EXPECT_EQ(loc.GetCurrentLocale(), 0u);
  EXPECT_EQ(loc.GetCurrentLanguage(), 0u);
}

TEST_F(CfgLocaleTest, WithoutLocaleXmlOnlyTheDefault) {
  cfglocale loc;
  ASSERT_TRUE(loc.Load());
  EXPECT_EQ(loc.GetLocaleCount(), 1u);
  EXPECT_EQ(loc.GetCurrentLocale(), 0u);
  EXPECT_EQ(pages::seam::CountEvents(notifycode::LANGUAGE), 1u);
  EXPECT_EQ(images::GetLangCount(), 1u);
  Locales("<locale><id>us</id><lang>en</lang></locale>");  // its flag is missing
  ASSERT_TRUE(loc.Load());
  EXPECT_EQ(loc.GetLocaleCount(), 1u);
}

}  // namespace
