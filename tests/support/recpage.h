// Recording pages for tests of the page framework and of whatever drives it.
// Both kinds write into one shared log, so the order of deliveries across
// pages shows: a page derived from `page` (root pagestack with cookie 1,
// logging its OnMessage calls, ticks and gestures) and a plain stack page
// (a controlstack logging its notifications, presented by pagedefault).
// Each covers the screen with its own colour and takes every tap.
//
//   recpage::Log().clear();
//   pages::SetTable(recpage::Table());   // every slot a recording page
//   pages::Create(); pages::Start();
//   EXPECT_EQ(recpage::Log()[0], (recpage::entry{pageid::MAIN, 0, notifycode::SHOWN}));
#pragma once

#include <stdint.h>

#include <functional>
#include <vector>

#include "pages.h"
#include "pages/page.h"

namespace recpage {

struct entry {
  uint32_t uSlot;    // the page's table slot
  uint32_t uSource;  // 0 framework, 1 the page's stack, 2 a stack page's notification
  int iCode;
  int iArg1 = 0;
  int iArg2 = 0;
  bool operator==(const entry& o) const {
    return uSlot == o.uSlot && uSource == o.uSource && iCode == o.iCode && iArg1 == o.iArg1 && iArg2 == o.iArg2;
  }
};

// Deliveries of page messages and notifications, in order.
std::vector<entry>& Log();
// Page ticks and taps, per slot.
uint32_t Ticks(uint32_t uSlot);
uint32_t Taps(uint32_t uSlot);
void ClearCounts();
// Called on every delivery before it is logged (null: none): a handler that
// switches pages from inside a delivery.
extern std::function<void(const entry&)> vOnEntry;

// A table whose even slots are page-derived recorders and odd slots stack
// recorders; the main page (27) and the overlays are page-derived.
const pages::pagemaker* Table();
// True when slot's page is derived from `page` in that table.
bool IsDerived(uint32_t uSlot);
// The colour a slot's page covers the screen with.
uint32_t Colour(uint32_t uSlot);

}  // namespace recpage
