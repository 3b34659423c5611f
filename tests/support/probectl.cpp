/*
 * Two test controls that log what the toolkit hands them, so a test can check draws, gestures and
 * notifications afterwards. Gestures are copied before the handler adds its flags, so vEvents
 * holds each event as it arrived.
 */
#include "support/probectl.h"

#include "gfx/gfxdc.h"

probectl::probectl(control* pParent, const rect& r, uint32_t uArgb, int32_t iZ)
    : control(pParent, true), m_uColour(uArgb) {
  SetRect(r);
  SetZ(iZ);
}

void probectl::Draw(gfxdc& dc, const rect& rScreen, controlrenderer*) {
  drawrecord rec;
  rec.rScreen = rScreen;
  const rectrgn& clip = dc.GetClip();
  for (uint32_t i = 0; i < clip.GetCount(); ++i) rec.vClip.push_back(clip.GetRect(i));
  m_vDraws.push_back(rec);
  // The draw is already recorded here, so a probe of colour 0 still counts its draws.
  if (!m_uColour) return;
  dc.SetBgColorOp(m_uColour, 0);
  // The fill is relative to the buffer, so it starts at 0, 0 and not at the screen position.
  rect rAll = {0, 0, rScreen.w, rScreen.h};
  dc.FillRect(rAll);
}

gestureprobe::gestureprobe(control* pParent, const rect& r, uint32_t uFlags, int iAnswer)
    : control(pParent, false), m_uFlags(uFlags) {
  SetRect(r);
  for (int& i : m_aiAnswer) i = iAnswer;
}

void gestureprobe::SetAnswer(int32_t iType, int iAnswer) {
  if (iType >= 0 && iType < 12) m_aiAnswer[iType] = iAnswer;
}

int gestureprobe::OnGesture(gestureevent* pEvent) {
  vEvents.push_back(*pEvent);
  if (pEvent->m_iType == gesturetype::PRESS) {
    if (!m_uFlags) return m_aiAnswer[gesturetype::PRESS];
    pEvent->m_uFlags |= m_uFlags;
    return m_aiAnswer[gesturetype::PRESS];
  }
  // Types outside 0 to 11 have no slot in the table and are answered with 0.
  return pEvent->m_iType >= 0 && pEvent->m_iType < 12 ? m_aiAnswer[pEvent->m_iType] : 0;
}

int gestureprobe::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  vNotes.push_back(note{pSender, iCode, iArg1, iArg2});
  return m_iNotifyResult;
}

std::vector<int32_t> gestureprobe::Types() const {
  std::vector<int32_t> v;
  for (const gestureevent& e : vEvents) v.push_back(e.m_iType);
  return v;
}
