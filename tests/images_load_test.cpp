#include <gtest/gtest.h>

#include "linux/galsim.h"
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/filesys.h"
#include "base/pkgcache.h"
#include "images.h"
#include "support/galharness.h"
#include "support/golden.h"
#include "support/tmproot.h"

namespace {

std::string Fixture(const std::string& sName) {
  std::ifstream in(std::string(QUORLO_FIXTURES) + "/" + sName, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<uint32_t> Pixels(const gfxdc& dc) {
  std::vector<uint32_t> v;
  for (uint32_t y = 0; y < dc.GetHeight(); ++y)
    for (uint32_t x = 0; x < dc.GetWidth(); ++x) v.push_back(dc.GetPixel(int32_t(x), int32_t(y)));
  return v;
}

// The 4 x 3 picture of the fixtures, premultiplied with rounding (PNG) or
// rounded down (TGA), row by row from the top.
const uint32_t PNG_RGBA[12] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80643219, 0xFF0A141E, 0x00000000,
                               0xFF808080, 0xFF000000, 0x04000000, 0xDCD8CFC6, 0x5A15191C, 0xFFFF8000};
const uint32_t TGA_RGBA[12] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80643219, 0xFF0A141E, 0x00000000,
                               0xFF808080, 0xFF000000, 0x04000000, 0xDCD7CFC6, 0x5A15181C, 0xFFFF8000};

// A PNG turned a quarter clockwise: the canvas is 3 wide and 4 high, and
// pixel (x, y) is the file's pixel (y, 2 - x).
std::vector<uint32_t> Turned(const uint32_t* pFile) {
  std::vector<uint32_t> v;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) v.push_back(pFile[(2 - x) * 4 + y]);
  return v;
}

class ImageLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_gal.IsValid());
    ASSERT_TRUE(m_root.IsValid());
    pkgcache::Init();
    m_buf.bVerbose = 1;
  }
  void TearDown() override {
    images::FreeDecodeBuf(m_buf);
    images::SetOwnPackagePath(nullptr);
    pkgcache::CloseAll();
    vGfxTemp.Resize(0, 0);
  }
  // Installs a fixture as a file of the custom-images folder.
  void Install(const std::string& sFixture, const std::string& sName) {
    ASSERT_TRUE(m_root.WriteFile(std::string("/usr/quorlo/custom/") + sName, Fixture(sFixture)));
  }
  // Loads and returns what was printed.
  std::string Load(gfxdc& dc, const imgdesc& d, const wchar_t* pszFolder, bool& bOk) {
    testing::internal::CaptureStdout();
    bOk = images::LoadImageFile(dc, d, pszFolder, m_buf);
    return testing::internal::GetCapturedStdout();
  }
  static imgdesc Desc(const wchar_t* pszName, uint8_t uKind = FSDIR_CUSTOM, uint16_t uEntry = 0,
                      uint8_t uType = 0) {
    imgdesc d;
    d.name = pszName;
    d.uDirKind = uKind;
    d.uEntry = uEntry;
    d.uType = uType;
    return d;
  }

  galharness m_gal;
  tmproot m_root;
  imgdecodebuf m_buf;
};

