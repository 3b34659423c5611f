/*
 * Gives keypads their default behaviour: a fit computed from the supported flags, and layout and
 * refresh methods that do nothing until a subclass replaces them.
 */
#include "cmnctl/keypad.h"

// Entry b weighs flag 1 << b, so KPF_MINUS (0x80) uses entry 7.
const uint32_t KEYPAD_SCORE_WEIGHTS[32] = {20, 30, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 0};
const uint32_t KEYPAD_FIT_WEIGHTS[32] = {10, 26, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                         1,  1,  1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 6, 0, 0, 0};

namespace cmnctl {

keypad::keypad(bool bTree, uint32_t uSupported, uint32_t uMaxCustomKeys)
    : panel(bTree), m_uSupported(uSupported), m_uMaxCustom(uMaxCustomKeys) {}

void keypad::QueryFit(uint32_t* puFlags, uint32_t* puCustomKeys, uint32_t* puMatched, uint32_t* puUnmatched) {
  const uint32_t uWanted = *puFlags;
  if (*puCustomKeys > m_uMaxCustom) *puCustomKeys = m_uMaxCustom;
  uint32_t uMatched = 0;
  uint32_t uUnmatched = 0;
  // Supporting 0x85 when 0x5 is wanted gives matched 10 + 1 = 11 and unmatched 1. Wanted flags the
  // keypad lacks count in neither sum; they show only as bits missing from the returned flags.
  for (uint32_t b = 0; b < 32; ++b) {
    const uint32_t uBit = 1u << b;
    if (!(m_uSupported & uBit)) continue;
    if (uWanted & uBit)
      uMatched += KEYPAD_FIT_WEIGHTS[b];
    else
      uUnmatched += KEYPAD_FIT_WEIGHTS[b];
  }
  *puMatched = uMatched;
  *puUnmatched = uUnmatched;
  *puFlags = m_uSupported;
}

int32_t keypad::Layout(uint32_t, uint32_t, bool, uint32_t, uint32_t) { return 0; }

void keypad::RefreshKeys() {}

void keypad::OnTargetChanged() {}

}  // namespace cmnctl
