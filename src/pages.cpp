#include "pages.h"

#include "base/dbg.h"

namespace pages {

namespace {
std::vector<seam::call> vCalls;

// The record is read by tests and pourcli; past 4096 calls the older half
// goes, so a running machine does not collect them without end.
void Record(const seam::call& c) {
  if (vCalls.size() >= 4096) vCalls.erase(vCalls.begin(), vCalls.begin() + 2048);
  vCalls.push_back(c);
}
}  // namespace

void PostEvent(int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2) {
  Record(seam::call{false, iPage, uCode, uArg1, uArg2});
}

void SetMainPage(uint32_t uMainIdx) {
  DBG_ASSERT(uMainIdx<PAGES_MAIN_COUNT);
  Record(seam::call{true, static_cast<int>(uMainIdx), 0, 0, 0});
}

namespace seam {

std::vector<call>& Calls() { return vCalls; }
void Clear() { vCalls.clear(); }

unsigned CountEvents(uint32_t uCode) {
  unsigned n = 0;
  for (const call& c : vCalls)
    if (!c.bSetMainPage && c.uCode == uCode) ++n;
  return n;
}

}  // namespace seam
}  // namespace pages
