/*
 * Loads brand and flavour files into the two global syrup databases and checks what the getters,
 * the category lists and the image sets report afterwards. The fixture prepares a temporary root,
 * the locales and fresh image sets; a test then copies files below that root, calls LoadPackage or
 * LoadAll, and reads records back by index. New brands get indices from 2 because two built-in
 * records come first, flavours from 0. The databases and image sets are process-wide, so the
 * fixture resets them around each test; a record left over would shift the indices the next test
 * expects.
 */
#include "cfgsyrup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/filesys.h"
#include "base/phrasetable.h"
#include "cfglocale.h"
#include "images.h"
#include "pages.h"
#include "support/cfgseam.h"
#include "support/pagesrec.h"
#include "support/pkgarchive.h"
#include "support/tmproot.h"
#include "winman/notifycode.h"

namespace {

std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

// Paths as seen inside the temporary root. Both end in a slash because Put appends the file name
// directly.
const char BRANDS[] = "/var/quorlo/brands/";
const char FLAVORS[] = "/var/quorlo/flavors/";

// Locales "us" (1) and "de" (2) beside the default, with image sets for them.
class CfgSyrupTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test works without its
    // temporary root.
    ASSERT_TRUE(m_root.IsValid());
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    images::Init();
    cfglocaleseam::SetIds({L"us", L"de"});
    // One descriptor slot for the default locale and one for each of the two ids, so locale
    // indices 0 to 2 are valid in Desc.
    ASSERT_TRUE(images::CreateSets(3));
    cfgsyrupseam::Reset();
    pagesrec::Clear();
  }
  void TearDown() override {
    cfgsyrupseam::Reset();
    images::Shutdown();
  }
  // Copies a fixture below the root, under its own name unless sName is given. ASSERT_TRUE returns
  // from this helper only: on failure the test is marked as failed, but the caller carries on.
  void Put(const std::string& sFixture, const std::string& sDir, const std::string& sName = "") {
    ASSERT_TRUE(m_root.InstallFixture("brands/" + sFixture, sDir + (sName.empty() ? sFixture : sName)));
  }
  // Loads with the replace flag off, so a brand that is already present is decided by the version
  // dates.
  bool LoadBrand(const std::string& sFixture) {
    Put(sFixture, BRANDS);
    return vBrandDb.LoadPackage(FSDIR_BRANDS, widestr::FromUtf8(sFixture.c_str()), false);
  }
  // The image descriptor of a set entry for a locale: its file name, with
  // "#item:type@folder" for a package item; "<none>" when never set.
  static std::string Desc(uint32_t uCat, uint32_t uLocale, int32_t iIdx) {
    dynimgset* p = images::GetSet(uCat);
    const uint32_t u = static_cast<uint32_t>(iIdx);
    if (!p || iIdx < 0 || u >= p->vLib.Count() || !p->vLib[u] || uLocale >= p->vLib[u]->descs.size())
      return "<none>";
    const imgdesc& d = p->vLib[u]->descs[uLocale];
    std::string s = Utf8(d.name);
    // Entry 0 marks a plain file, for which the name alone is returned. Entry 1 of type 1 in
    // folder 8 of items.brand reads "items.brand#1:1@8".
    if (d.uEntry != 0)
      s += "#" + std::to_string(d.uEntry) + ":" + std::to_string(d.uType) + "@" + std::to_string(d.uDirKind);
    return s;
  }
  // Category members as ids, "-" for the -1 that leads category 0.
  static std::vector<std::string> Members(cfgsyrupdb& db, uint32_t uCat) {
    std::vector<std::string> v;
    // GetCategory ends the process when the index is beyond the category count, so uCat must be in
    // range.
    cfgsyrupcat* p = db.GetCategory(uCat);
    // Members are stored unsigned; the cast back to signed makes the leading -1 recognisable
    // before it could be used as an id index.
    for (uint32_t i = 0; i < p->m_uCount; ++i)
      v.push_back(static_cast<int32_t>(p->m_auMember[i]) < 0 ? "-" : Utf8(db.GetId(p->m_auMember[i])));
    return v;
  }
  tmproot m_root;
};

using strings = std::vector<std::string>;

