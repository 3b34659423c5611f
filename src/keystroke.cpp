/*
 * Turns the raw button mask into key numbers with a state machine that Tick advances by at most
 * one state per call. Tick records presses, releases and the repeat rate in vKeys; GetKey reads
 * them there and times the repeats itself, so both must be called regularly. One candidate bit is
 * followed from press to release, and the other buttons count again only when the machine waits
 * for all of them to be up.
 */
#include "keystroke.h"

#include <stdio.h>

#include "base/dbg.h"
#include "base/os.h"
#include "linux/gpio.h"

namespace {

const uint32_t KEY_DEBOUNCE_MS = 25;
const uint32_t KEY_SLOW_AFTER_MS = 500;
const uint32_t KEY_FAST_AFTER_MS = 5000;
const uint32_t KEY_SLOW_PERIOD_MS = 250;
const uint32_t KEY_FAST_PERIOD_MS = 100;

enum : uint16_t {
  KS_WAIT_RELEASE = 0,   // wait for all buttons released
  KS_RELEASE_SETTLE = 1, // all released, debouncing
  KS_IDLE = 2,
  KS_PRESS_SETTLE = 3,   // candidate pressed, debouncing
  KS_HELD = 4,
  KS_HELD_BOUNCE = 5,
  KS_SLOW = 6,
  KS_SLOW_BOUNCE = 7,
  KS_FAST = 8,
  KS_FAST_BOUNCE = 9,
};

struct keystate {
  uint32_t m_uHeld = 0;
  uint32_t m_uCandidate = 0;
  uint32_t m_uCandidateBit = 0;
  uint32_t m_uNewPress = 0;
  uint16_t m_uState = 0;
  uint8_t m_uRepeat = 0;  // 0 none, 1 slow, 2 fast
  uint32_t m_uStateStamp = 0;
  uint32_t m_uPressStamp = 0;
  uint32_t m_uRepeatStamp = 0;
  uint32_t m_uLastActivity = 0;
  // 65535 matches no state, so the first Tick always traces.
  uint16_t m_uTraced = 65535;
};
keystate vKeys;

// bStamp restarts the debounce clock and is set on entering a settle or bounce state. Coming back
// from a bounce leaves m_uPressStamp alone, so the hold time runs on.
void GoTo(uint16_t uState, bool bStamp) {
  vKeys.m_uState = uState;
  if (bStamp) vKeys.m_uStateStamp = os::GetTimeMs();
}

// m_uNewPress is left as it is: a press that ends before GetKey is called is still delivered once.
void KeyUp() {
  printf("key up %u\n", vKeys.m_uHeld);
  vKeys.m_uHeld = 0;
  vKeys.m_uLastActivity = os::GetTimeMs();
  GoTo(KS_WAIT_RELEASE, false);
}

// A press held long enough moves on to the next repeat rate.
void Promote(uint32_t uAfterMs, uint8_t uMode, uint16_t uNext) {
  if (os::GetElapsedMs(vKeys.m_uPressStamp) < uAfterMs) return;
  vKeys.m_uRepeat = uMode;
  GoTo(uNext, false);
}

}  // namespace

