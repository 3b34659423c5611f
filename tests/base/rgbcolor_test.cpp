/*
 * Checks a colour held as 0xRRGGBB in m_dwRgb against its other forms: #-text, the gamma-encoded
 * display value, and 8-bit hue, saturation and value. Literal tables fix the edge cases; loops
 * then run conversions against their inverses, with small tolerances where 8-bit rounding loses
 * detail.
 */
#include "base/rgbcolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Three digits are doubled one by one, so #f80 becomes FF, 88, 00. Malformed text gives 0, the
// same result as black, so m_dwRgb alone cannot tell a bad string from #000.
TEST(RgbColor, ParseText) {
  struct {
    const wchar_t* pszText;
    uint32_t dwRgb;
  } const aCase[] = {
      {L"#000", 0},           {L"#000000", 0},        {L"#FFF", 0xFFFFFF},   {L"#1a2B3c", 0x1A2B3C},
      {L"#f80", 0xFF8800},    {L"#12345", 0},         {L"123456", 0},        {L"#12G456", 0},
      {L"#1234567", 0},       {L"", 0},               {L"#", 0},             {nullptr, 0},
      {L" #123456", 0},       {L"#ABCDEF", 0xABCDEF},
  };
  for (const auto& c : aCase) EXPECT_EQ(rgbcolor(c.pszText).m_dwRgb, c.dwRgb) << (c.pszText ? c.pszText : L"(null)");
}

TEST(RgbColor, TextRoundTrip) {
  EXPECT_EQ(std::wstring(rgbcolor::FromRgb(0x0A, 0x0B, 0x0C).ToText().c_str()), L"#0A0B0C");
  const uint32_t adwRgb[] = {0, 0xFFFFFF, 0x0A0B0C, 0xABCDEF, 0x123456, 0xFF0080};
  for (uint32_t dw : adwRgb) {
    rgbcolor c;
    c.m_dwRgb = dw;
    EXPECT_EQ(rgbcolor(c.ToText().c_str()).m_dwRgb, dw);
  }
}

TEST(RgbColor, DisplayColorUsesTheSrgbCurve) {
  // The top byte is a full alpha of FF. Channel 1 is 1/255 = 0.0039, already past the linear part
  // of the curve: it encodes to 0.0498, times 255 is 12.7, stored as 13 or 0x0D.
  EXPECT_EQ(rgbcolor::FromRgb(1, 2, 3).GetDisplayColor(), 0xFF0D161Cu);
  EXPECT_EQ(rgbcolor().GetDisplayColor(), 0xFF000000u);
  EXPECT_EQ(rgbcolor::FromRgb(255, 255, 255).GetDisplayColor(), 0xFFFFFFFFu);
  for (int i = 0; i < 256; ++i) {
    const double c = i / 255.0;
    const double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    EXPECT_EQ(SRGB_GAMMA[i], static_cast<int>(std::lround(e * 255))) << i;
  }
}

TEST(RgbColor, FromHsv) {
  EXPECT_EQ(rgbcolor::FromHsv(0, 255, 255).m_dwRgb, 0xFF0000u);
  // The hue circle has 256 steps, so hue 85 falls just short of the third at 85.33: 85 * 6 / 256 =
  // 1.992 sectors, which leaves 255 * 0.008 = 2 in red.
  EXPECT_EQ(rgbcolor::FromHsv(85, 255, 255).m_dwRgb, 0x02FF00u);
  for (int h = 0; h < 256; h += 15) {
    for (int v = 0; v < 256; v += 17) {
      const uint8_t u = static_cast<uint8_t>(v);
      EXPECT_EQ(rgbcolor::FromHsv(static_cast<uint8_t>(h), 0, u), rgbcolor::FromRgb(u, u, u)) << h << "," << v;
      EXPECT_EQ(rgbcolor::FromHsv(static_cast<uint8_t>(h), static_cast<uint8_t>(v), 0).m_dwRgb, 0u);
    }
  }
}

TEST(RgbColor, HsvOfColors) {
  struct {
    uint32_t dwRgb;
    uint8_t uHue, uSaturation, uValue;
  } const aCase[] = {
      {0xFF0000, 0, 255, 255},   {0x00FF00, 85, 255, 255}, {0x0000FF, 171, 255, 255},
      {0xFF00FF, 213, 255, 255}, {0xFF0080, 236, 255, 255}, {0xFF8080, 0, 127, 255},
      {0x000000, 0, 0, 0},       {0x808080, 0, 0, 128},    {0xFFFFFF, 0, 0, 255},
      {0xFFFF00, 43, 255, 255},  {0x00FFFF, 128, 255, 255},
  };
  for (const auto& c : aCase) {
    rgbcolor col;
    col.m_dwRgb = c.dwRgb;
    EXPECT_EQ(col.GetHue(), c.uHue) << std::hex << c.dwRgb;
    EXPECT_EQ(col.GetSaturation(), c.uSaturation) << std::hex << c.dwRgb;
    EXPECT_EQ(col.GetValue(), c.uValue) << std::hex << c.dwRgb;
    EXPECT_EQ(col.GetRed(), c.dwRgb >> 16);
    EXPECT_EQ(col.GetGreen(), (c.dwRgb >> 8) & 0xFF);
    EXPECT_EQ(col.GetBlue(), c.dwRgb & 0xFF);
  }
}

// The colour pages turn sliders to a colour and back: value comes back
// exactly, saturation within one step, hue within one step at full
// saturation and two below it (the channels then carry fewer hue steps).
TEST(RgbColor, HsvRoundTrip) {
  // At value 255 the channels spread by about the saturation, so 48 gives roughly 6 * 48 = 288 hue
  // positions for 256 hues; 32 would give 192, fewer than the hues to tell apart.
  const int aiSaturation[] = {48, 64, 96, 128, 160, 192, 224, 254, 255};
  for (int h = 0; h < 256; ++h) {
    for (int s : aiSaturation) {
      const rgbcolor c = rgbcolor::FromHsv(static_cast<uint8_t>(h), static_cast<uint8_t>(s), 255);
      EXPECT_EQ(c.GetValue(), 255);
      EXPECT_LE(std::abs(c.GetSaturation() - s), 1) << h << "," << s;
      int iHueDiff = std::abs(c.GetHue() - h);
      // Hue is a circle: 255 read back as 0 differs by 255, which counts as 1.
      if (iHueDiff > 128) iHueDiff = 256 - iHueDiff;
      EXPECT_LE(iHueDiff, s == 255 ? 1 : 2) << h << "," << s;
    }
  }
}
