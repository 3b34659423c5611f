// Host tool: renders the five compiled-in bitmap fonts from DejaVu Sans (Latin
// and Cyrillic) and NanumGothic (the KS X 1001 Hangul syllables) with
// FreeType, at twice the screen resolution and one bit per sample, and writes
// one C++ source file per font in the bmpfont record format.
//
//   fontgen OUTDIR [LATIN.ttf [HANGUL.ttf]]
//
// The output depends only on the two font files and the FreeType version, so
// running it again over the committed sources must give the same bytes.
#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <string>
#include <vector>

#include "coverage.h"

namespace {

constexpr int ATLAS_W = 1024;     // samples per atlas row
constexpr int ATLAS_STRIDE = 32;  // u32 words per atlas row
constexpr int MAX_RUN = 32;       // glyphs per range, bounds the width sum of a lookup
constexpr double HANGUL_SCALE = 1.0;  // Hangul em relative to the Latin em

struct fontdesc {
  const char* pszFile;     // output file name
  const char* pszTitle;    // what the file holds, for its heading
  const char* pszVars[2];  // pointer constants naming the font
  int iLineHeight, iGap, iAscent, iCapHeight, iXHeight, iDescent;
  int iSpace, iTab;        // advance of space / no-break space and of tab
};

const fontdesc vFontDescs[] = {
    {"font_tiny.cpp", "tiny", {"vFontTiny", nullptr}, 33, 0, 25, 17, 12, 5, 8, 24},
    {"font_small.cpp", "small (default)", {"vFontDefault", "vFontSmall"}, 43, 0, 33, 23, 16, 7, 10, 31},
    {"font_medium.cpp", "medium", {"vFontMedium", nullptr}, 61, 1, 47, 33, 23, 10, 14, 45},
    {"font_large.cpp", "large", {"vFontLarge", nullptr}, 71, 1, 55, 39, 28, 12, 16, 52},
    {"font_huge.cpp", "huge", {"vFontHuge", nullptr}, 95, 2, 74, 53, 37, 16, 21, 70},
};

struct glyph {
  uint32_t uCode;
  int iWidth;         // cell width in samples
  int iBefore;        // space before (<= 0: left overhang of the ink)
  int iAfter;         // space after
  int iInkTop;        // first cell row with ink (line height when none)
  int iInkBottom;     // last cell row with ink (-1 when none)
  std::vector<uint8_t> vInk;  // iWidth x line height, row major, 1 = ink
};

struct range {
  size_t uFirstGlyph;
  size_t uCount;
  int iAtlasX;
  int iBand;
};

bool IsHangul(uint32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// The 2,350 syllables of KS X 1001: EUC-KR rows 0xB0 to 0xC8, cells 0xA1 to
// 0xFE, converted by the C library's own tables.
bool KsHangul(std::vector<uint32_t>& out) {
  iconv_t cd = iconv_open("UTF-32LE", "EUC-KR");
  if (cd == (iconv_t)-1) {
    fprintf(stderr, "fontgen: no EUC-KR converter: %s\n", strerror(errno));
    return false;
  }
  for (unsigned hi = 0xB0; hi <= 0xC8; ++hi) {
    for (unsigned lo = 0xA1; lo <= 0xFE; ++lo) {
      char in[2] = {static_cast<char>(hi), static_cast<char>(lo)};
      unsigned char utf32[8];
      char* pIn = in;
      char* pOut = reinterpret_cast<char*>(utf32);
      size_t nIn = 2, nOut = sizeof(utf32);
      if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == (size_t)-1 || nOut != 4) {
        fprintf(stderr, "fontgen: EUC-KR %02X%02X does not convert\n", hi, lo);
        iconv_close(cd);
        return false;
      }
      uint32_t c = utf32[0] | (utf32[1] << 8) | (utf32[2] << 16) | (uint32_t(utf32[3]) << 24);
      if (!IsHangul(c)) {
        fprintf(stderr, "fontgen: EUC-KR %02X%02X is U+%04X, not a syllable\n", hi, lo, c);
        iconv_close(cd);
        return false;
      }
      out.push_back(c);
    }
  }
  iconv_close(cd);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.size() != 2350) {
    fprintf(stderr, "fontgen: %zu KS X 1001 syllables, expected 2350\n", out.size());
    return false;
  }
  return true;
}

std::vector<uint32_t> Coverage(const std::vector<uint32_t>& vHangul) {
  std::vector<uint32_t> v;
  fontcoverage::AppendRanges(v);
  v.insert(v.end(), vHangul.begin(), vHangul.end());
  std::sort(v.begin(), v.end());
  return v;
}

