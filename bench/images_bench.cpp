// Loading a set of images the way a brand reload does: twenty referenced
// entries of one image set, as loose PNG files, loose TGA files and PNG
// items of one package file, decoded, premultiplied and turned into fresh
// canvases. The images are written once into a temporary root.
#include <benchmark/benchmark.h>

#include "support/pkgarchive.h"
#include <fcntl.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "base/filesys.h"
#include "base/pkgcache.h"
#include "images.h"

namespace {

constexpr uint32_t SIDE = 200;
constexpr uint32_t COUNT = 20;

// A soft round badge with a transparent edge, RGBA bytes row by row.
std::vector<uint8_t> Badge(uint32_t uSeed) {
  std::vector<uint8_t> v(SIDE * SIDE * 4);
  for (uint32_t y = 0; y < SIDE; ++y)
    for (uint32_t x = 0; x < SIDE; ++x) {
      double d = std::hypot(double(x) - SIDE / 2.0, double(y) - SIDE / 2.0) / (SIDE / 2.0);
      uint8_t* p = &v[(y * SIDE + x) * 4];
      p[0] = static_cast<uint8_t>(40 + uSeed * 10);
      p[1] = static_cast<uint8_t>(x);
      p[2] = static_cast<uint8_t>(y);
      p[3] = d >= 1.0 ? 0 : static_cast<uint8_t>(255 * (1.0 - d * d));
    }
  return v;
}

std::string Png(const std::vector<uint8_t>& vRgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = SIDE;
  image.height = SIDE;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t uSize = 0;
  png_image_write_to_memory(&image, nullptr, &uSize, 0, vRgba.data(), 0, nullptr);
  std::string s(uSize, '\0');
  png_image_write_to_memory(&image, &s[0], &uSize, 0, vRgba.data(), 0, nullptr);
  s.resize(uSize);
  return s;
}

// An uncompressed 32-bit top-down TGA, header laid out field by field.
std::string Tga(const std::vector<uint8_t>& vRgba) {
  std::string s(18, '\0');
  s[2] = 2;
  s[12] = SIDE & 0xFF;
  s[13] = SIDE >> 8;
  s[14] = SIDE & 0xFF;
  s[15] = SIDE >> 8;
  s[16] = 32;
  s[17] = 0x28;
  for (size_t i = 0; i < vRgba.size(); i += 4) {
    s += static_cast<char>(vRgba[i + 2]);
    s += static_cast<char>(vRgba[i + 1]);
    s += static_cast<char>(vRgba[i]);
    s += static_cast<char>(vRgba[i + 3]);
  }
  return s;
}

void Write(const std::string& sPath, const std::string& sData) {
  std::ofstream(sPath, std::ios::binary) << sData;
}

struct world {
  std::string sRoot;
  world() {
    char szTmpl[] = "/tmp/quorlo-bench-XXXXXX";
    sRoot = mkdtemp(szTmpl);
    setenv("QUORLO_ROOT", sRoot.c_str(), 1);
    std::string sDir = sRoot + "/var/quorlo/images/brands";
    if (system(("mkdir -p " + sDir).c_str()) != 0) abort();
    std::vector<std::string> vItems{"index"};
    for (uint32_t i = 0; i < COUNT; ++i) {
      std::vector<uint8_t> v = Badge(i);
      std::string sPng = Png(v);
      Write(sDir + "/b" + std::to_string(i) + ".png", sPng);
      Write(sDir + "/b" + std::to_string(i) + ".tga", Tga(v));
      vItems.push_back(sPng);
    }
    Write(sDir + "/all.brand", MakeArchiveV1(vItems));
    gcoOS_Construct(nullptr, &vOs);
    gcoHAL_Construct(nullptr, vOs, &vHal);
    gcoHAL_SetHardwareType(vHal, GAL_HARDWARE_2D);
    gcoHAL_Get2DEngine(vHal, &v2D);
    pkgcache::Init();
    images::Init();
    images::CreateSets(1);
    images::StartLoading();
  }
  ~world() {
    if (system(("rm -rf " + sRoot).c_str()) != 0) fprintf(stderr, "cannot remove %s\n", sRoot.c_str());
  }
};

world& World() {
  static world w;
  return w;
}

// kind 0: loose PNG, 1: loose TGA, 2: PNG items of one package.
void BM_ReloadBrandSet(benchmark::State& state) {
  World();
  const int iKind = static_cast<int>(state.range(0));
  images::ResetCategories(IMGCAT_BRAND_GFX);
  for (uint32_t i = 0; i < COUNT; ++i) {
    std::wstring sName = L"b" + std::to_wstring(i) + (iKind == 1 ? L".tga" : L".png");
    if (iKind == 2)
      images::SetSetImage(IMGCAT_BRAND_GFX, 0, i, FSDIR_BRANDIMAGES, widestr(L"all.brand"),
                          static_cast<uint16_t>(i + 1), IMGTYPE_PNG);
    else
      images::SetSetImageFile(IMGCAT_BRAND_GFX, 0, i, widestr(sName.c_str()));
    images::AddRef(IMGCAT_BRAND_GFX, i);
  }
  // Quiet the progress lines: the bench measures decoding, not the terminal.
  fflush(stdout);
  int iSaved = dup(1);
  int iNull = open("/dev/null", O_WRONLY);
  dup2(iNull, 1);
  for (auto _ : state) {
    images::ClearRefCounts(IMGCAT_BRAND_GFX);
    images::Reload(IMGCAT_BRAND_GFX);  // drops every image
    for (uint32_t i = 0; i < COUNT; ++i) images::AddRef(IMGCAT_BRAND_GFX, i);
    images::Reload(IMGCAT_BRAND_GFX);  // loads all twenty
    benchmark::DoNotOptimize(images::GetImage(IMGCAT_BRAND_GFX, COUNT - 1).GetPixels());
  }
  fflush(stdout);
  dup2(iSaved, 1);
  close(iSaved);
  close(iNull);
  state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_ReloadBrandSet)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
