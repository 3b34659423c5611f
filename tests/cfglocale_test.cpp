/*
 * Exercises locale loading and selection against a temporary root directory. Each test writes
 * locale.xml and flag files into that root, loads a cfglocale, and then compares its ids and
 * languages with the events and image slots the load produced. The phrase table, the image library
 * and the event recorder are shared globals, so the fixture sets them up before every test, and
 * event counts run on until the recorder is cleared.
 */
#include "cfglocale.h"

#include <gtest/gtest.h>

#include <string>

#include "cfgsyrup.h"
#include "images.h"
#include "pages.h"
#include "support/cfgseam.h"
#include "support/pagesrec.h"
#include "support/tmproot.h"
#include "winman/notifycode.h"

namespace {

class CfgLocaleTest : public testing::Test {
 protected:
  // The phrase table must be bound before a load, because language codes are resolved through it.
  // Clearing the recorder last makes the event counts in a test start at zero.
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    images::Init();
    pagesrec::Clear();
  }
  void TearDown() override { images::Shutdown(); }
  // The content is only the text "tga", so a locale is kept here because its flag file exists and
  // not because it decodes as an image.
  void Flag(const std::string& sName) { ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/images/flags/" + sName, "tga")); }
  void Locales(const std::string& sBody) {
    ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/locale.xml", "<?xml version=\"1.0\"?><locales>" + sBody + "</locales>"));
  }
  // The flag files the image library holds, as "index:name".
  static std::vector<std::string> Flags() {
    // Slots without a descriptor are skipped, so the index in each string shows which slot was
    // filled.
    std::vector<std::string> v;
    for (uint32_t u = 0; u < 64; ++u)
      if (const imgdesc* pDesc = images::GetImageDesc(IMGCAT_FLAGS, u))
        v.push_back(std::to_string(u) + ":" + latin1str(pDesc->name.c_str()).c_str());
    return v;
  }
  tmproot m_root;
};

TEST_F(CfgLocaleTest, LoadKeepsLocalesWithTheirFlags) {
  Flag("us.tga");
  Flag("de.tga");
  Flag("xx.tga");
  // This file lies one folder above the flags, exactly where "../evil" would lead. The locale is
  // therefore dropped for its name, not for a missing file.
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
  // Three of the six entries survive (us, de, xx), and the default locale with the empty id takes
  // index 0.
  ASSERT_EQ(loc.GetLocaleCount(), 4u);
  EXPECT_EQ(loc.GetLocaleId(0), L"");
  EXPECT_EQ(loc.GetLocaleId(1), L"us");
  EXPECT_EQ(loc.GetLocaleId(2), L"de");
  EXPECT_EQ(loc.GetLocaleId(3), L"xx");
  // The list keeps the unknown code zz; the language lookup passes over it and settles on en.
  EXPECT_EQ(loc.GetLanguages(1), (std::vector<widestr>{L"zz", L"en"}));
  EXPECT_EQ(loc.FindLanguage(2, vPhraseTable), vPhraseTable.FindLanguage(L"de"));
  EXPECT_EQ(loc.FindLanguage(3, vPhraseTable), 0u);
  EXPECT_EQ(Flags(), (std::vector<std::string>{"1:us.tga", "2:de.tga", "3:xx.tga"}));
  // Locale 1 is selected with its language; the sets follow the count.
  EXPECT_EQ(loc.GetCurrentLocale(), 1u);
  EXPECT_EQ(loc.GetCurrentLanguage(), vPhraseTable.FindLanguage(L"en"));
  EXPECT_EQ(pagesrec::CountEvents(notifycode::LANGUAGE), 1u);
  EXPECT_EQ(images::GetLangCount(), 4u);

  struct row {
    uint32_t uSelect;
    bool bQuiet;
    uint32_t uLocale;
    const wchar_t* pszLang;
    unsigned uEvents;
  };
  // The rows build on each other, and uEvents is a running total that starts at 1 from the load.
  // The last row goes from locale 0 to 3: the language stays Default, yet the changed locale still
  // posts an event.
  const row rows[] = {
      {2, false, 2, L"de", 2}, {2, false, 2, L"de", 2},  // unchanged: nothing
      {4, true, 0, L"Default", 3},                        // at the count: locale 0
      {3, true, 3, L"Default", 4},
  };
  for (const row& r : rows) {
    loc.SetLocale(r.uSelect, r.bQuiet);
    EXPECT_EQ(loc.GetCurrentLocale(), r.uLocale);
    EXPECT_EQ(loc.GetCurrentLanguage(), vPhraseTable.FindLanguage(r.pszLang));
    EXPECT_EQ(pagesrec::CountEvents(notifycode::LANGUAGE), r.uEvents);
  }
  EXPECT_EQ(loc.FindLocale(L"de"), 2u);
  // fr was dropped during the load, so it gives 0 just like an empty id.
  EXPECT_EQ(loc.FindLocale(L"fr"), 0u);
  EXPECT_EQ(loc.FindLocale(L""), 0u);

  loc.Reset();
  EXPECT_EQ(loc.GetLocaleCount(), 1u);
  EXPECT_EQ(loc.GetCurrentLocale(), 0u);
  EXPECT_EQ(loc.GetCurrentLanguage(), 0u);
}

