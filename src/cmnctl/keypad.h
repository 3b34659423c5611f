// A keypad is a panel the screen manager shows only while it is the best
// fit for what the edit being edited wants: a word of keypad flags and a
// number of custom keys (keys with their own labels). Each docked keypad is
// asked how well it fits (QueryFit) and the best one is shown.
#pragma once

#include <stdint.h>

#include "cmnctl/panel.h"

// Keypad flags, wanted by edits and offered by keypads.
constexpr uint32_t KPF_DIGITS = 0x1;
constexpr uint32_t KPF_SEPARATOR = 0x4;  // a decimal separator; its character from the next three
constexpr uint32_t KPF_POINT = 0x20;
constexpr uint32_t KPF_COMMA = 0x40;
constexpr uint32_t KPF_MINUS = 0x80;
constexpr uint32_t KPF_COLON = 0x2000;

// Per flag bit: weight in the choice score, and weight in a keypad's fit.
extern const uint32_t KEYPAD_SCORE_WEIGHTS[32];
extern const uint32_t KEYPAD_FIT_WEIGHTS[32];

namespace cmnctl {

class keypad : public panel {
 public:
  keypad(bool bTree, uint32_t uSupported, uint32_t uMaxCustomKeys);

  // In: the wanted flags and custom-key count. Out: the flags and count
  // the keypad would provide, and the fit of the keys it has that are
  // wanted (matched) and not wanted (unmatched).
  virtual void QueryFit(uint32_t* puFlags, uint32_t* puCustomKeys, uint32_t* puMatched, uint32_t* puUnmatched);
  // Places the keys for the side and length and returns the thickness it
  // needs; probe: only the thickness, nothing changes.
  virtual int32_t Layout(uint32_t uSide, uint32_t uLength, bool bProbe, uint32_t uFlags, uint32_t uCustomKeys);
  // Labels and enabled states from the screen manager's key flags and
  // custom keys.
  virtual void RefreshKeys();
  // The screen manager's edit target changed.
  virtual void OnTargetChanged();

  uint32_t GetSupportedFlags() const { return m_uSupported; }
  uint32_t GetMaxCustomKeys() const { return m_uMaxCustom; }

 protected:
  uint32_t m_uSupported;
  uint32_t m_uMaxCustom;
};

}  // namespace cmnctl
