// The machine for service-page tests: the sample machine of sim/machine
// below a test root of its own (machine model, locales with their flags,
// brands, flavours, settings, factory secrets), loaded as the program loads
// it, with the real page table, screen managers, service frame and message
// box up, the window manager on a memory screen at 100 frames a second on
// the fake clock, and a user logged in as a technician would log in. A test
// reads as what the technician does:
//
//   pageharness m;
//   m.LogIn(pageuser::TECHNICIAN);          // the service menu is shown
//   m.Tap(12);                              // its "Security" button (by id)
//   m.TapAt(71, 548);                       // a place on the screen
//   m.Type("1234=");                        // keys of the numeric keypad
//   m.Wait(700);                            // frames for 700 ms
//   EXPECT_EQ(m.Current(), pages::GetPage(pageid::SECURITY));
//   EXPECT_EQ(m.Events(), (std::vector<std::string>{"security chgpwd of level1"}));
//   EXPECT_TRUE(m.Shows("pages/security-level6"));   // the screen, upright
//
// Positions are in the screen's 1024 x 768 control coordinates (the rects
// pages are written with); the screenshot is turned the way the panel is
// seen, portrait 768 x 1024. Find and Tap by id look at the current page's
// own controls (buttons, option groups, drop-downs, edits, scaled buttons,
// flags), not at the service frame or the keypad: use Crumb for the trail.
// With a controller the dispense-controller link, command layer and pour
// tracker run against the in-process simulated controller (board 0
// present), one main-loop pass per millisecond of every frame:
//
//   pageharness m({nullptr, "pages/machine-mixed", true});
//   m.Ctl().fFlowPerSec = 500;               // what the controller meters
//
// Pages get the pictures the program shows: the sample machine's menu
// images of images/Default and the built-in menu images bin/ui carries
// (unless the machine names pictures of its own, pagemachine::vMenuPictures),
// and they are drawn as on the machine, through the GPU canvas onto a
// screen the 2D engine reaches.
// Machines may follow one another in one process (a benchmark starts one
// per run): each reads the brand and flavour packages afresh.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "support/tmproot.h"
#include "support/uidriver.h"
#include "support/uiimages.h"
#include "support/uiscreen.h"

class control;
class page;
class arrowbtn;
namespace cmnctl {
class screenman;
}

// Users by index in the security model that log in with the sample
// machine's factory passcodes.
namespace pageuser {
enum : uint32_t {
  CREW = 2,        // "Level 1": login and sold out
  MANAGER = 4,     // "Level 3": login, passcodes, lights, sold out, portions, time, screen saver
  TECHNICIAN = 7,  // "Level 6": every permission
  SERVICE = 8,     // the hidden service user, by the override code
};
}  // namespace pageuser

// What the harness installs below its root before the model is read.
struct pagemachine {
  // A security document of tests/fixtures/security (null: factory defaults).
  const char* pszSecurity = nullptr;
  // A folder of tests/fixtures holding conf.xml and settings.xml that replace
  // the sample machine's (null: the sample machine).
  const char* pszMachine = nullptr;
  // The simulated controller behind the controller stack.
  bool bController = false;
  // The controller's first capability word (bit 2: flow-meter calibration).
  uint32_t uCtlCaps1 = 0x3;
  // Built-in menu pictures (index 0 to 26) in place of the program's own.
  std::vector<std::pair<uint32_t, uipicture>> vMenuPictures = {};
  // The lock marker in place: the machine starts locked.
  bool bLocked = false;
  // The screen drawn by the software canvas alone, its buffers out of the
  // GPU stand-in's reach: the benchmarks time the program's own drawing,
  // not the stand-in's emulation of the engine.
  bool bSoftwareScreen = false;
};

namespace ctlsim {
class controller;
}

class pageharness {
 public:
  explicit pageharness(const char* pszSecurity = nullptr) : pageharness(pagemachine{pszSecurity, nullptr, false}) {}
  explicit pageharness(const pagemachine& machine);
  ~pageharness();
  pageharness(const pageharness&) = delete;
  pageharness& operator=(const pageharness&) = delete;

  // Logs the user in with its factory passcode and shows the service menu,
  // as the passcode keypad does; then one frame.
  void LogIn(uint32_t uUser);

  // The page on show and the main screen manager.
  page* Current() const;
  cmnctl::screenman& ScreenMan() const;

  // The first visible control of the current page with that id; null when
  // there is none.
  control* Find(int32_t iId) const;
  // A tap at its centre; fails the test when there is no such control.
  void Tap(int32_t iId);
  void Tap(const control* pCtl) { m_ui.Tap(pCtl); }
  void TapAt(int x, int y) { m_ui.Tap(x, y); }
  // Crumb n of the navigation trail (null when never built).
  arrowbtn* Crumb(uint32_t n) const;
  // Keys to the edit the keypad types into ('<' backspace, '#' clear, '='
  // Enter, '|' closes the keypad; keytyping.h), then one frame.
  void Type(const char* pszKeys);

  void Frame(uint32_t n = 1) { m_ui.Frame(n); }
  void Wait(uint32_t uMs) { m_ui.Wait(uMs); }

  // Data-logger events since construction or the last ClearEvents, as
  // "SUBSYSTEM TYPE DETAILS".
  std::vector<std::string> Events() const;
  void ClearEvents();

  // The screen on show, upright, compared with tests/fixtures/<name>.png.
  ::testing::AssertionResult Shows(const std::string& sName) const;

  // The simulated controller (only with bController).
  ctlsim::controller& Ctl() const { return *m_pCtl; }

  const tmproot& Root() const { return m_root; }
  uidriver& Ui() { return m_ui; }

 private:
  tmproot m_root;
  uiphrases m_text;
  uidriver m_ui;
  uiimages m_images;
  ctlsim::controller* m_pCtl = nullptr;
};