// Character size in 26.6 points at 72 dpi that puts the capitals of face at
// iCapHeight samples.
FT_F26Dot6 EmFor(FT_Face face, int iCapHeight) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double dCapRatio = (os2 && os2->version >= 2 && os2->sCapHeight > 0)
                         ? double(os2->sCapHeight) / face->units_per_EM
                         : 0.729;
  return static_cast<FT_F26Dot6>(iCapHeight * 64.0 / dCapRatio + 0.5);
}

bool Render(FT_Face face, const fontdesc& desc, uint32_t c, glyph& g) {
  g.uCode = c;
  g.iBefore = 0;
  g.iAfter = 0;
  g.iInkTop = desc.iLineHeight;
  g.iInkBottom = -1;
  // Blanks and controls follow the layout's conventions: blanks are empty
  // cells that advance by their space after; line controls advance by 0.
  if (c == 0x20 || c == 0xA0 || c == 0x09) {
    g.iWidth = 0;
    g.iAfter = c == 0x09 ? desc.iTab : desc.iSpace;
    return true;
  }
  if (c == 0x0A || c == 0x0C || c == 0x0D || c == 0x200B) {
    g.iWidth = 1;
    g.iAfter = -1;
    g.vInk.assign(desc.iLineHeight, 0);
    return true;
  }
  FT_UInt uIndex = FT_Get_Char_Index(face, c);
  if (uIndex == 0) {
    fprintf(stderr, "fontgen: U+%04X is not in %s\n", c, face->family_name);
    return false;
  }
  if (FT_Load_Glyph(face, uIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
      face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    fprintf(stderr, "fontgen: U+%04X does not render\n", c);
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  const int iAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
  const int iLeft = bm.width ? slot->bitmap_left : 0;
  const int iRight = bm.width ? slot->bitmap_left + static_cast<int>(bm.width) : 0;
  // The cell spans the advance and any ink that overhangs it; the spacing
  // takes the overhang back so that the pen still moves by the advance.
  const int iCellLeft = std::min(0, iLeft);
  const int iCellRight = std::max(iAdvance, iRight);
  g.iWidth = iCellRight - iCellLeft;
  g.iBefore = iCellLeft;
  g.iAfter = iAdvance - iCellRight;
  if (g.iWidth > 255) {
    fprintf(stderr, "fontgen: U+%04X is %d samples wide\n", c, g.iWidth);
    return false;
  }
  g.vInk.assign(size_t(g.iWidth) * desc.iLineHeight, 0);
  int iClipped = 0;
  for (unsigned j = 0; j < bm.rows; ++j) {
    const unsigned char* row = bm.buffer + (bm.pitch >= 0 ? int(j) * bm.pitch
                                                           : int(bm.rows - 1 - j) * -bm.pitch);
    const int r = desc.iAscent - slot->bitmap_top + int(j);
    for (unsigned i = 0; i < bm.width; ++i) {
      if (!(row[i >> 3] & (0x80 >> (i & 7)))) continue;
      if (r < 0 || r >= desc.iLineHeight) {
        ++iClipped;
        continue;
      }
      const int x = slot->bitmap_left + int(i) - iCellLeft;
      g.vInk[size_t(r) * g.iWidth + x] = 1;
      g.iInkTop = std::min(g.iInkTop, r);
      g.iInkBottom = std::max(g.iInkBottom, r);
    }
  }
  if (iClipped) fprintf(stderr, "fontgen: %s U+%04X: %d samples outside the cell\n", desc.pszTitle, c, iClipped);
  return true;
}

// Consecutive code points with the same spacing share a range; a range holds
// at most MAX_RUN glyphs so that a lookup sums few widths.
std::vector<range> MakeRanges(const std::vector<glyph>& vGlyphs) {
  std::vector<range> v;
  for (size_t i = 0; i < vGlyphs.size(); ++i) {
    const glyph& g = vGlyphs[i];
    if (!v.empty()) {
      range& r = v.back();
      const glyph& prev = vGlyphs[r.uFirstGlyph + r.uCount - 1];
      if (prev.uCode + 1 == g.uCode && prev.iBefore == g.iBefore && prev.iAfter == g.iAfter &&
          r.uCount < MAX_RUN) {
        ++r.uCount;
        continue;
      }
    }
    v.push_back({i, 1, 0, 0});
  }
  return v;
}

struct band {
  int iY;
  int iInkTop;
  int iInkBottom;
};

// Places the ranges left to right in bands of cells, splitting a range where
// it reaches the right edge, and stacks the bands so that each one's cell
// rows overlap the blank rows of its neighbours but never their ink.
bool Pack(const fontdesc& desc, const std::vector<glyph>& vGlyphs, std::vector<range>& vRanges,
          std::vector<band>& vBands) {
  std::vector<range> vOut;
  int x = 0;
  vBands.assign(1, band{0, desc.iLineHeight, -1});
  for (range r : vRanges) {
    while (r.uCount) {
      size_t n = 0;
      int w = 0;
      while (n < r.uCount && x + w + vGlyphs[r.uFirstGlyph + n].iWidth <= ATLAS_W) {
        w += vGlyphs[r.uFirstGlyph + n].iWidth;
        ++n;
      }
      if (n == 0) {
        if (x == 0) return false;
        x = 0;
        vBands.push_back(band{0, desc.iLineHeight, -1});
        continue;
      }
      band& b = vBands.back();
      for (size_t k = 0; k < n; ++k) {
        const glyph& g = vGlyphs[r.uFirstGlyph + k];
        b.iInkTop = std::min(b.iInkTop, g.iInkTop);
        b.iInkBottom = std::max(b.iInkBottom, g.iInkBottom);
      }
      vOut.push_back({r.uFirstGlyph, n, x, int(vBands.size()) - 1});
      x += w;
      r.uFirstGlyph += n;
      r.uCount -= n;
    }
  }
  int iInkEnd = 0;  // first row below every ink row placed so far
  for (size_t i = 0; i < vBands.size(); ++i) {
    band& b = vBands[i];
    int y = iInkEnd;
    if (i > 0) y = std::max(y, vBands[i - 1].iY + desc.iLineHeight - std::min(b.iInkTop, desc.iLineHeight));
    b.iY = y;
    if (b.iInkBottom >= 0) iInkEnd = std::max(iInkEnd, y + b.iInkBottom + 1);
  }
  vRanges = vOut;
  return true;
}

struct fontdata {
  std::vector<glyph> vGlyphs;
  std::vector<range> vRanges;
  std::vector<band> vBands;
  std::vector<uint32_t> vAtlas;
};

bool Build(FT_Face latin, FT_Face hangul, const fontdesc& desc, const std::vector<uint32_t>& vCover,
           fontdata& fd) {
  if (FT_Set_Char_Size(latin, 0, EmFor(latin, desc.iCapHeight), 72, 72) != 0 ||
      FT_Set_Char_Size(hangul, 0, static_cast<FT_F26Dot6>(EmFor(latin, desc.iCapHeight) * HANGUL_SCALE),
                       72, 72) != 0) {
    fprintf(stderr, "fontgen: cannot set the size of %s\n", desc.pszTitle);
    return false;
  }
  for (uint32_t c : vCover) {
    glyph g;
    if (!Render(IsHangul(c) ? hangul : latin, desc, c, g)) return false;
    fd.vGlyphs.push_back(std::move(g));
  }
  fd.vRanges = MakeRanges(fd.vGlyphs);
  if (!Pack(desc, fd.vGlyphs, fd.vRanges, fd.vBands)) return false;
  const int iRows = fd.vBands.back().iY + desc.iLineHeight;
  if (iRows > 0xFFFF) {
    fprintf(stderr, "fontgen: %s needs %d atlas rows\n", desc.pszTitle, iRows);
    return false;
  }
  fd.vAtlas.assign(size_t(iRows) * ATLAS_STRIDE, 0);
  for (const range& r : fd.vRanges) {
    int x = r.iAtlasX;
    const int y = fd.vBands[r.iBand].iY;
    for (size_t k = 0; k < r.uCount; ++k) {
      const glyph& g = fd.vGlyphs[r.uFirstGlyph + k];
      for (int row = 0; row < desc.iLineHeight && g.iWidth; ++row) {
        for (int col = 0; col < g.iWidth; ++col) {
          if (!g.vInk[size_t(row) * g.iWidth + col]) continue;
          const int ax = x + col;
          fd.vAtlas[size_t(y + row) * ATLAS_STRIDE + ax / 32] |= 1u << (ax % 32);
        }
      }
      x += g.iWidth;
    }
  }
  // Every cell read back whole must give exactly its own glyph.
  for (const range& r : fd.vRanges) {
    int x = r.iAtlasX;
    const int y = fd.vBands[r.iBand].iY;
    for (size_t k = 0; k < r.uCount; ++k) {
      const glyph& g = fd.vGlyphs[r.uFirstGlyph + k];
      for (int row = 0; row < desc.iLineHeight; ++row) {
        for (int col = 0; col < g.iWidth; ++col) {
          const int ax = x + col;
          const bool bSet = (fd.vAtlas[size_t(y + row) * ATLAS_STRIDE + ax / 32] >> (ax % 32)) & 1;
          if (bSet != (g.vInk[size_t(row) * g.iWidth + col] != 0)) {
            fprintf(stderr, "fontgen: %s U+%04X overlaps another glyph\n", desc.pszTitle, g.uCode);
            return false;
          }
        }
      }
      x += g.iWidth;
    }
  }
  return true;
}

bool Write(const std::string& sPath, const fontdesc& desc, const fontdata& fd, const char* pszLatin,
           const char* pszHangul) {
  FILE* f = fopen(sPath.c_str(), "w");
  if (!f) {
    fprintf(stderr, "fontgen: cannot write %s: %s\n", sPath.c_str(), strerror(errno));
    return false;
  }
  fprintf(f,
          "// The %s bitmap font: line height %d samples, %zu glyphs in %zu ranges, atlas of\n"
          "// %zu rows. Generated by tools/fontgen from %s and %s;\n"
          "// regenerate rather than edit. The glyphs are under the licences in\n"
          "// LICENSES/DejaVu.txt and LICENSES/OFL-NanumGothic.txt.\n"
          "#include \"gfx/bmpfont.h\"\n\n"
          "namespace {\n\n",
          desc.pszTitle, desc.iLineHeight, fd.vGlyphs.size(), fd.vRanges.size(), fd.vAtlas.size() / ATLAS_STRIDE,
          pszLatin, pszHangul);
  fprintf(f, "const bmpfontrange kRanges[] = {\n");
  for (const range& r : fd.vRanges) {
    const glyph& g0 = fd.vGlyphs[r.uFirstGlyph];
    const glyph& g1 = fd.vGlyphs[r.uFirstGlyph + r.uCount - 1];
    fprintf(f, "    {0x%04X, 0x%04X, %d, %d, %d, %d, %zu},\n", g0.uCode, g1.uCode, r.iAtlasX,
            fd.vBands[r.iBand].iY, g0.iBefore, g0.iAfter, r.uFirstGlyph);
  }
  fprintf(f, "};\n\nconst uint8_t kWidths[] = {");
  for (size_t i = 0; i < fd.vGlyphs.size(); ++i)
    fprintf(f, "%s%d,", i % 24 ? "" : "\n    ", fd.vGlyphs[i].iWidth);
  fprintf(f, "\n};\n\nconst uint32_t kAtlas[] = {");
  for (size_t i = 0; i < fd.vAtlas.size(); ++i) {
    if (i % 16 == 0) fprintf(f, "\n");
    if (fd.vAtlas[i])
      fprintf(f, "0x%X,", fd.vAtlas[i]);
    else
      fprintf(f, "0,");
  }
  fprintf(f, "\n};\n\n");
  fprintf(f,
          "const bmpfont kFont = {%d, %d, %d, %zu, kRanges, kWidths, kAtlas, %d, %d, %d, %d, %d};\n\n"
          "}  // namespace\n\n",
          desc.iLineHeight, desc.iGap, ATLAS_STRIDE, fd.vRanges.size(), desc.iAscent, desc.iAscent, desc.iCapHeight,
          desc.iXHeight, desc.iDescent);
  for (const char* pszVar : desc.pszVars)
    if (pszVar) fprintf(f, "const bmpfont* const %s = &kFont;\n", pszVar);
  const bool bOk = ferror(f) == 0;
  return fclose(f) == 0 && bOk;
}

const char* BaseName(const char* psz) {
  const char* p = strrchr(psz, '/');
  return p ? p + 1 : psz;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    fprintf(stderr, "usage: fontgen OUTDIR [LATIN.ttf [HANGUL.ttf]]\n");
    return 2;
  }
  const std::string sOut = argv[1];
  const char* pszLatin = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const char* pszHangul = argc > 3 ? argv[3] : "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

  std::vector<uint32_t> vHangul;
  if (!KsHangul(vHangul)) return 1;
  const std::vector<uint32_t> vCover = Coverage(vHangul);
  if (vCover.size() != 2784) {
    fprintf(stderr, "fontgen: %zu characters, expected 2784\n", vCover.size());
    return 1;
  }

  FT_Library lib;
  FT_Face latin, hangul;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  if (FT_New_Face(lib, pszLatin, 0, &latin) != 0 || FT_New_Face(lib, pszHangul, 0, &hangul) != 0) {
    fprintf(stderr, "fontgen: cannot open %s or %s\n", pszLatin, pszHangul);
    return 1;
  }
  int iStatus = 0;
  for (const fontdesc& desc : vFontDescs) {
    fontdata fd;
    if (!Build(latin, hangul, desc, vCover, fd) ||
        !Write(sOut + "/" + desc.pszFile, desc, fd, BaseName(pszLatin), BaseName(pszHangul))) {
      iStatus = 1;
      break;
    }
  }
  FT_Done_Face(hangul);
  FT_Done_Face(latin);
  FT_Done_FreeType(lib);
  return iStatus;
}
