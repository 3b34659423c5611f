// Host tool: draws the start-up logo, a ring holding a drop beside three
// flowing bars, and writes it as the compiled-in coverage mask of the
// splash: 674 rows of 24 words, eight 4-bit pixels a word (first pixel in
// the lowest bits), coverage 0 to 4, 187 of the 192 pixels of a row used.
//
//   logoart OUT.cpp
//
// The mark is drawn in the portrait frame the user sees (674 wide, 187
// high) with 4 x 4 samples a pixel and stored turned a quarter clockwise,
// the way the display is mounted: portrait (x, y) is framebuffer
// (186 - y, x). The output depends on nothing but this file.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <vector>

namespace {

constexpr int LOGO_W = 674;  // portrait width = framebuffer rows
constexpr int LOGO_H = 187;  // portrait height = framebuffer columns used
constexpr int STRIDE = 24;   // words per framebuffer row
constexpr int SAMPLES = 4;   // per pixel along each axis

// Ring around the drop.
constexpr double RING_X = 94, RING_Y = 93.5, RING_OUT = 86, RING_IN = 72;
// Drop: a round base and a point above it, tangent to the base.
constexpr double DROP_X = 94, DROP_Y = 110, DROP_R = 36, DROP_TIP = 36;

struct bar {
  double x0, x1, y, r;  // a stadium from x0 to x1 around y, radius r
};
const bar BARS[] = {
    {222, 652, 48, 15},
    {246, 616, 93.5, 15},
    {270, 580, 139, 15},
};

bool InDrop(double x, double y) {
  const double dx = x - DROP_X, dy = y - DROP_Y;
  if (dx * dx + dy * dy <= DROP_R * DROP_R) return true;
  if (y < DROP_TIP || y > DROP_Y) return false;
  // The sides run from the tip to the tangent points of the base circle.
  const double d = DROP_Y - DROP_TIP;
  const double s = asin(DROP_R / d);                  // half the tip angle
  const double yTangent = DROP_TIP + d * cos(s) * cos(s);
  if (y > yTangent) return false;
  return fabs(dx) <= (y - DROP_TIP) * tan(s);
}

bool InBar(const bar& b, double x, double y) {
  const double cx = x < b.x0 ? b.x0 : (x > b.x1 ? b.x1 : x);
  const double dx = x - cx, dy = y - b.y;
  return dx * dx + dy * dy <= b.r * b.r;
}

bool Inside(double x, double y) {
  const double dx = x - RING_X, dy = y - RING_Y;
  const double d2 = dx * dx + dy * dy;
  if (d2 <= RING_OUT * RING_OUT && d2 >= RING_IN * RING_IN) return true;
  if (InDrop(x, y)) return true;
  for (const bar& b : BARS)
    if (InBar(b, x, y)) return true;
  return false;
}

// Coverage 0 to 4 of one portrait pixel.
uint32_t Coverage(int x, int y) {
  int n = 0;
  for (int j = 0; j < SAMPLES; ++j)
    for (int i = 0; i < SAMPLES; ++i)
      if (Inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)) ++n;
  return static_cast<uint32_t>((n * 4 + SAMPLES * SAMPLES / 2) / (SAMPLES * SAMPLES));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: logoart OUT.cpp\n");
    return 2;
  }
  std::vector<uint32_t> vMask(static_cast<size_t>(LOGO_W) * STRIDE, 0);
  for (int y = 0; y < LOGO_H; ++y)
    for (int x = 0; x < LOGO_W; ++x) {
      const int fx = LOGO_H - 1 - y, fy = x;
      vMask[static_cast<size_t>(fy) * STRIDE + fx / 8] |= Coverage(x, y) << (4 * (fx % 8));
    }
  FILE* pOut = fopen(argv[1], "w");
  if (!pOut) {
    perror(argv[1]);
    return 1;
  }
  fprintf(pOut,
          "// The start-up logo's coverage mask, written by tools/logoart (our own\n"
          "// artwork); run it again rather than editing this file.\n"
          "#include \"pages/splash.h\"\n\n"
          "const uint32_t SPLASH_LOGO_MASK[SPLASH_LOGO_WORDS] = {\n");
  for (size_t i = 0; i < vMask.size(); ++i)
    fprintf(pOut, "%s0x%x,%s", i % 8 ? " " : "    ", vMask[i], i % 8 == 7 ? "\n" : "");
  fprintf(pOut, "};\n");
  return fclose(pOut) == 0 ? 0 : 1;
}