TEST_F(CfgSyrupTest, FreshDatabasesAndDefaultsOutOfRange) {
  EXPECT_EQ(vBrandDb.GetId(0), L"builtin-water");
  EXPECT_EQ(vBrandDb.GetId(1), L"builtin-soda");
  EXPECT_EQ(vBrandDb.GetId(2), L"");
  // The built-in records exist but are unfilled, so their ratio is 0, unlike the 5 reported below
  // for indices without a record.
  for (int32_t i : {0, 1}) {
    EXPECT_EQ(vBrandDb.GetName(i), L"");
    EXPECT_EQ(vBrandDb.GetRatio(i, 0), 0.0f);
    EXPECT_EQ(vBrandDb.GetWater(i), 1u);
  }
  EXPECT_EQ(vBrandDb.GetCategoryCount(), 1u);
  EXPECT_EQ(Members(vBrandDb, 0), strings{"-"});
  EXPECT_EQ(vFlavorDb.GetCategoryCount(), 1u);
  EXPECT_EQ(Members(vFlavorDb, 0), strings{"-"});
  // -1 is what FindById returns for an unknown id and 2 is the first index after the built-in
  // records. The getters answer both with defaults, so a lookup result can be passed on unchecked.
  for (int32_t i : {-1, 2, 1000}) {
    EXPECT_EQ(vBrandDb.GetRatio(i, 0), 5.0f);
    EXPECT_EQ(vBrandDb.GetRatio(i, 1), 5.0f);
    EXPECT_EQ(vBrandDb.GetWater(i), 1u);
    EXPECT_EQ(vBrandDb.GetXcarb(i), 0u);
    EXPECT_EQ(vBrandDb.GetComboAllow(i), 1u);
    EXPECT_EQ(vBrandDb.GetComboCount(i), 0u);
    EXPECT_EQ(vBrandDb.GetComboId(i, 0), L"");
    EXPECT_EQ(vBrandDb.GetGroup(i), L"");
    EXPECT_EQ(vBrandDb.GetName(i), L"");
  }
  EXPECT_EQ(vBrandDb.FindById(L"builtin-soda"), 1);
  // An empty id matches nothing, although GetId answers with an empty string for a missing record.
  EXPECT_EQ(vBrandDb.FindById(L""), -1);
  vBrandDb.SetBuiltin(2, L"extra");  // beyond the built-in records: nothing
  EXPECT_EQ(vBrandDb.FindById(L"extra"), -1);
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program.
  EXPECT_EXIT(vBrandDb.GetCategory(1), testing::ExitedWithCode(255), "");  // a programming error
}

