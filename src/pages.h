// The page framework and the page table. The user interface is a fixed set
// of pages, all built once at start-up (before the configuration is read)
// and kept until shut-down, each named by its pageid. One page is current:
// its root control is the window manager's root, it is ticked once per
// drawn frame and takes the touches. The framework switches the current
// page, delivers page messages (shown, started, main page changed and the
// events the model and services post), holds the one modal dialog over the
// current page, lays the screen-saver and sleep pages over it and keeps the
// time of the last user activity. Main thread only.
//
// The model and services include this header for PostEvent and SetMainPage
// alone, so it names the page and control types without their headers
// (pages/page.h has the page model).
#pragma once

#include <stdint.h>

class control;
class page;
class myscrnman;
struct gestureevent;
namespace cmnctl {
class screenman;
}

constexpr uint32_t PAGE_COUNT = 28;
constexpr uint32_t PAGES_MAIN_COUNT = 1;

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

// Builds one page on the main screen manager (null before it exists).
using pagemaker = page* (*)(myscrnman* pScreenMan);

// Slots of the page table: the 28 pages by id, then the two overlays.
constexpr uint32_t TABLE_SCREENSAVER = PAGE_COUNT;
constexpr uint32_t TABLE_SLEEP = PAGE_COUNT + 1;
constexpr uint32_t TABLE_SLOTS = PAGE_COUNT + 2;

// Every page, built in id order with nothing activated and no message sent;
// a null maker gives the default page (an empty screen).
void Create();
// The current page (the main page unless the settings changed it) is
// activated and gets SHOWN, then the page current after that gets STARTED;
// every gesture from then on counts as user activity.
void Start();
// Deletes every page; later posts and switches are ignored.
void Destroy();

// Makes page id (below PAGE_COUNT; anything else ends the process) current
// and sends it SHOWN, also when it is current already. Ignored before
// Create and while a dialog is open.
void ShowPage(uint32_t uPage);
// Puts main page uMainIdx (only 0 exists) into the table as page 27 and
// tells it MAIN_CHANGED; when page 27 was current it is shown again.
void SetMainPage(uint32_t uMainIdx);
// A page message to page iPage (0 to 27) or, for -1, to the 28 table pages
// in id order and then the screen-saver page. Other ids are ignored.
void PostEvent(int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2);
// A page message to one page: its OnMessage with source 0, then (unless
// bPageOnly) down the tree of its root control.
void PostToPage(page* pPage, bool bPageOnly, control* pSender, int iCode, int iArg1, int iArg2);
// The page's root becomes the window manager's root, with the main screen
// manager's panels, keypads and frame under it. Sends nothing.
void Activate(page* pPage, bool bAttachScreenMan);

// The screen-saver and sleep overlays over the current page; sleep lies
// above the screen saver. Ignored while a dialog is open.
void SetScreenSaver(bool bOn);
void SetSleep(bool bOn);

// The one modal dialog: false while one is open. The page below stays drawn
// but gets no ticks and no touches; page switches are ignored until it
// closes. Closing sends the page nothing.
bool OpenDialog(control* pDialog);
void CloseDialog();
// The screen manager dialogs are built on (null before it exists).
cmnctl::screenman* GetDialogScreenMan();

// Milliseconds since the last gesture, ResetIdleTime or hardware button,
// whichever is latest.
uint32_t GetIdleTime();
void ResetIdleTime();

// The valve (or user) handed from one service page to the next.
void SetCurrentValve(int iValve);
int GetCurrentValve();

// The window manager's gesture hook: every gesture is user activity and is
// delivered as usual.
int OnGestureHook(void* pArg, gestureevent* pEvent, int (*pfnDeliver)(uint32_t, gestureevent*),
                  uint32_t uScreen);
// The main screen manager's client rect changed: down the current page.
void OnLayoutChanged(uint32_t uScreen, int iCode, int iArg1, int iArg2);

// The page on show is GetCurrentPage unless an overlay or a dialog covers it.
page* GetCurrentPage();
// Table page id (null for other ids or before Create); also the overlays by
// their table slots.
page* GetPage(uint32_t uSlot);
bool IsDialogOpen();
bool IsScreenSaverOn();
bool IsSleepOn();

// The makers of the table slots (null: the product's table). Only before
// Create; the table must outlive the pages.
void SetTable(const pagemaker* apfnMakers);

// What a listener hears: every event as posted, every main-page change,
// every page asked for, also while no pages exist (programs that run the
// model without a screen).
struct listener {
  void (*pfnEvent)(void* pCtx, int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2);
  void (*pfnMainPage)(void* pCtx, uint32_t uMainIdx);
  void (*pfnShowPage)(void* pCtx, uint32_t uPage);
  void* pCtx;
};
// The listener (null: none); it must outlive its installation.
void SetListener(const listener* pListener);

}  // namespace pages
