// The service menu: level 0 of the navigation trail and the way into every
// service page. A logged-in crew member or technician sees a button for
// each service page the machine offers (usable only with the right
// permission), the language flags, the program version and the current
// access, and leaves either saving every change or discarding them all;
// leaving logs the user out and returns to the customer page.
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "controls/smallcontrols.h"
#include "winman/control.h"

class myscrnman;

constexpr uint32_t MENU_BUTTON_COUNT = 14;
constexpr uint32_t MENU_FLAG_COUNT = 20;
// Ids: menu button n is n; flag i is MENU_FLAG_ID + i.
constexpr int32_t MENU_SAVE_ID = 200;
constexpr int32_t MENU_DISCARD_ID = 201;
constexpr int32_t MENU_FLAG_ID = 500;

// What a leave asked for.
constexpr uint32_t MENU_EXIT_SAVE = 101;
constexpr uint32_t MENU_EXIT_DISCARD = 102;

// One row of the menu table: the button of a service page.
struct menuentry {
  uint32_t uColumn;
  uint32_t uPage;
  uint32_t uPhrase;
  uint32_t uPermission;
  bool (*pfnShown)();  // null: always shown
};
extern const menuentry MENU_TABLE[MENU_BUTTON_COUNT];

class menupg : public controlstack {
 public:
  explicit menupg(myscrnman* pMan);
  ~menupg() override;

  // A leave is carried out over two frames, so the tapped button is seen
  // highlighted before the slow work of saving or reloading.
  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  cmnctl::menubtn& GetButton(uint32_t n) { return *m_apButtons[n]; }
  flagbtn& GetFlag(uint32_t i) { return *m_apFlags[i]; }
  cmnctl::menubtn& GetSave() { return m_save; }
  cmnctl::menubtn& GetDiscard() { return m_discard; }
  const cmnctl::txtlabel& GetVersion() const { return m_version; }
  const cmnctl::txtlabel& GetAccess() const { return m_access; }

 private:
  void OnShown();
  void OnClick(int32_t iId);
  void PlaceButtons();
  void SetFlagStates();
  void PlaceFlags();
  void Leave();

  myscrnman* m_pMan;
  cmnctl::menubtn* m_apButtons[MENU_BUTTON_COUNT];
  flagbtn* m_apFlags[MENU_FLAG_COUNT];
  cmnctl::menubtn m_save;
  cmnctl::menubtn m_discard;
  cmnctl::txtlabel m_version;
  cmnctl::txtlabel m_access;
  uint32_t m_uExit;
  uint8_t m_uExitStep;
  uint8_t m_bFirstShow;
};