TEST_F(ImageLoadTest, PlainFilesFromAnotherProgram) {
  struct row {
    const char* pszFixture;
    const wchar_t* pszName;
    uint32_t uWidth, uHeight;
    std::vector<uint32_t> vPixels;
  };
  std::vector<uint32_t> vGrey, vPalette;
  const uint32_t auGrey[12] = {0x00, 0x40, 0x80, 0xFF, 0x10, 0x30, 0x50, 0x70, 0xE8, 0xC0, 0xA0, 0x01};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) vGrey.push_back(0xFF000000u | auGrey[(2 - x) * 4 + y] * 0x010101u);
  const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
  const uint32_t auPal[12] = {R, G, B, R, R, R, G, B, B, B, R, R};
  const row rows[] = {
      {"images/rgba-4x3.png", L"a.png", 3, 4, Turned(PNG_RGBA)},
      {"images/rgba16-4x3.png", L"b.png", 3, 4, Turned(PNG_RGBA)},
      {"images/rgba-4x3.png", L"CAPS.PNG", 3, 4, Turned(PNG_RGBA)},
      {"images/grey-4x3.png", L"g.png", 3, 4, vGrey},
      {"images/palette-4x3.png", L"p.png", 3, 4, Turned(auPal)},
      {"images/truecolor32-4x3.tga", L"t.tga", 4, 3, std::vector<uint32_t>(TGA_RGBA, TGA_RGBA + 12)},
      {"images/truecolor32-rle-4x3.tga", L"t.TGA", 4, 3, std::vector<uint32_t>(TGA_RGBA, TGA_RGBA + 12)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszFixture);
    Install(r.pszFixture, latin1str(r.pszName).c_str());
    gfxdc dc;
    bool bOk = false;
    std::string sOut = Load(dc, Desc(r.pszName), nullptr, bOk);
    EXPECT_TRUE(bOk);
    EXPECT_EQ(sOut.rfind("Loading " + m_root.Path("/usr/quorlo/custom/") + latin1str(r.pszName).c_str() + ": Done ", 0),
              0u)
        << sOut;
    EXPECT_EQ(dc.GetWidth(), r.uWidth);
    EXPECT_EQ(dc.GetHeight(), r.uHeight);
    EXPECT_EQ(Pixels(dc), r.vPixels);
  }
  // 40 x 30: a 30 x 40 canvas whose top-right pixel is the file's top-left.
  Install("images/rgb-40x30.png", "wide.png");
  gfxdc dc;
  bool bOk = false;
  Load(dc, Desc(L"wide.png"), nullptr, bOk);
  ASSERT_TRUE(bOk);
  EXPECT_EQ(dc.GetWidth(), 30u);
  EXPECT_EQ(dc.GetHeight(), 40u);
  std::vector<uint32_t> v = Pixels(dc);
  std::vector<uint32_t> vWant(30 * 40, 0xFF204060u);
  vWant[29] = 0xFFE0C0A0u;
  EXPECT_EQ(v, vWant);
}

// Every failure prints its word and leaves the previous image in place.
TEST_F(ImageLoadTest, FailuresKeepThePreviousImage) {
  Install("images/rgba-4x3.png", "good.png");
  Install("images/garbage.png", "garbage.png");
  Install("images/garbage.png", "broken.tga");
  Install("images/wide-4097x1.png", "wide.png");
  Install("images/rgba-4x3.png", "photo.jpg");
  ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/custom/sub/good.png", Fixture("images/rgba-4x3.png")));
  ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/good.png", Fixture("images/rgba-4x3.png")));
  struct row {
    imgdesc desc;
    const wchar_t* pszFolder;
    const char* pszEnd;
  };
  const row rows[] = {
      {Desc(L"photo.jpg"), nullptr, "Invalid type\n"},
      {Desc(L"missing.png"), nullptr, "Cannot open\n"},
      {Desc(L"garbage.png"), nullptr, "Error reading\n"},
      {Desc(L"broken.tga"), nullptr, "Error reading\n"},
      {Desc(L"wide.png"), nullptr, "Error reading\n"},
      // Names from documents must be bare names.
      {Desc(L"../good.png"), nullptr, "Cannot open\n"},
      {Desc(L"sub/good.png"), nullptr, "Cannot open\n"},
      {Desc(L"good.png"), L"..", "Cannot open\n"},
      {Desc(L"good.png"), L"sub/..", "Cannot open\n"},
      {Desc(L".."), nullptr, "Invalid type\n"},
      {Desc(L"x.png", 14), nullptr, ""},
  };
  gfxdc dc;
  bool bOk = false;
  Load(dc, Desc(L"good.png"), nullptr, bOk);
  ASSERT_TRUE(bOk);
  uint32_t* puBefore = dc.GetPixels();
  for (const row& r : rows) {
    SCOPED_TRACE(latin1str(r.desc.name.c_str()).c_str());
    std::string sOut = Load(dc, r.desc, r.pszFolder, bOk);
    EXPECT_FALSE(bOk);
    EXPECT_GE(sOut.size(), strlen(r.pszEnd));
    EXPECT_EQ(sOut.substr(sOut.size() - strlen(r.pszEnd)), r.pszEnd) << sOut;
    EXPECT_EQ(dc.GetPixels(), puBefore);
    EXPECT_EQ(dc.GetWidth(), 3u);
  }
  // The same load in a sub-folder that is a bare name works.
  Load(dc, Desc(L"good.png"), L"sub", bOk);
  EXPECT_TRUE(bOk);
}