// A missing locale.xml is no failure: Load succeeds with the default alone and still posts one
// language event.
TEST_F(CfgLocaleTest, WithoutLocaleXmlOnlyTheDefault) {
  cfglocale loc;
  ASSERT_TRUE(loc.Load());
  EXPECT_EQ(loc.GetLocaleCount(), 1u);
  EXPECT_EQ(loc.GetCurrentLocale(), 0u);
  EXPECT_EQ(pagesrec::CountEvents(notifycode::LANGUAGE), 1u);
  EXPECT_EQ(images::GetLangCount(), 1u);
  Locales("<locale><id>us</id><lang>en</lang></locale>");  // its flag is missing
  ASSERT_TRUE(loc.Load());
  EXPECT_EQ(loc.GetLocaleCount(), 1u);
}

// The mask of every images event posted so far.
std::vector<uint32_t> ImageMasks() {
  // Main page calls sit in the same record list, so they are filtered out before the event code is
  // compared.
  std::vector<uint32_t> v;
  for (const pagesrec::call& c : pagesrec::Calls())
    if (!c.bSetMainPage && c.uCode == notifycode::IMAGES) v.push_back(c.uArg1);
  return v;
}

TEST_F(CfgLocaleTest, ManyLocalesAndWhatSelectingReloads) {
  std::string sBody;
  // Entry i becomes locale i + 1, so odd locales speak fr and even ones de: locale 2 is m1 with
  // de, locale 3 is m2 with fr.
  for (int i = 0; i < 12; ++i) {
    const std::string sId = "m" + std::to_string(i);
    Flag(sId + ".tga");
    sBody += "<locale><id>" + sId + "</id><lang>" + (i % 2 ? "de" : "fr") + "</lang></locale>";
  }
  Locales(sBody);
  cfglocale loc;
  ASSERT_TRUE(loc.Load());
  ASSERT_EQ(loc.GetLocaleCount(), 13u);  // past the first ten entries
  for (uint32_t i = 1; i < 13; ++i)
    EXPECT_EQ(loc.GetLocaleId(i), widestr::FromUtf8(("m" + std::to_string(i - 1)).c_str()));
  EXPECT_EQ(loc.FindLocale(L"m11"), 12u);
  EXPECT_EQ(loc.GetCurrentLanguage(), vPhraseTable.FindLanguage(L"fr"));
  images::StartLoading();  // reloads now post their event at once

  // Selecting: the language event, then the images of all categories but
  // the flag, custom and background ones; only the menu images when quiet.
  struct row {
    uint32_t uSelect;
    bool bQuiet;
    const wchar_t* pszLang;
    std::vector<uint32_t> vMasks;
  };
  // 0x7FD3 is 0x7FFF without 0x2C, which leaves out three category bits. The last row selects
  // locale 3 again, so nothing is posted although bQuiet differs.
  const row rows[] = {
      {2, false, L"de", {0x7FD3}},
      {3, true, L"fr", {IMGCAT_MENU}},
      {3, false, L"fr", {}},
  };
  for (const row& r : rows) {
    pagesrec::Clear();
    loc.SetLocale(r.uSelect, r.bQuiet);
    EXPECT_EQ(loc.GetCurrentLanguage(), vPhraseTable.FindLanguage(r.pszLang));
    // SetLanguage returns the language that was in force, so switching to 0 reads it out. The next
    // line must put it back for the following row.
    EXPECT_EQ(std::wstring(vPhraseTable.GetLanguageCode(vPhraseTable.SetLanguage(0))), r.pszLang);  // the table follows
    vPhraseTable.SetLanguage(loc.GetCurrentLanguage());
    EXPECT_EQ(pagesrec::CountEvents(notifycode::LANGUAGE), r.vMasks.empty() ? 0u : 1u);
    EXPECT_EQ(ImageMasks(), r.vMasks);
  }

  // Reset: the default alone, the language event, and the brands back to
  // the built-in records.
  cfgsyrup s;
  s.m_wsId = L"cola";
  // An added brand gives Reset something to remove; afterwards cola is no longer found and the
  // built-in record is at index 1.
  cfgsyrupseam::Add(vBrandDb, s);
  pagesrec::Clear();
  loc.Reset();
  EXPECT_EQ(loc.GetLocaleCount(), 1u);
  EXPECT_EQ(loc.GetCurrentLocale(), 0u);
  EXPECT_EQ(pagesrec::CountEvents(notifycode::LANGUAGE), 1u);
  EXPECT_EQ(vBrandDb.FindById(L"cola"), -1);
  EXPECT_EQ(vBrandDb.FindById(L"builtin-soda"), 1);
}

}  // namespace
