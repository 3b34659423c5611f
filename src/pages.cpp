#include "pages.h"

#include "base/dbg.h"

namespace pages {

namespace {
const listener* vpListener = nullptr;
control* vpDialog = nullptr;
}  // namespace

void PostEvent(int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2) {
  if (vpListener && vpListener->pfnEvent) vpListener->pfnEvent(vpListener->pCtx, iPage, uCode, uArg1, uArg2);
}

void SetMainPage(uint32_t uMainIdx) {
  DBG_ASSERT(uMainIdx<PAGES_MAIN_COUNT);
  if (vpListener && vpListener->pfnMainPage) vpListener->pfnMainPage(vpListener->pCtx, uMainIdx);
}

void ShowPage(uint32_t uPage) {
  DBG_ASSERT(uPage<PAGE_COUNT);
  if (vpListener && vpListener->pfnShowPage) vpListener->pfnShowPage(vpListener->pCtx, uPage);
}

void SetListener(const listener* pListener) { vpListener = pListener; }

bool OpenDialog(control* pDialog) {
  if (vpDialog || !pDialog) return false;
  vpDialog = pDialog;
  return true;
}

void CloseDialog() { vpDialog = nullptr; }

cmnctl::screenman* GetDialogScreenMan() { return nullptr; }

}  // namespace pages
