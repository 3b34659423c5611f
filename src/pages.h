// Page events and the main page of the page table. Until the page framework
// exists this unit only records what it is asked, so the configuration model
// can be checked for the events it posts.
#pragma once

#include <stdint.h>

#include <vector>

constexpr uint32_t PAGES_MAIN_COUNT = 1;

namespace pages {

// Delivers an event to page iPage (0 to 27) or, for -1, to every page.
void PostEvent(int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2);
// Puts main page uMainIdx (only 0 exists) into the page table.
void SetMainPage(uint32_t uMainIdx);

namespace seam {

struct call {
  bool bSetMainPage;  // false: PostEvent
  int iPage;          // PostEvent page, or the main-page index
  uint32_t uCode;
  uint32_t uArg1;
  uint32_t uArg2;
};

// Every call since the start or the last Clear, in order.
std::vector<call>& Calls();
void Clear();
// Number of PostEvent calls with that code.
unsigned CountEvents(uint32_t uCode);

}  // namespace seam
}  // namespace pages
