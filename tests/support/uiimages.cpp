/*
 * Supplies the image library with pictures a test can choose. Custom pictures become PNG files
 * below the root and are registered by index; menu pictures are held back until Start, which
 * merges them over the built-in ones, packs them with an XML index into an archive and begins
 * loading. Pictures are handled as premultiplied ARGB in memory and converted to straight alpha
 * when written as PNG. AddMenu calls must therefore come before Start.
 */
#include "support/uiimages.h"

#include <gtest/gtest.h>
#include <wchar.h>

#include <memory>

#include "base/phrasetable.h"
#include "base/pkgcache.h"
#include "base/widestr.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "screenshot/fbshot.h"
#include "support/pkgarchive.h"
#include "support/process.h"

namespace {

// The file names the library gives menu images 0 to 26, in its order.
const char* const MENU_NAMES[IMG_MENU_RESOURCES] = {
    "up",       "dn",          "lt",          "rt",        "pc_fill",  "pc_settle",   "pc_topoff",
    "puck",     "puck_border", "unusedv",     "sym_dn_b",  "sym_up_g", "sym_ex_r",    "pwdmask",
    "sym_check", "sym_check_no", "notouch",   "novalve",   "lowco2",   "puck_facem",  "soda",
    "water",    "midcarb",     "undo",        "cchoose_arrow", "SOConnect", "SONoConnect"};

// Divides each colour channel by alpha, rounding to nearest: 0x80404040 becomes 0x80808080, since
// (64 * 255 + 64) / 128 is 128. Alpha 0 returns early to avoid dividing by zero, and a channel
// larger than its alpha is capped at 255.
uint32_t Unpremultiply(uint32_t u) {
  const uint32_t a = u >> 24;
  if (a == 0) return 0;
  if (a == 255) return u;
  uint32_t out = a << 24;
  for (int s = 0; s < 24; s += 8) {
    uint32_t c = (((u >> s) & 0xFF) * 255 + a / 2) / a;
    out |= (c > 255 ? 255 : c) << s;
  }
  return out;
}

// The bytes of a package item; empty when it cannot be read.
std::string ReadItem(const std::string& sPath, uint32_t uItem) {
  uint8_t* p = nullptr;
  uint32_t uSize = 0;
  if (!pkgcache::ReadItem(sPath.c_str(), uItem, p, uSize)) return std::string();
  std::string s(reinterpret_cast<const char*>(p), uSize);
  // The item buffer belongs to the caller, so it is freed once copied.
  delete[] p;
  return s;
}

// The program's own built-in menu pictures, as bin/ui carries them in the
// resource package the build appends to it (drawn by tools/menuart), by
// menu index; empty where it carries none.
std::vector<std::string> BuiltInPictures() {
  std::vector<std::string> v(IMG_MENU_RESOURCES);
  const std::string sProgram = BinPath("ui");
  // Item 0 is the XML index that maps resource names to item numbers.
  const std::string sIndex = ReadItem(sProgram, 0);
  std::unique_ptr<xpathdoc> pDoc(
      sIndex.empty() ? nullptr : xpathdoc::FromMemory(sIndex.data(), static_cast<unsigned>(sIndex.size())));
  // Without a readable index all entries stay empty, which Start then reports as a failed
  // expectation.
  if (!pDoc) return v;
  for (uint32_t i = 0; i < IMG_MENU_RESOURCES; ++i) {
    const std::string sName = std::string("Default/menu/") + MENU_NAMES[i] + ".png";
    const widestr expr = widestr(L"/archive/resources/resource[@name=") +
                         xpath::QuoteLiteral(std::wstring(sName.begin(), sName.end()).c_str()) + L"]/@idx";
    widestr idx;
    // A name that is not in the index leaves its own entry empty and the search goes on.
    if (!pDoc->GetText(xpathstr(expr), idx) || idx.GetLength() == 0) continue;
    v[i] = ReadItem(sProgram, static_cast<uint32_t>(wcstoul(idx.c_str(), nullptr, 10)));
  }
  return v;
}

}  // namespace

// Makes a root of its own when none is passed; a passed root is used by the pictures and must
// outlive this object.
uiimages::uiimages(const tmproot* pRoot)
    : m_pOwnRoot(pRoot ? nullptr : new tmproot), m_root(pRoot ? *pRoot : *m_pOwnRoot) {
  EXPECT_TRUE(m_gal.IsValid());
  EXPECT_TRUE(m_root.IsValid());
  vPhraseTable.BindStatic(PHRASE_LANGUAGES);
  pkgcache::Init();
  images::Init();
}

uiimages::~uiimages() {
  // The library is shut down before its package path is cleared and the cached packages are
  // closed; the shared temporary surface is shrunk last, so nothing carries over to the next test.
  images::Shutdown();
  images::SetOwnPackagePath(nullptr);
  pkgcache::CloseAll();
  vGfxTemp.Resize(0, 0);
}

