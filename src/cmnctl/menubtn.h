// The toolkit's push button: a flat face with a text (from txtctl) or an
// image, four states, a face alpha, and two ways of reporting touches. A tap
// posts notifycode::CLICK (id, 0); in hold mode, holding posts HOLD and
// letting go (or sliding off) posts RELEASE, so a press-and-hold pour always
// sees its end, also when the button was disabled or hidden meanwhile.
//
//   cmnctl::menubtn m_save(pMan, uOrient, this, 200);
//   m_save.SetPhrase(17);
//   m_save.SetRect({71, 548, 75, 150});
//   m_pour.SetHoldMode(true);                 // HOLD ... RELEASE
//   m_option.SetState(BTN_HIGHLIGHT);         // the chosen option
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "cmnctl/txtctl.h"

class gfxdc;

constexpr uint32_t BTN_NORMAL = 0;
constexpr uint32_t BTN_HIGHLIGHT = 1;  // the selected option of a radio group
constexpr uint32_t BTN_DISABLED = 2;   // greyed, takes no touches
constexpr uint32_t BTN_HIDDEN = 3;

namespace cmnctl {

class screenman;

class menubtn : public txtctl {
 public:
  // 3 x 1 cells (1 x 3 when the orientation swaps axes), the default font,
  // centred, normal.
  menubtn(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);
  ~menubtn() override;

  // Colours and visibility follow the state; unchanged does nothing.
  void SetState(uint32_t uState);
  // Face opacity.
  void SetAlpha(uint8_t uAlpha);
  void SetOrientation(uint32_t uOrient);
  // Text rotation flags; the orientation follows (geom::RotationAnchor).
  void SetRotation(uint32_t uFlags);
  // Content alignment 0 left, 1 centre, 2 right (before mirroring).
  void SetHAlign(int32_t iAlign);
  void SetHoldMode(bool bHold);
  // Shows a copy of the caller's canvas (not owned, not null), tinted with
  // the text colour, instead of the text.
  void SetImage(gfxdc* pSource);
  // Shows an image of the image library (category, index), followed when
  // the library reloads it; category 0 shows the text again.
  void SetLibraryImage(uint32_t uSet, uint32_t uIndex);
  // Copies and tints the image again.
  void RefreshImage();

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  uint32_t GetState() const { return m_uState; }
  int32_t GetId() const { return m_iId; }
  uint32_t GetTextColour() const { return m_uTextColour; }
  uint32_t GetFaceColour() const { return m_uFaceColour; }
  uint8_t GetAlpha() const { return m_uAlpha; }
  bool IsHoldMode() const { return m_bHold != 0; }
  // The button's own tinted copy of its image, or null.
  const gfxdc* GetImageCanvas() const { return m_pOwnImage; }

 private:
  void UpdateColours();
  bool TakesTouches() const { return m_uState == BTN_NORMAL || m_uState == BTN_HIGHLIGHT; }

  gfxdc* m_pOwnImage;
  uint32_t m_uLibSet;
  uint32_t m_uLibIndex;
  gfxdc* m_pSource;
  uint32_t m_uState;
  uint32_t m_uOrient;
  int32_t m_iAlign;
  int32_t m_iMargin;
  int32_t m_iId;
  uint8_t m_bHold;
  uint8_t m_uAlpha;
  uint8_t m_bHolding;  // a hold-mode press was taken and its RELEASE is owed
  uint32_t m_uTextColour;
  uint32_t m_uFaceColour;
};

// One button of a page's table of buttons: where it goes and what it says.
struct menubtnplace {
  menubtn* pBtn;
  rect r;
  uint32_t uPhrase;
};

// Places each button of the table and gives it its phrase in this font.
void PlaceButtons(std::initializer_list<menubtnplace> places, const bmpfont* pFont);

}  // namespace cmnctl
