// The keypad-driven text edit. A tap starts editing: the screen manager
// opens the keypad on the edit (KEYPAD_OPEN), keys arrive as KEY, and
// closing the keypad (KEYPAD_CLOSE) takes the typed text as the value. A
// subclass says which keypad it wants and how its text and value convert.
//
// Told UP from the edit itself: CLICK (id, 0) on a tap; EDIT_BEGIN (0, 0)
// then EDIT_START (id, 0) when the keypad opens on it; EDIT_DONE (id, 0)
// on the keypad's Enter, (id, 1) when the keypad closes.
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "cmnctl/editmirrorable.h"
#include "gfx/rectrgn.h"

namespace cmnctl {

constexpr uint32_t EDIT_DISABLED = 0;
constexpr uint32_t EDIT_IDLE = 1;
constexpr uint32_t EDIT_ACTIVE = 2;  // the keypad is open on this edit

class editbase : public editmirrorable {
 public:
  // Two cells by one (one by two when the orientation swaps axes).
  editbase(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  // Disabling ends an edit in progress.
  void SetDisabled(bool bDisabled);
  // Text drawn from the left when it fits; otherwise right-aligned.
  void SetLeftAlign(bool bLeft);
  bool IsEditing() const { return m_uState == EDIT_ACTIVE; }
  // Cursor on for a full blink period (while editing).
  void RestartBlink();
  // Empties the text and opens the keypad on the edit.
  virtual void BeginEntry();
  // The keypad wanted: returns the keypad flags (also in *puFlags).
  virtual uint32_t GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) = 0;
  // Text from the value / value from the typed text.
  virtual void FormatValue() = 0;
  virtual void ParseText() = 0;
  // Tells the screen manager the keypad it wants when editing starts.
  virtual void ConfigureKeypad() = 0;

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;
  void DrawEdit(gfxdc& dc, const rect& rPlace, control* pOwner, screenman* pMan, uint32_t uOrient) override;
  int OnEditGesture(gestureevent* pEvent, control* pOwner, const rect& rOwner, screenman* pMan,
                    uint32_t uOrient) override;

  const widestr& GetText() const { return m_wsText; }
  int32_t GetId() const { return m_iId; }
  uint32_t GetState() const { return m_uState; }
  bool IsCursorOn() const { return m_bCursorOn != 0; }

 protected:
  // Tells the parent from the edit itself.
  void Post(int iCode, int iArg1, int iArg2);
  // After a key changed the text: cursor on again, redraw.
  void Typed();
  // Enter: the typed text becomes the value, shown in the edit's own
  // format, and the parent is told EDIT_DONE (id, 0).
  void AcceptEntry();
  // The keypad of a number: digits and the point, with the minus key when
  // negatives are allowed.
  static uint32_t NumberKeypadSpec(bool bNegatives, uint32_t* puFlags, uint32_t* puCustomKeys);
  // A command key on a number's text: Enter takes it, Clear empties it (to
  // a lone minus when only negatives are allowed), Backspace drops its last
  // character. True when the text was changed by hand.
  bool NumberCommandKey(int iCmd, bool bNegativeOnly);

  widestr m_wsText;
  int32_t m_iId;
  uint32_t m_uState;
  uint32_t m_uBlinkTime;
  uint8_t m_bCursorOn;
  uint8_t m_bLeftAlign;

 private:
  rectrgn m_rgnClip;
};

}  // namespace cmnctl