TEST_F(CfgSyrupTest, BrandFileRecordsGraphicsAndCategories) {
  ASSERT_TRUE(LoadBrand("brands-2024.xml"));
  struct row {
    const wchar_t* pszId;
    int32_t iIdx;
    float fRatio, fIceRatio;
    uint32_t uWater;
    uint8_t bXcarb, bComboAllow;
    strings vCombo;
    const char* pszName;
    const char* pszGroup;
  };
  // Rejected brands are expected at -1, and the getters then give their out-of-range defaults:
  // ratios 5 and 5, water 1, combinations allowed. The stored ones fill indices 2 to 5 without
  // gaps. A missing ice ratio repeats the normal one, as lemon's 6 and 6 show, and a missing name
  // is replaced by the id.
  const row rows[] = {
      {L"cola", 2, 5.5f, 4.5f, 1, 0, 0, {"cherry", "vanilla"}, "Cola", "Colas"},  // its duplicate below is skipped
      {L"lemon", 3, 6, 6, 0, 1, 1, {"cherry"}, "lemon", ""},  // no ice ratio, no name
      {L"root", 4, 4, 4, 1, 0, 1, {}, "a root", "Colas"},
      {L"zest", 5, 7, 7, 1, 0, 1, {}, "Zest", "Citrus"},
      {L"flat", -1, 5, 5, 1, 0, 1, {}, "", ""},   // ratio 0
      {L"plain", -1, 5, 5, 1, 0, 1, {}, "", ""},  // no graphic
  };
  for (const row& r : rows) {
    SCOPED_TRACE(Utf8(r.pszId));
    const int32_t i = vBrandDb.FindById(r.pszId);
    // Fatal, because with a wrong index the getters below would report on another record.
    ASSERT_EQ(i, r.iIdx);
    EXPECT_EQ(vBrandDb.GetRatio(i, 0), r.fRatio);
    EXPECT_EQ(vBrandDb.GetRatio(i, 1), r.fIceRatio);
    EXPECT_EQ(vBrandDb.GetWater(i), r.uWater);
    EXPECT_EQ(vBrandDb.GetXcarb(i), r.bXcarb);
    EXPECT_EQ(vBrandDb.GetComboAllow(i), r.bComboAllow);
    strings vCombo;
    for (uint32_t j = 0; j < vBrandDb.GetComboCount(i); ++j) vCombo.push_back(Utf8(vBrandDb.GetComboId(i, j)));
    EXPECT_EQ(vCombo, r.vCombo);
    EXPECT_EQ(Utf8(vBrandDb.GetName(i)), r.pszName);
    EXPECT_EQ(Utf8(vBrandDb.GetGroup(i)), r.pszGroup);
  }
  EXPECT_EQ(vBrandDb.GetId(6), L"");  // the record without id is not stored either

  // Graphics per locale: the localized file for "de" only ("zz" is unknown),
  // a name that is not a bare file name is no image.
  struct gfx {
    uint32_t uCat, uLocale;
    int32_t iIdx;
    const char* pszDesc;
  };
  const gfx gfxs[] = {
      {IMGCAT_BRAND_GFX, 0, 2, "cola.png"},     {IMGCAT_BRAND_GFX, 1, 2, ""},
      {IMGCAT_BRAND_GFX, 2, 2, "cola-de.png"},  {IMGCAT_BRAND_MENUGFX, 0, 2, "cola-menu.png"},
      {IMGCAT_BRAND_MENUGFX, 2, 2, ""},         {IMGCAT_BRAND_NUTGFX, 0, 2, ""},
      {IMGCAT_BRAND_GFX, 0, 3, "lemon.png"},    {IMGCAT_BRAND_GFX, 0, 5, ""},
      {IMGCAT_FLAVOR_GFX, 0, 2, "<none>"},
  };
  for (const gfx& g : gfxs) EXPECT_EQ(Desc(g.uCat, g.uLocale, g.iIdx), g.pszDesc) << g.uCat << "/" << g.uLocale;

  // Localized name for "de", the default name elsewhere.
  vCfgLocale.SetLocale(2, true);
  EXPECT_EQ(vBrandDb.GetName(2), L"Kola");
  EXPECT_EQ(vBrandDb.GetName(3), L"lemon");
  vCfgLocale.SetLocale(1, true);
  // Locale 1 has no name of its own for cola, so the default one is shown.
  EXPECT_EQ(vBrandDb.GetName(2), L"Cola");

  // Ungrouped brands in category 0; groups sorted by name, members by name
  // (code points: upper case first).
  ASSERT_EQ(vBrandDb.GetCategoryCount(), 3u);
  EXPECT_EQ(Members(vBrandDb, 0), (strings{"-", "lemon"}));
  EXPECT_EQ(vBrandDb.GetCategory(1)->GetName(), L"Citrus");
  EXPECT_EQ(Members(vBrandDb, 1), strings{"zest"});
  EXPECT_EQ(vBrandDb.GetCategory(2)->GetName(), L"Colas");
  // "Cola" comes before "a root" because 'C' is 0x43 and 'a' is 0x61; a sort that ignores case
  // would put root first.
  EXPECT_EQ(Members(vBrandDb, 2), (strings{"cola", "root"}));
}