std::string uiimages::Png(const uipicture& pic) {
  // Stored a quarter counter-clockwise: the loader's quarter clockwise turn
  // gives the picture back. Stored PNGs hold straight alpha.
  fbshot::image img;
  img.uWidth = pic.uH;
  img.uHeight = pic.uW;
  img.pixels.resize(static_cast<size_t>(pic.uW) * pic.uH);
  for (uint32_t sy = 0; sy < img.uHeight; ++sy)
    for (uint32_t sx = 0; sx < img.uWidth; ++sx) {
      // Stored row sy is picture column uW - 1 - sy, read from top to bottom. For a picture 3 wide
      // and 2 high the stored image is 2 by 3: stored (0, 0) takes picture (2, 0), and stored (1,
      // 2) takes picture (0, 1).
      const uint32_t x = pic.uW - 1 - sy, y = sx;
      const uint32_t u = Unpremultiply(pic.vPixels[y * pic.uW + x]);
      img.pixels[sy * img.uWidth + sx] = u;
    }
  // Static, so file names differ between calls even across several objects sharing one root.
  static int n = 0;
  const std::string sPath = m_root.Path("/tmp-pic-" + std::to_string(n++) + ".png");
  std::string sErr;
  EXPECT_TRUE(fbshot::WritePng(sPath, img, true, sErr)) << sErr;
  // ReadFile puts the root in front again, so it is cut off here.
  return m_root.ReadFile(sPath.substr(m_root.Root().size()));
}

void uiimages::AddCustom(uint32_t uIndex, const uipicture& pic) {
  const std::string sName = "pic" + std::to_string(uIndex) + ".png";
  EXPECT_TRUE(m_root.WriteFile("/usr/quorlo/custom/" + sName, Png(pic)));
  images::SetImage(IMGCAT_CUSTOM, uIndex, widestr(std::wstring(sName.begin(), sName.end()).c_str()));
}

void uiimages::ReplaceCustom(uint32_t uIndex, const uipicture& pic) {
  // The size is part of the name, so picture 3 at 40 by 60 becomes "pic3-40x60.png" and does not
  // overwrite the file AddCustom wrote. The reload afterwards makes the library take up the new
  // picture.
  const std::string sName = "pic" + std::to_string(uIndex) + "-" + std::to_string(pic.uW) + "x" +
                            std::to_string(pic.uH) + ".png";
  EXPECT_TRUE(m_root.WriteFile("/usr/quorlo/custom/" + sName, Png(pic)));
  images::SetImage(IMGCAT_CUSTOM, uIndex, widestr(std::wstring(sName.begin(), sName.end()).c_str()));
  images::Reload(IMGCAT_CUSTOM);
}

void uiimages::AddMenu(uint32_t uIndex, const uipicture& pic) {
  EXPECT_LT(uIndex, 27u);
  // Encoded now but packed in Start; when an index is added twice, the later picture wins there.
  m_vMenu.emplace_back(uIndex, Png(pic));
}

void uiimages::Start() {
  // The program's own pictures, where the test names none of its own.
  std::vector<std::string> vPictures = BuiltInPictures();
  size_t uBuiltIn = 0;
  for (const std::string& sPng : vPictures) uBuiltIn += sPng.empty() ? 0 : 1;
  // Each menu index is expected to have a built-in picture, even one the test is about to replace.
  EXPECT_EQ(uBuiltIn, vPictures.size()) << "built-in menu images in " << BinPath("ui");
  for (const auto& m : m_vMenu)
    if (m.first < vPictures.size()) vPictures[m.first] = m.second;
  std::string sIndex = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<archive><resources>\n";
  // Reserves item 0 for the index, which can be filled in only after the pictures have their
  // numbers.
  std::vector<std::string> vItems(1);
  for (uint32_t i = 0; i < vPictures.size(); ++i) {
    // Empty pictures take no item, so item numbers can differ from menu indexes: with just 0 and 5
    // present, they become items 1 and 2.
    if (vPictures[i].empty()) continue;
    vItems.push_back(vPictures[i]);
    sIndex += "<resource name=\"Default/menu/" + std::string(MENU_NAMES[i]) + ".png\" idx=\"" +
              std::to_string(vItems.size() - 1) + "\" type=\"image/png\"/>\n";
  }
  sIndex += "</resources></archive>\n";
  vItems[0] = sIndex;
  EXPECT_TRUE(m_root.WriteFile("/own.pkg", MakeArchiveV1(vItems)));
  // The archive is on disk before the path is set, and the path is set before the reload, so
  // loading starts from the new package.
  images::SetOwnPackagePath(m_root.Path("/own.pkg").c_str());
  images::Reload(IMGCAT_ALL);
  images::StartLoading();
  m_bStarted = true;
}

// Calls f once per pixel, row by row from the top left; f returns premultiplied ARGB, as Png
// expects.
uipicture uiimages::Make(uint32_t uW, uint32_t uH, const std::function<uint32_t(int, int)>& f) {
  uipicture p;
  p.uW = uW;
  p.uH = uH;
  p.vPixels.resize(static_cast<size_t>(uW) * uH);
  for (uint32_t y = 0; y < uH; ++y)
    for (uint32_t x = 0; x < uW; ++x) p.vPixels[y * uW + x] = f(static_cast<int>(x), static_cast<int>(y));
  return p;
}

uipicture uiimages::Solid(uint32_t uW, uint32_t uH, uint32_t uArgb) {
  return Make(uW, uH, [uArgb](int, int) { return uArgb; });
}

uipicture uiimages::Disc(uint32_t uDiameter, uint32_t uArgb) {
  const int d = static_cast<int>(uDiameter);
  return Make(uDiameter, uDiameter, [d, uArgb](int x, int y) {
    // Coordinates are doubled so that pixel centres stay whole numbers. For diameter 4, pixel (0,
    // 0) gives 9 + 9 = 18, above 16, and stays transparent; pixel (1, 0) gives 1 + 9 = 10 and is
    // filled.
    const int dx = 2 * x + 1 - d, dy = 2 * y + 1 - d;
    return dx * dx + dy * dy <= d * d ? uArgb : 0u;
  });
}
