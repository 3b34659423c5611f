/*
 * Appends page events and shown pages to two file-wide lists through a listener registered during
 * static initialisation; tests read and clear the lists through the functions below.
 */
#include "support/pagesrec.h"

#include "pages.h"

namespace pagesrec {

namespace {
std::vector<call> vCalls;
std::vector<uint32_t> vShown;

void OnEvent(void*, int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2) {
  vCalls.push_back(call{false, iPage, uCode, uArg1, uArg2});
}
void OnMainPage(void*, uint32_t uMainIdx) { vCalls.push_back(call{true, static_cast<int>(uMainIdx), 0, 0, 0}); }
void OnShowPage(void*, uint32_t uPage) { vShown.push_back(uPage); }

const pages::listener RECORDER = {OnEvent, OnMainPage, OnShowPage, nullptr};
// The comma expression registers the listener while initialising the flag; the lists are
// constructed first, being defined above.
const bool vbInstalled = (pages::SetListener(&RECORDER), true);
}  // namespace

std::vector<call>& Calls() { return vCalls; }
void Clear() {
  vCalls.clear();
  vShown.clear();
}
std::vector<uint32_t>& ShownPages() { return vShown; }

unsigned CountEvents(uint32_t uCode) {
  unsigned n = 0;
  for (const call& c : vCalls)
    if (!c.bSetMainPage && c.uCode == uCode) ++n;
  return n;
}

}  // namespace pagesrec
