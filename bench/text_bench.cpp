// A full 1024 x 768 screen of wrapped text in the default font, English and
// Korean: layout alone (measuring), and drawing side by side with FreeType
// glyphs composited by pixman's glyph path. Both draw the same characters
// at the same places: the lines and pen positions come from our layout,
// and FreeType renders each glyph once, from the same DejaVu Sans and
// NanumGothic faces our fonts were made from, at the screen size of ours
// (anti-aliased at one sample per pixel, where ours are 1-bit at two). The
// two renderers alternate which runs first; the counter x_ft_pixman is our
// time over theirs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <pixman.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"

namespace {

using clk = std::chrono::steady_clock;

constexpr int32_t SCREEN_W = 1024;
constexpr int32_t SCREEN_H = 768;

// Repeats a paragraph until the wrapped text fills the screen.
std::wstring Screenful(const wchar_t* pszParagraph) {
  std::wstring s;
  while (bmpfont::DrawTextWrapped(nullptr, 0, 0, SCREEN_W, 0, s.c_str(), vFontDefault).h < SCREEN_H) {
    s += pszParagraph;
  }
  return s;
}

const wchar_t* const ENGLISH =
    L"Choose a drink, then a flavour and a size. Press and hold the pour button, or touch a size "
    L"to pour a measured portion. Service users log in with their passcode to calibrate valves. ";
const wchar_t* const KOREAN =
    L"음료를 선택한 다음 맛과 크기를 고르십시오. 따르기 버튼을 누르고 있거나 크기를 눌러 정해진 "
    L"양을 따르십시오. 서비스 사용자는 암호로 로그인하여 밸브를 보정합니다. ";

void Measure(benchmark::State& state, const wchar_t* pszParagraph) {
  const std::wstring s = Screenful(pszParagraph);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bmpfont::DrawTextWrapped(nullptr, 0, 0, SCREEN_W, 0, s.c_str(), vFontDefault));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

// The text as FreeType glyphs in pixman's glyph cache, placed where our
// layout puts each character.
struct ftscreen {
  FT_Library lib = nullptr;
  FT_Face latin = nullptr, hangul = nullptr;
  pixman_glyph_cache_t* pCache = nullptr;
  std::vector<pixman_image_t*> vImages;
  std::vector<pixman_glyph_t> vGlyphs;
  bool bOk = false;

  ftscreen(const std::wstring& s) {
    if (FT_Init_FreeType(&lib) != 0 ||
        FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &latin) != 0 ||
        FT_New_Face(lib, "/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0, &hangul) != 0)
      return;
    // The size at which the capitals are as tall as ours: the cap height
    // in samples, halved to screen pixels (26.6 points at 72 dpi).
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(latin, FT_SFNT_OS2));
    const double dCap = os2 && os2->version >= 2 && os2->sCapHeight > 0
                            ? double(os2->sCapHeight) / latin->units_per_EM
                            : 0.729;
    const FT_F26Dot6 uSize = static_cast<FT_F26Dot6>(vFontDefault->m_uCapHeight / 2.0 * 64.0 / dCap + 0.5);
    if (FT_Set_Char_Size(latin, 0, uSize, 72, 72) != 0 || FT_Set_Char_Size(hangul, 0, uSize, 72, 72) != 0) return;
    pCache = pixman_glyph_cache_create();
    pixman_glyph_cache_freeze(pCache);
    std::map<wchar_t, const void*> mGlyph;
    const int32_t iPitch = vFontDefault->m_uLineHeight + vFontDefault->m_iLineGap;
    bmpfontitt itt{SCREEN_W, BMPFONT_DRAW_WRAP, vFontDefault, s.c_str(), 0, nullptr, nullptr, 0};
    for (int32_t iLine = 0; bmpfont::NextLine(itt); ++iLine, itt.m_pszText = itt.m_pszNext) {
      int32_t iPen = 0, iPrevAfter = 0;
      for (const wchar_t* q = itt.m_pszText; q != itt.m_pszLineEnd; ++q) {
        uint16_t ax, ay;
        uint8_t w;
        int8_t b, a;
        bmpfont::FindGlyph(vFontDefault, uint32_t(*q), ax, ay, w, b, a);
        if (q != itt.m_pszText) iPen += b + iPrevAfter;
        // The glyph's origin: our cell starts its space-before left of it.
        const int32_t iOriginX = (iPen - b) / 2;
        const int32_t iBaseline = (iLine * iPitch + int32_t(vFontDefault->m_uAscent)) / 2;
        iPen += w;
        iPrevAfter = a;
        if (w == 0 || *q <= 0x20) continue;
        auto it = mGlyph.find(*q);
        if (it == mGlyph.end()) it = mGlyph.emplace(*q, Insert(*q)).first;
        if (it->second) vGlyphs.push_back({iOriginX, iBaseline, it->second});
      }
    }
    pixman_glyph_cache_thaw(pCache);
    bOk = true;
  }
  const void* Insert(wchar_t c) {
    FT_Face face = c >= 0xAC00 && c <= 0xD7A3 ? hangul : latin;
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0) return nullptr;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0) return nullptr;
    pixman_image_t* pImage = pixman_image_create_bits(PIXMAN_a8, int(bm.width), int(bm.rows), nullptr, 0);
    uint8_t* pDst = reinterpret_cast<uint8_t*>(pixman_image_get_data(pImage));
    const int iStride = pixman_image_get_stride(pImage);
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) pDst[y * iStride + x] = bm.buffer[int(y) * bm.pitch + int(x)];
    vImages.push_back(pImage);
    return pixman_glyph_cache_insert(pCache, this, reinterpret_cast<void*>(uintptr_t(c)),
                                     -face->glyph->bitmap_left, face->glyph->bitmap_top, pImage);
  }
  ~ftscreen() {
    if (pCache) pixman_glyph_cache_destroy(pCache);
    for (pixman_image_t* p : vImages) pixman_image_unref(p);
    if (hangul) FT_Done_Face(hangul);
    if (latin) FT_Done_Face(latin);
    if (lib) FT_Done_FreeType(lib);
  }
};