TEST(ImageFolders, SubFoldersNestButNeverLeave) {
  struct row {
    const wchar_t* pszFolder;
    bool bOk;
  };
  const row rows[] = {{L"a", true},     {L"a/b", true},   {L"a/b/c", true}, {L"", false},   {L"/a", false},
                      {L"a/", false},   {L"a//b", false}, {L".", false},    {L"..", false}, {L"a/../b", false},
                      {L"a/.", false},  {L"..a", true},   {L"a..", true},   {nullptr, false}};
  for (const row& r : rows) EXPECT_EQ(images::IsSubFolder(r.pszFolder), r.bOk) << (r.pszFolder ? "" : "null");
}

TEST_F(ImageLoadTest, ASlideFolderMayNest) {
  ASSERT_TRUE(m_root.WriteFile("/usr/quorlo/custom/a/b/good.png", Fixture("images/rgba-4x3.png")));
  gfxdc dc;
  bool bOk = false;
  Load(dc, Desc(L"good.png"), L"a/b", bOk);
  EXPECT_TRUE(bOk);
  Load(dc, Desc(L"good.png"), L"a/../a/b", bOk);
  EXPECT_FALSE(bOk);
}

TEST_F(ImageLoadTest, ACanvasThatCannotBeHadIsAMissingImage) {
  Install("images/rgba-4x3.png", "good.png");
  Install("images/truecolor32-4x3.tga", "good.tga");
  for (const wchar_t* pszName : {L"good.png", L"good.tga"}) {
    SCOPED_TRACE(latin1str(pszName).c_str());
    gfxdc dc;
    bool bOk = true;
    // Out of video memory: the load fails like an unreadable file and the
    // process goes on.
    galsim::SetMemoryLimit(galsim::LiveBytes());
    std::string sOut = Load(dc, Desc(pszName), nullptr, bOk);
    galsim::SetMemoryLimit(UINT64_MAX);
    EXPECT_FALSE(bOk);
    EXPECT_NE(sOut.find("Mem error\n"), std::string::npos) << sOut;
    EXPECT_EQ(dc.GetWidth(), 0u);
    Load(dc, Desc(pszName), nullptr, bOk);
    EXPECT_TRUE(bOk) << "memory back: the same file loads";
  }
}

TEST_F(ImageLoadTest, PackageItems) {
  ASSERT_TRUE(m_root.WriteFile("/var/quorlo/brands/cola.brand", Fixture("packages/image-items.pkg")));
  struct row {
    uint16_t uEntry;
    uint8_t uType;
    bool bOk;
    const char* pszEnd;
    uint32_t uWidth;
  };
  const row rows[] = {
      {1, IMGTYPE_PNG, true, "ms\n", 3},   {2, IMGTYPE_TGA, true, "ms\n", 4},
      {2, 3, false, "Invalid type\n", 0},  {9, IMGTYPE_PNG, false, "Cannot open\n", 0},
      {3, IMGTYPE_PNG, false, "Error reading\n", 0}, {1, IMGTYPE_TGA, false, "Error reading\n", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.uEntry);
    gfxdc dc;
    bool bOk = false;
    std::string sOut = Load(dc, Desc(L"cola.brand", FSDIR_BRANDS, r.uEntry, r.uType), nullptr, bOk);
    EXPECT_EQ(bOk, r.bOk);
    EXPECT_EQ(sOut.rfind("Loading " + m_root.Path("/var/quorlo/brands/cola.brand/") + std::to_string(r.uEntry) + ": ",
                         0),
              0u)
        << sOut;
    EXPECT_EQ(sOut.substr(sOut.size() - strlen(r.pszEnd)), r.pszEnd);
    EXPECT_EQ(dc.GetWidth(), r.uWidth);
  }
}