TEST_F(CfgSyrupTest, DuplicatesResolvedByVersionDate) {
  struct load {
    uint8_t uDir;
    const char* pszFile;
    bool bReplace;
  };
  // The water file is loaded with the replace flag on, the brand files with it off.
  const load W = {FSDIR_IMAGES, "water.brand", true};
  const load A = {FSDIR_BRANDS, "brands-2024.xml", false};
  const load SAME = {FSDIR_BRANDS, "brands-2024-same-date.xml", false};
  const load OLD = {FSDIR_BRANDS, "brands-2023-older.xml", false};
  const load NEW = {FSDIR_BRANDS, "brands-2025-newer.xml", false};
  struct row {
    std::vector<load> vLoads;
    float fRatio;
    const char* pszGfx;
  };
  // Traced for the first pair: the 2024 file stores cola with ratio 5.5, then the 2025 file has
  // the later date and overwrites it with 8. In the reverse order the 2024 file loses and 8 stays.
  // A missing date loses to a present one, so the 2023 file still beats the water file.
  const row rows[] = {
      {{A, NEW}, 8, "cola-new.png"},   {{NEW, A}, 8, "cola-new.png"},  // the later date whatever the order
      {{A, SAME}, 5.5f, "cola.png"},   {{SAME, A}, 7, "cola-same.png"},  // equal dates: the first loaded
      {{A, OLD}, 5.5f, "cola.png"},    {{W, OLD}, 3, "cola-old.png"},    // the water file has no date
      {{NEW, W}, 2, "house.png"},  // replacing whatever the date
  };
  Put("water.brand", "/usr/quorlo/images/");
  for (const char* psz : {"brands-2024.xml", "brands-2024-same-date.xml", "brands-2023-older.xml",
                          "brands-2025-newer.xml"})
    Put(psz, BRANDS);
  for (const row& r : rows) {
    // An empty database per row, so that cola lands on index 2 again and only the row's own files
    // compete.
    cfgsyrupseam::Reset();
    // Collects the file names in load order, so a failure message shows which sequence was
    // running.
    std::string sTrace;
    for (const load& l : r.vLoads) {
      ASSERT_TRUE(vBrandDb.LoadPackage(l.uDir, widestr::FromUtf8(l.pszFile), l.bReplace));
      sTrace += std::string(l.pszFile) + " ";
    }
    SCOPED_TRACE(sTrace);
    EXPECT_EQ(vBrandDb.FindById(L"cola"), 2);  // a replaced record keeps its index
    EXPECT_EQ(vBrandDb.GetRatio(2, 0), r.fRatio);
    EXPECT_EQ(Desc(IMGCAT_BRAND_GFX, 0, 2), r.pszGfx);
  }
  // The older file still adds its new brand, into the existing group.
  cfgsyrupseam::Reset();
  ASSERT_TRUE(LoadBrand("brands-2024.xml"));
  ASSERT_TRUE(LoadBrand("brands-2023-older.xml"));
  // The first file filled indices 2 to 5, so the new brand gets 6. Losing by date concerns only
  // the brands that both files contain.
  EXPECT_EQ(vBrandDb.FindById(L"kiwi"), 6);
  EXPECT_EQ(vBrandDb.GetCategoryCount(), 3u);
  EXPECT_EQ(Members(vBrandDb, 1), (strings{"kiwi", "zest"}));
}

TEST_F(CfgSyrupTest, WaterFileFillsTheBuiltinRecords) {
  Put("water.brand", "/usr/quorlo/images/");
  // Records are matched by id: the file's two built-in ids fill indices 0 and 1 in place, and its
  // cola is appended at 2.
  ASSERT_TRUE(vBrandDb.LoadPackage(FSDIR_IMAGES, L"water.brand", true));
  EXPECT_EQ(vBrandDb.FindById(L"builtin-water"), 0);
  EXPECT_EQ(vBrandDb.FindById(L"builtin-soda"), 1);
  EXPECT_EQ(vBrandDb.GetName(0), L"Water");
  EXPECT_EQ(vBrandDb.GetRatio(1, 1), 1.0f);
  EXPECT_EQ(Desc(IMGCAT_BRAND_GFX, 0, 0), "water.brand#1:1@1");
  EXPECT_EQ(vBrandDb.FindById(L"cola"), 2);
  EXPECT_EQ(vBrandDb.GetCategoryCount(), 1u);
  EXPECT_EQ(Members(vBrandDb, 0), (strings{"-", "cola"}));  // built-in records are never members
}

TEST_F(CfgSyrupTest, PackageItemsOnlyWhenDeclaredPng) {
  Put("items.brand", BRANDS);
  ASSERT_TRUE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"items.brand", false));
  const int32_t i = vBrandDb.FindById(L"fizz");
  ASSERT_EQ(i, 2);
  struct row {
    uint32_t uCat, uLocale;
    const char* pszDesc;
  };
  // The package item is entered for locale 2 as well as for the default, while the refused menu
  // item leaves room for the localized file.
  const row rows[] = {
      {IMGCAT_BRAND_GFX, 0, "items.brand#1:1@8"},  // the item wins over the file name
      {IMGCAT_BRAND_MENUGFX, 0, ""},               // declared "image/tga": only the "de" file
      {IMGCAT_BRAND_PRESSGFX, 0, "<none>"},        // beyond the items
      {IMGCAT_BRAND_OUTGFX, 0, "<none>"},          // not declared
      {IMGCAT_BRAND_NUTGFX, 0, ""},
      {IMGCAT_BRAND_GFX, 2, "items.brand#1:1@8"},
      {IMGCAT_BRAND_MENUGFX, 2, "fizz-de.png"},
  };
  for (const row& r : rows) EXPECT_EQ(Desc(r.uCat, r.uLocale, i), r.pszDesc) << r.uCat << "/" << r.uLocale;
}

