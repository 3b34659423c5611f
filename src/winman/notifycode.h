// The event codes passed between controls and pages: a control notifies
// upward to its parents until one handles it, and page events reach every
// page of the page table. Codes are plain integers so that later codes can be
// added beside these without touching their users. Unless said otherwise a
// control's notification carries its id in arg1 and itself as sender.
#pragma once

#include <stdint.h>

namespace notifycode {

enum : uint32_t {
  IMAGES = 1,         // image categories reloaded; arg1 the category mask
  LANGUAGE = 2,       // the language changed
  VALVES = 3,         // the valve configuration changed
  UNITS = 4,          // the volume unit or the clock format changed
  CLICK = 10,         // activated; arg2 the row, index or option where there is one
  HOLD = 11,          // pressed and held
  RELEASE = 12,       // released after a hold
  SHOWN = 20,         // page shown or activated
  STARTED = 21,       // first page started
  MENU_EXIT = 22,     // service menu left; settings saved or discarded
  MAIN_CHANGED = 23,  // the page became the main page
  HIDDEN = 24,        // page covered by the sleep or screen-saver overlay
  SCROLL = 30,        // scroll position set; arg2 the position
  SCROLL_BEGIN = 31,  // scroll bar thumb drag started
  SCROLL_DRAG = 32,   // scroll bar thumb moved; arg2 the position
  SCROLL_END = 33,    // scroll bar thumb released
  BACK = 40,          // back to the service-menu level in arg1
  HOME = 41,          // back to the start of the service menu
  TEXT_CHANGED = 50,  // a display text changed: labels and buttons re-measure
  EDIT_DONE = 60,     // edit committed; arg2 0 by Enter, 1 by closing the keypad
  EDIT_START = 61,    // the keypad opened on the edit
  EDIT_RECT = 62,     // an edit's rect changed: its mirrors follow
  MIRROR_DETACH = 63,
  MIRROR_ATTACH = 64,
  KEY = 65,           // keypad key; arg1 0 character, 1 command; arg2 the character or command
  KEYPAD_OPEN = 66,   // to the edit alone: the keypad is open for it
  KEYPAD_CLOSE = 67,  // to the edit alone: the keypad is closed for it
  CLIENT_RECT = 68,   // the screen's client rect changed
  DRAG_START = 70,    // arg1 drag id, arg2 the box under the layer's corner
  DRAG_MOVE = 71,
  DROP = 72,
  DROP_SNAP = 73,     // arg2 the box settled on
  LOGIN_OK = 80,
  LOGIN_CANCEL = 81,
  SOLDOUT = 90,       // the sold-out state changed
  POUR_DONE = 100,    // a tracked pour finished; arg1 0 ok, 1 sold out, 2 no flow
  DROP_OPEN = 110,    // a drop-down is about to open; a handler may close it again
  DROP_CLOSE = 111,
  SCROLLER_MOVED = 120,   // arg1 scroller id, arg2 the position
  EDIT_BEGIN = 121,       // editing started: scrollers bring the edit into view
  LAYOUT_CHANGED = 122,   // a scroller's geometry changed
  PORTION_TAP = 140,      // arg1 the size index whose editing ended
  PORTION_COLLAPSE = 141, // every other portion editor closes
  MSGBOX_DONE = 150,      // to the box's owner; arg1 the owner's id, arg2 the button id
  PAY_POUR = 160,
  PAY_START = 162,
  PAY_END = 163,      // arg1 the reason the payment session ended
};

}  // namespace notifycode