TEST_F(ImageLoadTest, ResourcesOfTheOwnPackage) {
  ASSERT_TRUE(m_root.WriteFile("/own.pkg", Fixture("packages/own-resources.pkg")));
  ASSERT_TRUE(m_root.WriteFile("/tool.pkg", Fixture("packages/tool-index.pkg")));
  struct row {
    const char* pszPackage;
    const wchar_t* pszFolder;
    const wchar_t* pszName;
    bool bOk;
    const char* pszOut;  // what follows the "Loading" line
    uint32_t uWidth;
  };
  const row rows[] = {
      {"/own.pkg", L"Default", L"menu/up.png", true, "Done", 3},
      {"/own.pkg", L"Default", L"menu/dn.png", true, "Done", 4},
      {"/own.pkg", L"de", L"menu/up.png", true, "Done", 30},
      {"/own.pkg", L"Default", L"odd.png", true, "Archive contains invalid type Done", 30},
      {"/own.pkg", L"Default", L"odd.gif", false, "Archive contains invalid type Invalid type\n", 0},
      {"/own.pkg", L"Default", L"noidx.png", false, "Cannot open\n", 0},
      {"/own.pkg", L"Default", L"far.png", false, "Cannot open\n", 0},
      {"/own.pkg", L"Default", L"gone.png", false, "Cannot open\n", 0},
      {"/own.pkg", L"Default", L"it's \"quoted\".png", true, "Done", 4},
      {"/own.pkg", L"fr", L"menu/up.png", false, "Cannot open\n", 0},
      {"/own.pkg", nullptr, L"menu/up.png", false, "Cannot open\n", 0},
      {"/tool.pkg", L"Default", L"menu/up.png", true, "Done", 3},
      {"/tool.pkg", L"Default", L"menu/dn.tga", true, "Done", 4},
      {"/missing.pkg", L"Default", L"menu/up.png", false, "Cannot open\n", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(latin1str(r.pszName).c_str());
    images::SetOwnPackagePath(m_root.Path(r.pszPackage).c_str());
    gfxdc dc;
    bool bOk = false;
    std::string sOut = Load(dc, Desc(r.pszName, FSDIR_EXE), r.pszFolder, bOk);
    EXPECT_EQ(bOk, r.bOk);
    std::string sHead = "Loading " + m_root.Path(r.pszPackage) + "/" + latin1str(r.pszFolder ? r.pszFolder : L"").c_str() +
                        "/" + latin1str(r.pszName).c_str() + ": ";
    ASSERT_EQ(sOut.rfind(sHead, 0), 0u) << sOut;
    EXPECT_EQ(sOut.substr(sHead.size(), strlen(r.pszOut)), r.pszOut);
    EXPECT_EQ(dc.GetWidth(), r.uWidth);
  }
}

TEST_F(ImageLoadTest, QuietBufferPrintsNothing) {
  Install("images/rgba-4x3.png", "a.png");
  m_buf.bVerbose = 0;
  gfxdc dc;
  bool bOk = false;
  EXPECT_EQ(Load(dc, Desc(L"a.png"), nullptr, bOk), "");
  EXPECT_TRUE(bOk);
  EXPECT_EQ(Load(dc, Desc(L"none.png"), nullptr, bOk), "");
  EXPECT_FALSE(bOk);
  // The work buffer grows to the largest image and is reused.
  EXPECT_EQ(m_buf.uCapacity, 12u);
}

}  // namespace