// An item number beyond 16 bits names no item: it is never taken for the
// item it would wrap to.
TEST_F(CfgSyrupTest, GraphicItemNumbersBeyondSixteenBitsAreMissing) {
  struct row {
    const char* pszIdx;
    const char* pszDesc;
  };
  // The last three numbers are 2^16+1, 2^32+1 and 2^64+1. Cut to 16, 32 or 64 bits each would
  // become 1, the one valid item, so the check must come before any narrowing.
  const row rows[] = {
      {"1", "wide.brand#1:1@8"},
      {"65535", "<none>"},  // a 16-bit number, but beyond the items
      {"65537", "<none>"},
      {"4294967297", "<none>"},
      {"18446744073709551617", "<none>"},
  };
  for (const row& r : rows) {
    cfgsyrupseam::Reset();
    // The image sets are rebuilt for each row because the brand gets index 2 every time; a
    // descriptor left by the first row would hide a missing one.
    images::Shutdown();
    images::Init();
    ASSERT_TRUE(images::CreateSets(3));
    const std::string sDoc = std::string("<brandlist><resources><resource idx=\"1\" type=\"image/png\"/></resources>") +
                             "<brand><id>wide</id><ratio>5</ratio><gfx><res idx=\"" + r.pszIdx +
                             "\"/></gfx></brand></brandlist>";
    // The archive holds the document and one image item. Its content is just the text "png", which
    // is enough because loading goes by the declared type.
    ASSERT_TRUE(m_root.WriteFile(std::string(BRANDS) + "wide.brand", MakeArchiveV1({sDoc, "png"})));
    ASSERT_TRUE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"wide.brand", false)) << r.pszIdx;
    const int32_t i = vBrandDb.FindById(L"wide");
    // The brand is stored even when its graphic names a missing item.
    ASSERT_EQ(i, 2) << r.pszIdx;
    EXPECT_EQ(Desc(IMGCAT_BRAND_GFX, 0, i), r.pszDesc) << r.pszIdx;
  }
}

TEST_F(CfgSyrupTest, MembersSortedByNameOfTheCurrentLocale) {
  struct brand {
    const wchar_t* pszId;
    const wchar_t* pszGroup;
    const wchar_t* pszName0;
    const wchar_t* pszName2;
  };
  const brand brands[] = {
      {L"b", L"G", L"b", L"1"}, {L"A", L"G", L"A", L""}, {L"a", L"G", L"a", L"Z"},
      {L"y", L"", L"y", L""},   {L"x", L"", L"x", L""},
  };
  for (const brand& b : brands) {
    // The record is built while three locales exist, so m_awsName has room for index 2.
    cfgsyrup s;
    s.m_wsId = b.pszId;
    s.m_wsGroup = b.pszGroup;
    s.m_awsName[0] = b.pszName0;
    s.m_awsName[2] = b.pszName2;
    cfgsyrupseam::Add(vBrandDb, s);
  }
  ASSERT_EQ(vBrandDb.GetCategoryCount(), 2u);
  EXPECT_EQ(Members(vBrandDb, 0), (strings{"-", "x", "y"}));
  EXPECT_EQ(Members(vBrandDb, 1), (strings{"A", "a", "b"}));
  vCfgLocale.SetLocale(2, true);  // names "1", "A" (locale 0's), "Z"
  EXPECT_EQ(vBrandDb.GetCategoryCount(), 2u);
  // The names now compare as "1" (0x31), "A" (0x41) and "Z" (0x5A). Changing the locale is enough
  // to get the new order; nothing is loaded or added in between.
  EXPECT_EQ(Members(vBrandDb, 1), (strings{"b", "A", "a"}));
  // A record made while there was one locale has one name; shown for every locale.
  cfglocaleseam::SetIds({});
  cfgsyrup one;
  one.m_wsId = L"one";
  one.m_awsName[0] = L"0ne";
  EXPECT_EQ(one.m_awsName.size(), 1u);
  // The record keeps its single name after the locales return, so GetName must not use locale
  // index 2 on it directly.
  cfglocaleseam::SetIds({L"us", L"de"});
  vCfgLocale.SetLocale(2, true);
  const int32_t i = cfgsyrupseam::Add(vBrandDb, one);
  EXPECT_EQ(vBrandDb.GetName(i), L"0ne");
  EXPECT_EQ(Members(vBrandDb, 0), (strings{"-", "one", "x", "y"}));
}