namespace keystroke {

void Init() {
  vKeys.m_uHeld = 0;
  vKeys.m_uCandidate = 0;
  vKeys.m_uCandidateBit = 0;
  vKeys.m_uNewPress = 0;
  vKeys.m_uState = 0;
  vKeys.m_uRepeat = 0;
  vKeys.m_uLastActivity = os::GetTimeMs();
}

void Tick() {
  if (vKeys.m_uState != vKeys.m_uTraced) {
    printf("Keystroke %u=>%u\n", vKeys.m_uTraced, vKeys.m_uState);
    vKeys.m_uTraced = vKeys.m_uState;
  }
  const uint32_t uMask = gpio::GetButtons();
  const bool bHeld = (uMask & vKeys.m_uCandidateBit) != 0;
  const bool bSettled = os::GetElapsedMs(vKeys.m_uStateStamp) >= KEY_DEBOUNCE_MS;
  switch (vKeys.m_uState) {
    case KS_WAIT_RELEASE:
      if (uMask == 0) GoTo(KS_RELEASE_SETTLE, true);
      break;
    case KS_RELEASE_SETTLE:
      if (uMask != 0)
        GoTo(KS_WAIT_RELEASE, false);
      else if (bSettled)
        GoTo(KS_IDLE, false);
      break;
    case KS_IDLE:
      if (uMask != 0) {
        // The lowest set bit wins: mask 0x0C gives uBit 2, so the candidate is key 3 with bit
        // 0x04. The loop ends because the mask is not zero here.
        uint32_t uBit = 0;
        while (!(uMask & (1u << uBit))) ++uBit;
        vKeys.m_uCandidate = uBit + 1;
        vKeys.m_uCandidateBit = 1u << uBit;
        GoTo(KS_PRESS_SETTLE, true);
      }
      break;
    case KS_PRESS_SETTLE:
      if (!bHeld) {
        GoTo(KS_IDLE, false);
      } else if (bSettled) {
        printf("key down %u\n", vKeys.m_uCandidate);
        vKeys.m_uHeld = vKeys.m_uNewPress = vKeys.m_uCandidate;
        vKeys.m_uStateStamp = vKeys.m_uPressStamp = vKeys.m_uRepeatStamp = os::GetTimeMs();
        vKeys.m_uRepeat = 0;
        GoTo(KS_HELD, false);
      }
      break;
    case KS_HELD:
      if (bHeld)
        Promote(KEY_SLOW_AFTER_MS, 1, KS_SLOW);
      else
        GoTo(KS_HELD_BOUNCE, true);
      break;
    // A gap shorter than 25 ms goes back to KS_HELD without a new press. Promotion is tested here
    // too, so a bounce at the 500 ms mark does not delay the repeat; if the contact is still open,
    // KS_SLOW then starts a debounce of its own.
    case KS_HELD_BOUNCE:
      if (bHeld)
        GoTo(KS_HELD, false);
      else if (!bSettled)
        Promote(KEY_SLOW_AFTER_MS, 1, KS_SLOW);
      else
        KeyUp();
      break;
    case KS_SLOW:
      if (bHeld)
        Promote(KEY_FAST_AFTER_MS, 2, KS_FAST);
      else
        GoTo(KS_SLOW_BOUNCE, true);
      break;
    case KS_SLOW_BOUNCE:
      if (bHeld)
        GoTo(KS_SLOW, false);
      else if (!bSettled)
        Promote(KEY_FAST_AFTER_MS, 2, KS_FAST);
      else
        KeyUp();
      break;
    case KS_FAST:
      if (!bHeld) GoTo(KS_FAST_BOUNCE, true);
      break;
    case KS_FAST_BOUNCE:
      if (bHeld)
        GoTo(KS_FAST, false);
      else if (bSettled)
        KeyUp();
      break;
    default: DBG_ASSERT(0);
  }
}

uint32_t GetKey() {
  if (vKeys.m_uNewPress) {
    const uint32_t uKey = vKeys.m_uNewPress;
    vKeys.m_uNewPress = 0;
    return uKey;
  }
  if (!vKeys.m_uHeld) return 0;
  // The stamp dates from the press until the first repeat, so that repeat is due as soon as the
  // slow rate begins at 500 ms. Restamping with the current time means a late call yields one
  // repeat, not a backlog.
  const uint32_t uElapsed = os::GetElapsedMs(vKeys.m_uRepeatStamp);
  if ((vKeys.m_uRepeat == 1 && uElapsed >= KEY_SLOW_PERIOD_MS) ||
      (vKeys.m_uRepeat == 2 && uElapsed >= KEY_FAST_PERIOD_MS)) {
    vKeys.m_uRepeatStamp = os::GetTimeMs();
    return vKeys.m_uHeld;
  }
  return 0;
}

bool IsKeyHeld(uint32_t uKey) { return uKey == vKeys.m_uHeld; }

uint32_t GetLastActivity() { return vKeys.m_uHeld ? os::GetTimeMs() : vKeys.m_uLastActivity; }

// The candidate fields may stay stale, since KS_IDLE sets both before a state that uses them is
// entered.
void Reset() {
  vKeys.m_uHeld = 0;
  vKeys.m_uNewPress = 0;
  vKeys.m_uState = 0;
  vKeys.m_uRepeat = 0;
  vKeys.m_uLastActivity = os::GetTimeMs();
}

}  // namespace keystroke