namespace {

// The build step's form: the drawn menu images appended to a host
// executable (a copy of this test program), found behind its ELF image.
// Each has the size of the place the screens give it (a sprite is not
// stretched), and each shows upright on the portrait panel, which turns
// the loaded picture back a quarter: what the customer sees at (x, y) is
// the surface's pixel (width - 1 - y, x).
TEST_F(ImageLoadTest, BuiltInImagesBehindAnExecutable) {
  std::string sBin = QUORLO_BIN_DIR;
  if (access((sBin + "/pkgtool").c_str(), X_OK) != 0 || access((sBin + "/menuart").c_str(), X_OK) != 0)
    GTEST_SKIP() << "host tools not built";
  struct row {
    const wchar_t* pszName;
    uint32_t uW, uH;  // as the customer sees it
  } const rows[] = {
      {L"up", 48, 48},          // an arrow of the portions page's kind
      {L"puck", 56, 56},        // the water-button badge and the colour cursors
      {L"puck_facem", 46, 46},  // the badge's face, 5 pixels in from its edge
      {L"unusedv", 100, 100},   // the valve tiles' picture
      {L"water", 100, 100},     {L"soda", 100, 100},    {L"midcarb", 100, 100},
      {L"sym_up_g", 20, 20},    // the calibration legend's 25-pixel lines
      {L"pwdmask", 36, 36},     // four passcode marks and the cursor in the entry box
      {L"lowco2", 72, 24},      // the message centre's badges, 76 apart across, 26 down
      {L"cchoose_arrow", 28, 28},  // between the colour page's swatches
      {L"SOConnect", 50, 50},   // the sensor matrix cell
  };
  // All of them, in the program's index order.
  const char* const NAMES[] = {"up",       "dn",        "lt",           "rt",          "pc_fill",     "pc_settle",
                               "pc_topoff", "puck",     "puck_border", "unusedv",     "sym_dn_b",    "sym_up_g",
                               "sym_ex_r",  "pwdmask",  "sym_check",   "sym_check_no", "notouch",    "novalve",
                               "lowco2",    "puck_facem", "soda",      "water",       "midcarb",     "undo",
                               "cchoose_arrow", "SOConnect", "SONoConnect"};
  std::string sArt = m_root.Path("/art"), sExe = m_root.Path("/program");
  ASSERT_EQ(system(("'" + sBin + "/menuart' '" + sArt + "'").c_str()), 0);
  std::string sCmd = "'" + sBin + "/pkgtool' -o '" + sExe + "' -p /proc/self/exe -x";
  for (const char* psz : NAMES)
    sCmd += std::string(" 'Default/menu/") + psz + ".png=" + sArt + "/menu/" + psz + ".png'";
  ASSERT_EQ(system(sCmd.c_str()), 0);
  images::SetOwnPackagePath(sExe.c_str());
  for (const row& r : rows) {
    SCOPED_TRACE(latin1str(r.pszName).c_str());
    gfxdc dc;
    bool bOk = false;
    const std::wstring wsName = std::wstring(L"menu/") + r.pszName + L".png";
    Load(dc, Desc(wsName.c_str(), FSDIR_EXE), L"Default", bOk);
    ASSERT_TRUE(bOk);
    EXPECT_EQ(dc.GetWidth(), r.uH);  // turned a quarter on loading
    EXPECT_EQ(dc.GetHeight(), r.uW);
  }
  // Alpha of what the customer sees at (x, y).
  auto seen = [this](const wchar_t* pszName) {
    gfxdc dc;
    bool bOk = false;
    Load(dc, Desc(pszName, FSDIR_EXE), L"Default", bOk);
    EXPECT_TRUE(bOk);
    std::vector<uint32_t> v;
    for (uint32_t y = 0; y < dc.GetWidth(); ++y)
      for (uint32_t x = 0; x < dc.GetHeight(); ++x)
        v.push_back(dc.GetPixel(int32_t(dc.GetWidth() - 1 - y), int32_t(x)) >> 24);
    return v;
  };
  // The up arrow is narrow at the top and wide below.
  const std::vector<uint32_t> up = seen(L"menu/up.png");
  ASSERT_EQ(up.size(), 48u * 48u);
  EXPECT_EQ(up[12 * 48 + 12], 0u);
  EXPECT_EQ(up[38 * 48 + 12], 0xFFu);
  EXPECT_EQ(up[12 * 48 + 24], 0xFFu);
  // The still-water drop has its point on top and its round below.
  const std::vector<uint32_t> drop = seen(L"menu/water.png");
  ASSERT_EQ(drop.size(), 100u * 100u);
  EXPECT_EQ(drop[25 * 100 + 50], 0xFFu);
  EXPECT_EQ(drop[25 * 100 + 35], 0u);
  EXPECT_EQ(drop[70 * 100 + 35], 0xFFu);
  EXPECT_EQ(drop[50 * 100 + 85], 0u);

  // All 27 as the customer sees them, each centred in a 104-pixel cell on
  // a grey ground, seven to a row.
  constexpr uint32_t CELL = 104, COLS = 7, GROUND = 0xFFA0A0A0;
  const uint32_t W = CELL * COLS, H = CELL * 4;
  std::vector<uint32_t> vSheet(W * H, GROUND);
  for (uint32_t i = 0; i < 27; ++i) {
    gfxdc dc;
    bool bOk = false;
    const std::string sName = std::string("menu/") + NAMES[i] + ".png";
    Load(dc, Desc(std::wstring(sName.begin(), sName.end()).c_str(), FSDIR_EXE), L"Default", bOk);
    ASSERT_TRUE(bOk) << NAMES[i];
    const uint32_t uSeenW = dc.GetHeight(), uSeenH = dc.GetWidth();
    const uint32_t x0 = (i % COLS) * CELL + (CELL - uSeenW) / 2, y0 = (i / COLS) * CELL + (CELL - uSeenH) / 2;
    for (uint32_t y = 0; y < uSeenH; ++y)
      for (uint32_t x = 0; x < uSeenW; ++x) {
        const uint32_t p = dc.GetPixel(int32_t(dc.GetWidth() - 1 - y), int32_t(x)), a = p >> 24;
        uint32_t& d = vSheet[(y0 + y) * W + x0 + x];
        uint32_t o = 0xFF000000;
        for (int k = 0; k < 24; k += 8)
          o |= std::min(255u, ((p >> k) & 0xFF) + ((d >> k) & 0xFF) * (255 - a) / 255) << k;
        d = o;
      }
  }
  EXPECT_TRUE(MatchesGolden("images/builtin-menu", vSheet, W, H));
}

}  // namespace
