// A drop-down selector: a face button showing the selected option and,
// when tapped, a popup covering the screen with a column of options placed
// so that the selected one lies exactly over the face. A press anywhere
// else closes it and still reaches the control beneath.
//
// Told UP: DROP_OPEN (0, 0) as it starts to open (a handler may close it
// again with ShowPopup (false)), DROP_CLOSE (0, 0) when it closes, and
// CLICK (id, index) when a choice is made.
//
//   cmnctl::dropradio m_unit(pMan, uOrient, this, ID_UNIT);
//   m_unit.SetOptionCount(2);
//   m_unit.SetOptionPhrase(0, 28);
//   m_unit.SetOptionPhrase(1, 185);
//   m_unit.Select(uUnit);
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/radio.h"
#include "winman/control.h"

namespace cmnctl {

class dropradio : public control {
 public:
  dropradio(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);
  ~dropradio() override;

  // The face is disabled with fewer than two options.
  void SetOptionCount(uint32_t uOpts);
  void SetOptionPhrase(uint32_t uIdx, uint32_t uPhrase);
  void SetOptionText(uint32_t uIdx, const widestr& wsText);
  void Select(uint32_t uIdx);
  uint32_t GetSelection() const { return m_radio.GetSelection(); }
  // Face and options w x h screen pixels.
  void SetItemSize(uint32_t uW, uint32_t uH);
  void ResetItemSize();
  void SetOrientation(uint32_t uOrient);
  void ShowPopup(bool bOpen);
  bool IsOpen() const { return m_bOpen != 0; }
  int32_t GetId() const { return m_iId; }

  // Placed at the rect's logical top-left; the size stays.
  void SetRect(const rect& r) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  const menubtn& GetFace() const { return m_face; }
  radio& GetRadio() { return m_radio; }
  control* GetPopup() { return &m_popup; }

 private:
  // Covers the screen while open; a press that reaches it closes the list.
  class dropradiopop : public control {
   public:
    explicit dropradiopop(dropradio* pOwner);
    int OnGesture(gestureevent* pEvent) override;
    int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

   private:
    dropradio* m_pOwner;
  };

  void FitFace();
  void ShowSelected();

  screenman* m_pMan;
  uint32_t m_uOrient;
  int32_t m_iId;
  uint8_t m_bOpen;
  uint8_t m_bFixedSize;
  uint32_t m_uItemW;
  uint32_t m_uItemH;
  menubtn m_face;
  dropradiopop m_popup;
  radio m_radio;
};

}  // namespace cmnctl
