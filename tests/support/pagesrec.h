// Records what the model and services post to the pages: installed as the
// page listener before any test runs, in every test program that uses it.
#pragma once

#include <stdint.h>

#include <vector>

namespace pagesrec {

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
// The pages asked for by pages::ShowPage since the start or the last Clear.
std::vector<uint32_t>& ShownPages();

}  // namespace pagesrec
