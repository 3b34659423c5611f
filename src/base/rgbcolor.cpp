/*
 * Converts a packed colour to and from hex text, hue, saturation and value bytes, and an opaque
 * screen colour. The constructor and the From functions fill m_dwRgb; the getters work everything
 * out from it on each call, so no slider position is remembered. The arithmetic is integer, so hue
 * and saturation read back after FromHsv may differ slightly from those put in.
 */
#include "base/rgbcolor.h"

// The header's extern declaration gives this const array external linkage; without that include it
// would be local to this file.
const uint8_t SRGB_GAMMA[256] = {
      0,  13,  22,  28,  34,  38,  42,  46,  50,  53,  56,  59,  61,  64,  66,  69,
     71,  73,  75,  77,  79,  81,  83,  85,  86,  88,  90,  92,  93,  95,  96,  98,
     99, 101, 102, 104, 105, 106, 108, 109, 110, 112, 113, 114, 115, 117, 118, 119,
    120, 121, 122, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136,
    137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 148, 149, 150, 151,
    152, 153, 154, 155, 155, 156, 157, 158, 159, 159, 160, 161, 162, 163, 163, 164,
    165, 166, 167, 167, 168, 169, 170, 170, 171, 172, 173, 173, 174, 175, 175, 176,
    177, 178, 178, 179, 180, 180, 181, 182, 182, 183, 184, 185, 185, 186, 187, 187,
    188, 189, 189, 190, 190, 191, 192, 192, 193, 194, 194, 195, 196, 196, 197, 197,
    198, 199, 199, 200, 200, 201, 202, 202, 203, 203, 204, 205, 205, 206, 206, 207,
    208, 208, 209, 209, 210, 210, 211, 212, 212, 213, 213, 214, 214, 215, 215, 216,
    216, 217, 218, 218, 219, 219, 220, 220, 221, 221, 222, 222, 223, 223, 224, 224,
    225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232, 233,
    233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238, 238, 239, 239, 240, 240,
    241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 246, 247, 247, 248,
    248, 249, 249, 250, 250, 251, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255,
};

namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Hue weight of one channel on the 1530-step circle: a triangle wave that is
// 255 within a third of the circle around the channel's own hue.
int32_t HueWeight(int32_t iStep) {
  // Distance from the point opposite the channel's hue, less 255, then clamped: step 300 gives
  // 465, then 210.
  int32_t iWeight = iStep - 765;
  if (iWeight < 0) iWeight = -iWeight;
  iWeight -= 255;
  if (iWeight < 0) return 0;
  if (iWeight > 255) return 255;
  return iWeight;
}

}  // namespace

rgbcolor::rgbcolor(const wchar_t* psz) : m_dwRgb(0) {
  if (psz == nullptr || psz[0] != L'#') return;
  size_t uDigits = wcslen(psz + 1);
  if (uDigits != 3 && uDigits != 6) return;
  // Digits gather in a local so that a bad one leaves the colour 0, not half parsed; both lengths
  // yield 24 bits.
  uint32_t dwRgb = 0;
  for (size_t u = 0; u < uDigits; ++u) {
    int iDigit = HexDigit(psz[1 + u]);
    if (iDigit < 0) return;
    // A short form digit stands for the nibble repeated (#f80 is #FF8800).
    dwRgb = uDigits == 3 ? (dwRgb << 8) | static_cast<uint32_t>(iDigit * 17)
                         : (dwRgb << 4) | static_cast<uint32_t>(iDigit);
  }
  m_dwRgb = dwRgb;
}

rgbcolor rgbcolor::FromRgb(uint8_t uRed, uint8_t uGreen, uint8_t uBlue) {
  rgbcolor c;
  c.m_dwRgb = static_cast<uint32_t>(uRed) << 16 | static_cast<uint32_t>(uGreen) << 8 | uBlue;
  return c;
}

