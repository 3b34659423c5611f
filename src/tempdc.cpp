/*
 * Hands out canvases by in-use flags in one shared state; the destructor clears only the flag, so
 * canvas memory is sized once and reused.
 */
#include "tempdc.h"

#include "base/dbg.h"

namespace {

struct tempdcstate {
  gfxdc aCanvas[TEMPDC_COUNT];
  bool bAllocated = false;
  bool abInUse[TEMPDC_COUNT] = {false, false};
};

tempdcstate vTempDC;

}  // namespace

tempdc::tempdc() : m_uIndex(0) {
  if (!vTempDC.bAllocated) {
    // Done for the first handle, not at program start.
    for (gfxdc& dc : vTempDC.aCanvas) dc.Resize(TEMPDC_WIDTH, TEMPDC_HEIGHT);
    vTempDC.bAllocated = true;
  }
  if (!vTempDC.abInUse[0])
    m_uIndex = 0;
  else if (!vTempDC.abInUse[1])
    m_uIndex = 1;
  else
    DBG_ASSERT(0);
  vTempDC.abInUse[m_uIndex] = true;
  gfxdc& dc = vTempDC.aCanvas[m_uIndex];
  dc.SetOrigin(0, 0);
  rect rWhole = {0, 0, uint32_t(TEMPDC_WIDTH), uint32_t(TEMPDC_HEIGHT)};
  dc.SetClipRect(rWhole);
}

tempdc::~tempdc() { vTempDC.abInUse[m_uIndex] = false; }

gfxdc& tempdc::GetDC() { return vTempDC.aCanvas[m_uIndex]; }
