/*
 * Provides small controls that paint shapes and images or turn touches into notifications. Setters
 * store a value and call Invalidate, and Draw later paints from the stored state. Gesture handlers
 * set flags on a press to ask for the later tap or drag, and report upwards with Notify or a
 * callback. The cursors instead poll the touch source on each Tick. The picture button derives its
 * halo and shadow from its image, so they are rebuilt when that image changes, and the screen
 * frame shares four corner images built on first use.
 */
#include "controls/smallcontrols.h"

#include "base/dbg.h"
#include "gfx/blend.h"
#include "gfx/gfxrect.h"
#include "images.h"
#include "linux/linuxtouch.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"
#include "winman/simplecontrols.h"

namespace {

// Odd, so that there is a true middle pixel: 20 on each side of offset 20.
constexpr int32_t MARKER = 41;  // cursor and error marker size
// The largest int32_t, so no other control can have a higher z.
constexpr int32_t MARKER_TOP = 2147483647;

// The black band of the top-left screen corner: row k is the column 28 + k
// of the top edge (and the row 28 + k of the left edge), byte j the alpha of
// its pixel j from the screen edge. The band narrows from about 30 pixels
// next to the solid square to nothing 95 pixels from the corner, with
// anti-aliased ends.
const uint8_t CORNER_BAND[67][30] = {
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 181},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 200, 15},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 200, 15, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 210, 19, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 221, 26, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 234, 37, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 245, 58, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 254, 86, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 126, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 171, 1, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 205, 10, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 243, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 91, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 156, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 217, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 251, 54, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 132, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 211, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 252, 54, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 145, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 229, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 89, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 195, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 253, 52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 163, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 249, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 145, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 246, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 143, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 249, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 255, 172, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 254, 41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 181, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 255, 72, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 219, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 118, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 250, 23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 177, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255, 84, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 240, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 162, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 255, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 243, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 174, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 215, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 151, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 255, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 227, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 173, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 124, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {255, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {245, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {208, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {173, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {141, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {114, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {66, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {45, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Pixel buffers of the four corner pieces (static: they live as long as the
// program).
uint32_t vCornerPixels[4][vframe::CORNER * vframe::CORNER];
// These wrap the arrays above, so the pixels BuildCorners writes there are what Draw and GetCorner
// see.
gfxdc vFrameCorners[4] = {
    gfxdc(vCornerPixels[0], vframe::CORNER, vframe::CORNER, vframe::CORNER),
    gfxdc(vCornerPixels[1], vframe::CORNER, vframe::CORNER, vframe::CORNER),
    gfxdc(vCornerPixels[2], vframe::CORNER, vframe::CORNER, vframe::CORNER),
    gfxdc(vCornerPixels[3], vframe::CORNER, vframe::CORNER, vframe::CORNER),
};
bool vCornersBuilt = false;

// Builds the top-left piece from the band table and mirrors it into the other three. The work is
// done once; both users call this first, and later calls return at once.
void BuildCorners() {
  if (vCornersBuilt) return;
  constexpr int32_t N = vframe::CORNER;
  uint32_t* tl = vCornerPixels[0];
  for (int32_t i = 0; i < N * N; ++i) tl[i] = 0;
  // The solid black square that both bands start from.
  for (int32_t y = 0; y < 28; ++y)
    for (int32_t x = 0; x < 28; ++x) tl[y * N + x] = 0xFF000000;
  // The table holds only alpha, which moves to the top byte and leaves the colour black. Row 0,
  // byte 29 is 181, so the pixel at x 28, y 29 becomes 0xB5000000. The last column written is 28 +
  // 66 = 94.
  for (int32_t k = 0; k < 67; ++k)
    for (int32_t j = 0; j < 30; ++j) tl[j * N + 28 + k] = static_cast<uint32_t>(CORNER_BAND[k][j]) << 24;  // top
  // The bands overlap where x and y are both 28 or 29, and the left one wins: the pixel at x 28, y
  // 29 first gets 181 from the top band and then 200 from row 1, byte 28.
  for (int32_t k = 0; k < 67; ++k)  // the left band, written last where they meet
    for (int32_t j = 0; j < 30; ++j) tl[(28 + k) * N + j] = static_cast<uint32_t>(CORNER_BAND[k][j]) << 24;
  for (int32_t y = 0; y < N; ++y)
    for (int32_t x = 0; x < N; ++x) {
      const uint32_t u = tl[y * N + x];
      vCornerPixels[1][y * N + (N - 1 - x)] = u;            // top-right
      vCornerPixels[2][(N - 1 - y) * N + x] = u;            // bottom-left
      vCornerPixels[3][(N - 1 - y) * N + (N - 1 - x)] = u;  // bottom-right
    }
  vCornersBuilt = true;
}

}  // namespace

// ---- borderrect ----

borderrect::borderrect(control* pParent) : control(pParent, true), m_uFill(0xFF000000), m_uBorder(0xFF000000) {}

void borderrect::SetFillColour(uint32_t uArgb) {
  m_uFill = uArgb;
  Invalidate();
}

void borderrect::SetBorderColour(uint32_t uArgb) {
  m_uBorder = uArgb;
  Invalidate();
}

// Paints a one-pixel frame in the border colour and fills what lies inside it. A 10 x 6 control
// gets an 8 x 4 interior at 1, 1.
void borderrect::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (!m_rc.w || !m_rc.h) return;
  dc.SetFgColorOp(m_uBorder, GFXMOV);
  rect r = {0, 0, m_rc.w, m_rc.h};
  dc.FrameRect(r);
  // Width and height are unsigned, so subtracting 2 from a side of 1 would wrap to a huge
  // rectangle; such a thin control is all border.
  if (m_rc.w >= 2 && m_rc.h >= 2) {
    dc.SetBgColorOp(m_uFill, GFXMOV);
    rect rIn = {1, 1, m_rc.w - 2, m_rc.h - 2};
    dc.FillRect(rIn);
  }
}

// ---- clicknet ----

clicknet::clicknet(control* pParent, int32_t iId) : control(pParent, false), m_iMode(1), m_iId(iId) {}

// The mode decides when a click is reported and whether the gesture is consumed. The return value
// 1 means handled; modes other than 1 to 3 ignore everything.
int clicknet::OnGesture(gestureevent* pEvent) {
  const int32_t t = pEvent->m_iType;
  switch (m_iMode) {
    case 1:
      // Reports on the press itself but returns 0, so the gesture stays available to other
      // controls.
      if (t == gesturetype::PRESS) Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0);
      return 0;
    case 2:
      // A tap has to be requested on the press that starts it. This mode consumes every gesture,
      // including those it doesn't report.
      if (t == gesturetype::PRESS) pEvent->m_uFlags |= gestureflag::TAP;
      if (t == gesturetype::TAP) Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0);
      return 1;
    case 3:
      if (t == gesturetype::PRESS) pEvent->m_uFlags |= gestureflag::TAP | gestureflag::DRAG;
      // The start of a drag counts as a click too. That gesture is then returned as unhandled,
      // while all others are consumed.
      if (t == gesturetype::TAP || t == gesturetype::DRAGSTART) {
        Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0);
        return 0;
      }
      return 1;
    default:
      return 0;
  }
}

// ---- cursor, errcursor ----

cursor::cursor(control* pParent) : control(pParent, true), m_bPressed(0) {
  m_rc = rect{0, 0, MARKER, MARKER};
  m_iZ = MARKER_TOP;
}

// Callers give the point to mark, and the control's corner is derived from it: 100, 50 puts the
// corner at 80, 30, with the middle pixel on the point.
void cursor::SetPos(int32_t x, int32_t y) { control::SetPos(x - MARKER / 2, y - MARKER / 2); }

// Moves the marker to the first touch source's position on each call, but returns true only when
// the pressed state changed. Callers use that to decide on a repaint.
bool cursor::Follow() {
  int x = 0, y = 0;
  const bool bPressed = touch::GetSource(0)->GetTouch(&x, &y) != 0;
  const bool bChanged = bPressed != (m_bPressed != 0);
  m_bPressed = bPressed ? 1 : 0;
  SetPos(x, y);
  return bChanged;
}

void cursor::Tick() {
  if (Follow()) Invalidate();
}

// The plain cursor tracks the touch but paints nothing; errcursor overrides this with a visible
// mark.
void cursor::Draw(gfxdc&, const rect&, controlrenderer*) {}

// Sets the state without reading the touch source; the next Follow replaces it with the real one.
void cursor::SetPressed(bool bPressed) {
  if ((m_bPressed != 0) == bPressed) return;
  m_bPressed = bPressed ? 1 : 0;
  Invalidate();
}

errcursor::errcursor(control* pParent) : cursor(pParent), m_bShown(0), m_uAverage(0) {}

// Shows the mark when the touch has been pressed for much of the recent past, and hides it again
// once that share has fallen.
void errcursor::Tick() {
  // Follow stands first in the condition so that it runs even while the mark is hidden; the
  // average below needs the fresh pressed state.
  if (Follow() && m_bShown) Invalidate();
  // A running average that loses 1/4096 of itself per tick and gains 0x80000 while pressed. From
  // 0, two pressed ticks give 524288 and then 524288 - 128 + 524288 = 1048448. Under a constant
  // press it levels off near 0x80000000, which still fits in 32 bits. After release it takes
  // roughly 2800 ticks to halve.
  m_uAverage = m_uAverage - (m_uAverage >> 12) + (m_bPressed ? 0x80000u : 0u);
  // Only one limit is tested at a time, depending on whether the mark is shown, and a repaint is
  // requested only when that changes.
  if (!m_bShown && m_uAverage > SHOW_ABOVE) {
    m_bShown = 1;
    Invalidate();
  } else if (m_bShown && m_uAverage < HIDE_BELOW) {
    m_bShown = 0;
    Invalidate();
  }
}

void errcursor::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (!m_bShown) return;
  // Red while pressed, green otherwise. The four lines span offsets 0 to 40, the full marker size,
  // and cross at 20, 20, the tracked point.
  dc.SetFgColor(m_bPressed ? 0xFFFF0000 : 0xFF00FF00);
  dc.Line(0, 20, 40, 20);
  dc.Line(20, 0, 20, 40);
  dc.Line(0, 0, 40, 40);
  dc.Line(40, 0, 0, 40);
}

// ---- fillrgn ----

fillrgn::fillrgn(control* pParent) : control(pParent, true), m_uColour(0xFF000000), m_uOp(0) {}

void fillrgn::SetColour(uint32_t uArgb, uint16_t uOp) {
  m_uColour = uArgb;
  m_uOp = uOp;
  Invalidate();
}

// The region is kept in screen coordinates and doesn't follow the control's rectangle, so it must
// be set again when the layout moves.
void fillrgn::SetRegion(const rectrgn& rgn) {
  m_rgn = rgn;
  Invalidate();
}

void fillrgn::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  // The region and the clip are both in screen (buffer) coordinates.
  const rectrgn rgnSaved = dc.GetClip();
  // Intersecting a copy leaves m_rgn whole for the next draw, while the clip in force still limits
  // this one.
  rectrgn rgn = m_rgn;
  rgn.IntersectRegion(rgnSaved);
  dc.SetClipRegion(rgn);
  dc.SetBgColorOp(m_uColour, m_uOp);
  const rect& b = dc.GetBounds();
  // Covers the whole buffer and lets the clip pick the pixels. Subtracting the origin turns buffer
  // coordinates into drawing coordinates: with bounds at 0 and an origin of 100, the rectangle
  // starts at -100.
  rect r = {b.x - dc.GetOrgX(), b.y - dc.GetOrgY(), b.w, b.h};
  dc.FillRect(r);
  // The caller's clip has to be put back, or later drawing on this dc would be cut to the region.
  dc.SetClipRegion(rgnSaved);
}

// ---- flagbtn ----

flagbtn::flagbtn(control* pParent, int32_t iMode, int32_t iId, flagbtncallback pfnCallback)
    : control(pParent, true),
      m_uSet(0),
      m_iIndex(0),
      m_pPicture(nullptr),
      m_iCentreX(0),
      m_iCentreY(0),
      m_vpSprites{},
      m_pfnCallback(pfnCallback ? pfnCallback : &flagbtn::PostCode),
      m_iState(3),
      m_iId(iId),
      m_iMode(iMode),
      m_bHeld(0) {
  // Sprite 0 carries the halo and sprite 1 the shadow, at z -1 and -2, so both lie behind the
  // button. They stay hidden until SetState chooses one; in the starting state 3 the button
  // neither draws nor takes gestures.
  for (int32_t i = 0; i < 2; ++i) {
    m_vpSprites[i] = new controlsprite(this);
    DBG_ASSERT(m_vpSprites[i]);
    m_vpSprites[i]->SetZ(-1 - i);
    m_vpSprites[i]->SetVisible(false);
  }
}

// Deleting the sprites here removes them before the halo and shadow images, whose addresses they
// were given, are destroyed as members.
flagbtn::~flagbtn() {
  for (controlsprite*& p : m_vpSprites) {
    delete p;
    p = nullptr;
  }
}

// The default when no callback was passed in: the event goes to the parent as a notification with
// the button's id in the first argument.
void flagbtn::PostCode(flagbtn* pBtn, int iCode, int iId) {
  Notify(pBtn, notifydir::UP, pBtn, iCode, iId, 0);
}

// Selects a picture and rebuilds the halo and shadow derived from it. The picture itself is not
// copied, only pointed to. The set and index are remembered so that OnNotify can repeat the call.
void flagbtn::SetImage(uint32_t uSet, int32_t iIndex) {
  m_uSet = uSet;
  m_iIndex = iIndex;
  m_pPicture = &images::GetImage(uSet, static_cast<uint32_t>(iIndex));
  const int32_t w = static_cast<int32_t>(m_pPicture->GetWidth()), h = static_cast<int32_t>(m_pPicture->GetHeight());
  // Halo: the picture smeared over a 7 x 7 square without its corners, in
  // dark green.
  m_Halo.Resize(w + 6, h + 6);
  m_Halo.SetBgColorOp(0, GFXMOV);
  rect rAll = {0, 0, static_cast<uint32_t>(w + 6), static_cast<uint32_t>(h + 6)};
  m_Halo.FillRect(rAll);
  for (int32_t y = 0; y <= 6; ++y)
    for (int32_t x = 0; x <= 6; ++x) {
      // Leaving out the four corner offsets rounds the halo and makes 45 blits out of 49.
      if ((x == 0 || x == 6) && (y == 0 || y == 6)) continue;
      rect rSrc = m_pPicture->GetBounds();
      rect rDst = {x, y, rSrc.w, rSrc.h};
      m_Halo.Blit(GFXOVER, *m_pPicture, rSrc, rDst, 255);
    }
  // Atop keeps the alpha already there, so the smear is coloured without filling the empty area
  // around it.
  m_Halo.SetBgColorOp(0xFF004000, GFXATOP);
  rAll = rect{0, 0, static_cast<uint32_t>(w + 6), static_cast<uint32_t>(h + 6)};
  m_Halo.FillRect(rAll);
  // Shadow: the picture's silhouette in black at alpha 62.
  gfxdc black(w > 0 ? w : 1, h > 0 ? h : 1);
  rect rSrc = m_pPicture->GetBounds();
  rect rDst = {0, 0, rSrc.w, rSrc.h};
  black.SetBgColorOp(0, GFXMOV);
  rect rB = black.GetBounds();
  black.FillRect(rB);
  // Copies the picture with its alpha; the black fill that follows, again atop, then changes only
  // the colour and leaves the outline.
  black.Blit(GFXMOV, *m_pPicture, rSrc, rDst, 255);
  black.SetBgColorOp(0xFF000000, GFXATOP);
  rB = black.GetBounds();
  black.FillRect(rB);
  m_Shadow.Resize(w, h);
  m_Shadow.SetBgColorOp(0, GFXMOV);
  rect rS = {0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
  m_Shadow.FillRect(rS);
  rect rBs = {0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
  rect rBd = rBs;
  // The silhouette is drawn onto a cleared image to apply the opacity: a fully opaque pixel ends
  // up with alpha 62, a fainter one with proportionally less.
  m_Shadow.Blit(GFXOVER, black, rBs, rBd, 62);
  m_vpSprites[0]->SetImage(&m_Halo);
  m_vpSprites[1]->SetImage(&m_Shadow);
  Invalidate();
  // The control's rectangle depends on the picture's size, so it is worked out again around the
  // remembered centre.
  SetCentre(m_iCentreX, m_iCentreY);
}

// Places the button around a centre point with a 10-pixel border on each side, which leaves room
// for halo and shadow. A 40 x 30 picture centred at 100, 100 gives a rectangle at 70, 75 of 60 x
// 50. Without a picture the size is 20 x 20.
void flagbtn::SetCentre(int32_t x, int32_t y) {
  m_iCentreX = x;
  m_iCentreY = y;
  const uint32_t w = m_pPicture ? m_pPicture->GetWidth() : 0, h = m_pPicture ? m_pPicture->GetHeight() : 0;
  SetRect(rect{x - static_cast<int32_t>(w / 2) - 10, y - static_cast<int32_t>(h / 2) - 10, w + 20, h + 20});
  // The picture is drawn at 10, 10 and the halo reaches 3 pixels beyond it, hence 7. The shadow
  // sits 2 pixels to the left of the picture and 2 below it.
  m_vpSprites[0]->SetRect(rect{7, 7, w + 6, h + 6});
  m_vpSprites[1]->SetRect(rect{8, 12, w, h});
}

// State 0 shows the shadow, 1 the halo, and 2 draws the picture at half opacity; in other states
// nothing is drawn.
void flagbtn::SetState(int32_t iState) {
  if (iState == m_iState) return;
  // Leaving the active states during a hold ends it here, so a HOLD still gets its RELEASE. The
  // flag is cleared before the callback, so a state change made inside the callback can't send a
  // second one. During that call m_iState still has its old value.
  if (m_bHeld && iState >= 2) {
    m_bHeld = 0;
    m_pfnCallback(this, notifycode::RELEASE, m_iId);
  }
  m_iState = iState;
  m_vpSprites[0]->SetVisible(iState == 1);
  m_vpSprites[1]->SetVisible(iState == 0);
  Invalidate();
}

void flagbtn::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (!m_pPicture || m_iState > 2 || m_iState < 0) return;
  rect rSrc = m_pPicture->GetBounds();
  // The same 10-pixel border that SetCentre adds around the picture.
  rect rDst = {10, 10, rSrc.w, rSrc.h};
  dc.Blit(GFXOVEROPQ, *m_pPicture, rSrc, rDst, m_iState == 2 ? 128 : 255);
}

// Turns gestures into callback codes according to m_iMode. Mode 0 reports clicks only, mode 1
// works by drag only, and mode 2 accepts both a tap and a hold.
int flagbtn::OnGesture(gestureevent* pEvent) {
  if (m_iState > 2 || m_iState < 0) return 0;
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      // The press asks for the gestures wanted later; a mode outside 0 to 2 asks for none but
      // still consumes the press.
      if (m_iMode == 0 || m_iMode == 2)
        pEvent->m_uFlags |= gestureflag::TAP | gestureflag::DRAG;
      else if (m_iMode == 1)
        pEvent->m_uFlags |= gestureflag::DRAG;
      return 1;
    case gesturetype::DRAG: {
      int x = static_cast<int>(pEvent->m_fX), y = static_cast<int>(pEvent->m_fY);
      // m_rc is relative to the parent, so the screen position is converted to the parent's
      // coordinates before the test. The result tells whether the finger is still over the button.
      if (m_pParent) m_pParent->ScreenToLocal(x, y);
      return gfx::PtInRect(m_rc, x, y) ? 1 : 0;
    }
    case gesturetype::TAP:
      m_pfnCallback(this, notifycode::CLICK, m_iId);
      return 1;
    case gesturetype::DRAGSTART:
      // HOLD goes out before CLICK, and m_bHeld records that a RELEASE is owed. In mode 0 the
      // start of a drag is just a click.
      if (m_iMode == 1 || m_iMode == 2) {
        m_bHeld = 1;
        m_pfnCallback(this, notifycode::HOLD, m_iId);
      }
      m_pfnCallback(this, notifycode::CLICK, m_iId);
      return 1;
    case gesturetype::RELEASE:
      // m_bHeld is tested because SetState may already have sent the RELEASE for this hold.
      if ((pEvent->m_uFlags & gestureflag::DRAG) && (m_iMode == 1 || m_iMode == 2) && m_bHeld) {
        m_bHeld = 0;
        m_pfnCallback(this, notifycode::RELEASE, m_iId);
      }
      return 1;
    default:
      return 1;
  }
}

// Here iArg1 is a mask of image sets. If it includes this button's set, the picture is fetched
// again and the halo and shadow are rebuilt from it. Before the first SetImage m_uSet is 0, so
// nothing matches.
int flagbtn::OnNotify(control*, int iCode, int iArg1, int) {
  if (iCode != static_cast<int>(notifycode::IMAGES) || !(static_cast<uint32_t>(iArg1) & m_uSet)) return 0;
  SetImage(m_uSet, m_iIndex);
  return 1;
}

// ---- vframe ----

vframe::vframe(control* pParent) : control(pParent, true) {
  // The frame is laid out for a fixed 1024 x 768 screen; Draw uses the same numbers for the corner
  // positions.
  m_rc = rect{0, 0, 1024, 768};
  m_iZ = 1000;
}

// The order is top-left, top-right, bottom-left, bottom-right. The mask keeps the index in range:
// 5 gives 1 and -1 gives 3.
const gfxdc& vframe::GetCorner(int32_t i) {
  BuildCorners();
  return vFrameCorners[i & 3];
}

void vframe::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  BuildCorners();
  // Positions in the same order as vFrameCorners; the right and bottom pieces are set back by
  // their own size to end at the screen edge.
  const int32_t aX[4] = {0, 1024 - CORNER, 0, 1024 - CORNER};
  const int32_t aY[4] = {0, 0, 768 - CORNER, 768 - CORNER};
  for (int32_t i = 0; i < 4; ++i) {
    rect rSrc = vFrameCorners[i].GetBounds();
    rect rDst = {aX[i], aY[i], rSrc.w, rSrc.h};
    // Blended with over, so the anti-aliased edge mixes with the screen and the empty part of each
    // piece leaves it unchanged.
    dc.Blit(GFXOVER, vFrameCorners[i], rSrc, rDst, 255);
  }
}