rgbcolor rgbcolor::FromHsv(uint8_t uHue, uint8_t uSaturation, uint8_t uValue) {
  // Hue 255 gives step 1523, just short of a full turn, so it does not repeat hue 0.
  const int32_t iStep = (1529 * uHue + 128) >> 8;
  // The offsets bring each channel's own hue close to step 0: at step 510 green gets 1530 % 1529 =
  // 1, full weight.
  const int32_t aiStep[3] = {iStep % 1529, (iStep + 1020) % 1529, (iStep + 510) % 1529};
  const int32_t iS = uSaturation;
  const int32_t iV = uValue;
  uint32_t dwRgb = 0;
  for (int32_t iChannel : aiStep) {
    // Weight 255 yields exactly uValue, so no level exceeds a byte. Hue 0, saturation 128 and
    // value 200 give 200, 99, 99, since 200 * 32385 / 65025 truncates.
    int32_t iLevel = iV * ((255 - iS) * 255 + iS * HueWeight(iChannel)) / 65025;
    dwRgb = (dwRgb << 8) | static_cast<uint32_t>(iLevel);
  }
  rgbcolor c;
  c.m_dwRgb = dwRgb;
  return c;
}

widestr rgbcolor::ToText() const {
  static const wchar_t DIGITS[] = L"0123456789ABCDEF";
  wchar_t sz[8];
  sz[0] = L'#';
  for (int i = 0; i < 6; ++i) sz[1 + i] = DIGITS[(m_dwRgb >> (20 - 4 * i)) & 0xF];
  sz[7] = 0;
  return widestr(sz);
}

uint32_t rgbcolor::GetDisplayColor() const {
  return 0xFF000000u | static_cast<uint32_t>(SRGB_GAMMA[GetRed()]) << 16 |
         static_cast<uint32_t>(SRGB_GAMMA[GetGreen()]) << 8 | SRGB_GAMMA[GetBlue()];
}

uint8_t rgbcolor::GetValue() const {
  uint8_t uMax = GetRed();
  if (GetGreen() > uMax) uMax = GetGreen();
  if (GetBlue() > uMax) uMax = GetBlue();
  return uMax;
}

uint8_t rgbcolor::GetSaturation() const {
  const int32_t iR = GetRed(), iG = GetGreen(), iB = GetBlue();
  int32_t iMax = iR > iG ? iR : iG;
  if (iB > iMax) iMax = iB;
  if (iMax == 0) return 0;
  int32_t iMin = iR < iG ? iR : iG;
  if (iB < iMin) iMin = iB;
  // Halving after adding 1 rounds to nearest: minimum 99 and maximum 200 give 252, then 126, so
  // saturation 129.
  return static_cast<uint8_t>(255 - (iMin * 510 / iMax + 1) / 2);
}

// The inverse of the FromHsv scale: the hue on the 1530-step circle, then
// scaled to a byte. A small negative step (red maximum, blue above green)
// wraps to just below 256.
uint8_t rgbcolor::GetHue() const {
  const int32_t iR = GetRed(), iG = GetGreen(), iB = GetBlue();
  int32_t iMax = iR > iG ? iR : iG;
  if (iB > iMax) iMax = iB;
  int32_t iMin = iR < iG ? iR : iG;
  if (iB < iMin) iMin = iB;
  const int32_t iRange = iMax - iMin;
  // Greys have no hue, and the divisions below need a nonzero range.
  if (iRange == 0) return 0;
  int32_t iStep;
  // Ties depend on this order: yellow takes the green branch, while magenta skips the red one and
  // lands on step 1275.
  if (iG == iMax) {
    iStep = ((iB - iR) * 510 / iRange + 1) / 2 + 510;
  } else if (iR == iMax && iB != iMax) {
    iStep = ((iG - iB) * 510 / iRange + 1) / 2;
  } else {
    iStep = ((iR - iG) * 510 / iRange + 1) / 2 + 1020;
  }
  // Red 255, green 0 and blue 16 give step -15, then -2, which the mask turns into 254.
  return static_cast<uint8_t>(static_cast<uint32_t>((iStep * 256 + 764) / 1529) & 0xFF);
}