void Draw(benchmark::State& state, const wchar_t* pszParagraph) {
  const std::wstring s = Screenful(pszParagraph);
  ftscreen ft(s);
  if (!ft.bOk) {
    state.SkipWithError("DejaVu Sans or NanumGothic not found");
    return;
  }
  std::vector<uint32_t> vOurs(SCREEN_W * SCREEN_H, 0xFF000000), vTheirs(SCREEN_W * SCREEN_H, 0xFF000000);
  gfxdc dc(vOurs.data(), SCREEN_W, SCREEN_H, SCREEN_W);
  dc.SetFgColor(0xFFFFFFFF);
  pixman_image_t* pDst = pixman_image_create_bits(PIXMAN_a8r8g8b8, SCREEN_W, SCREEN_H, vTheirs.data(), SCREEN_W * 4);
  const pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_image_t* pWhite = pixman_image_create_solid_fill(&white);
  auto ours = [&] {
    benchmark::DoNotOptimize(bmpfont::DrawTextWrapped(&dc, 0, 0, SCREEN_W, 0, s.c_str(), vFontDefault));
    benchmark::ClobberMemory();
  };
  auto theirs = [&] {
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, pWhite, pDst, 0, 0, 0, 0, ft.pCache, int(ft.vGlyphs.size()),
                                    ft.vGlyphs.data());
    benchmark::ClobberMemory();
  };
  double dOurs = 0, dTheirs = 0;
  bool bOursFirst = true;
  for (auto _ : state) {
    const clk::time_point t0 = clk::now();
    bOursFirst ? ours() : theirs();
    const clk::time_point t1 = clk::now();
    bOursFirst ? theirs() : ours();
    const clk::time_point t2 = clk::now();
    const double dFirst = std::chrono::duration<double>(t1 - t0).count();
    const double dSecond = std::chrono::duration<double>(t2 - t1).count();
    const double dMine = bOursFirst ? dFirst : dSecond;
    dOurs += dMine;
    dTheirs += bOursFirst ? dSecond : dFirst;
    state.SetIterationTime(dMine);
    bOursFirst = !bOursFirst;
  }
  state.counters["x_ft_pixman"] = dTheirs > 0 ? dOurs / dTheirs : 0;
  state.counters["glyphs"] = double(ft.vGlyphs.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.size()));
  pixman_image_unref(pWhite);
  pixman_image_unref(pDst);
}

BENCHMARK_CAPTURE(Measure, english_1024x768, ENGLISH)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Measure, korean_1024x768, KOREAN)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Draw, english_1024x768, ENGLISH)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Draw, korean_1024x768, KOREAN)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
