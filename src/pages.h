// Page events and the main page of the page table. Until the page framework
// exists there are no pages to deliver to: each call goes to the one
// listener the program running the model has installed (pourcli reports
// finished pours from it), or nowhere.
#pragma once

#include <stdint.h>

class control;
namespace cmnctl {
class screenman;
}

constexpr uint32_t PAGES_MAIN_COUNT = 1;
constexpr uint32_t PAGE_COUNT = 28;

// Index into the page table.
namespace pageid {
enum : uint32_t {
  OFF = 0,
  MENU = 1,
  LIGHTING = 2,
  SOLDOUT = 3,
  PORTIONS = 4,
  CONFIG = 5,
  VCONF = 6,
  CAL = 7,
  CALQZR = 8,
  CONDITION = 9,
  VTYPE = 10,
  SERVICE = 11,
  TIME = 12,
  SWUPDATE = 13,
  SYSTEM = 14,
  MATRIX = 15,
  COLOR = 16,
  DATA = 17,
  SECURITY = 18,
  CHGPWD = 19,
  PAYMENT = 20,
  DATALOG = 21,
  VERSION = 22,
  SWUPDATELIST = 23,
  SOMATRIX = 24,
  CHGTZ = 25,
  DAYPARTS = 26,
  MAIN = 27,
};
}  // namespace pageid

namespace pages {

// Delivers an event to page iPage (0 to 27) or, for -1, to every page.
void PostEvent(int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2);
// Puts main page uMainIdx (only 0 exists) into the page table.
void SetMainPage(uint32_t uMainIdx);
// Makes the page (below PAGE_COUNT) the current one.
void ShowPage(uint32_t uPage);

// What a listener hears: every event as posted, every main-page change,
// every page asked for.
struct listener {
  void (*pfnEvent)(void* pCtx, int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2);
  void (*pfnMainPage)(void* pCtx, uint32_t uMainIdx);
  void (*pfnShowPage)(void* pCtx, uint32_t uPage);
  void* pCtx;
};
// The listener (null: none); it must outlive its installation.
void SetListener(const listener* pListener);

// The one modal dialog above the current page: false (nothing changes)
// while a dialog is open. Until the framework exists only the dialog and
// its open state are kept; showing it is left to its host.
bool OpenDialog(control* pDialog);
void CloseDialog();
// The screen manager dialogs are built on; null while no screen manager
// exists.
cmnctl::screenman* GetDialogScreenMan();

}  // namespace pages