TEST_F(CfgSyrupTest, FlavoursAllInOneCategory) {
  Put("flavors.xml", FLAVORS);
  ASSERT_TRUE(vFlavorDb.LoadPackage(FSDIR_FLAVORS, L"flavors.xml", false));
  // There are no built-in flavours, so the first one loaded has index 0.
  EXPECT_EQ(vFlavorDb.FindById(L"vanilla"), 0);
  EXPECT_EQ(vFlavorDb.FindById(L"cherry"), 1);
  EXPECT_EQ(vFlavorDb.FindById(L"lime"), -1);
  EXPECT_EQ(vFlavorDb.GetComboAllow(0), 0u);  // no combination lists for flavours
  ASSERT_EQ(vFlavorDb.GetCategoryCount(), 1u);
  EXPECT_EQ(Members(vFlavorDb, 0), (strings{"-", "cherry", "vanilla"}));
  EXPECT_EQ(Desc(IMGCAT_FLAVOR_GFX, 0, 1), "cherry.png");
}

TEST_F(CfgSyrupTest, BadFilesChangeNothingAndLoadAllReadsTheFolders) {
  Put("brands-not-xml.xml", BRANDS);
  EXPECT_FALSE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"brands-not-xml.xml", false));
  EXPECT_FALSE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"missing.xml", false));
  EXPECT_FALSE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"missing.brand", false));
  ASSERT_TRUE(m_root.WriteFile("/var/quorlo/brands/junk.brand", "not a package"));
  EXPECT_FALSE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"junk.brand", false));
  // A valid file is really there, so the refusal below can only come from the path in the name.
  Put("brands-2024.xml", "/var/quorlo/other/");
  EXPECT_FALSE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"../other/brands-2024.xml", false));  // not a bare name
  // Index 2 would hold the first brand taken from any of the refused files.
  EXPECT_EQ(vBrandDb.GetId(2), L"");
  cfgbranddb::LoadAll();  // no water file; every file of the folder, the bad ones skipped
  EXPECT_EQ(vBrandDb.GetId(2), L"");
  cfgflavordb::LoadAll();  // no folder at all
  EXPECT_EQ(vFlavorDb.GetId(0), L"");

  Put("water.brand", "/usr/quorlo/images/");
  Put("brands-2024.xml", BRANDS);
  Put("brands-2025-newer.xml", BRANDS);
  Put("items.brand", BRANDS);
  // A directory with a matching extension, which LoadAll has to pass over.
  ASSERT_TRUE(m_root.MakeDir("/var/quorlo/brands/folder.xml"));
  Put("flavors.xml", FLAVORS);
  cfgbranddb::LoadAll();
  cfgflavordb::LoadAll();
  EXPECT_EQ(vBrandDb.GetName(0), L"Water");
  // 8 is the 2025 file's ratio. It wins over 5.5 from the 2024 file and 2 from the water file, in
  // whatever order the folder is listed.
  EXPECT_EQ(vBrandDb.GetRatio(vBrandDb.FindById(L"cola"), 0), 8.0f);
  // The exact index depends on the order in which the folder is read, so only the lower bound is
  // checked.
  EXPECT_GE(vBrandDb.FindById(L"fizz"), 2);
  EXPECT_EQ(vFlavorDb.FindById(L"cherry"), 1);

  // Reset: the built-in records by id only, one category, the graphics gone.
  pagesrec::Clear();
  vBrandDb.Reset();
  EXPECT_EQ(vBrandDb.GetId(0), L"builtin-water");
  EXPECT_EQ(vBrandDb.GetName(0), L"");
  EXPECT_EQ(vBrandDb.FindById(L"cola"), -1);
  EXPECT_EQ(vBrandDb.GetCategoryCount(), 1u);
  EXPECT_EQ(Members(vBrandDb, 0), strings{"-"});
  EXPECT_EQ(images::GetSet(IMGCAT_BRAND_GFX)->vLib.Count(), 0u);
  // The events are counted before the flavour database is reset, so they belong to the brand reset
  // alone.
  EXPECT_EQ(pagesrec::CountEvents(notifycode::IMAGES), 5u);
  vFlavorDb.Reset();
  EXPECT_EQ(vFlavorDb.GetId(0), L"");
}

}  // namespace
