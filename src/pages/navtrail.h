// The frame of the service pages and the way between them. A title bar runs
// across the top of the screen and a bottom bar holds the navigation trail:
// a row of crumbs leading back to the levels above the current page, in the
// place of which a "Cancel" button may stand. Both bars are overlay panels
// of the main screen manager, shown only while the service pages are in use.
//
// Level 0 is the service menu. A page goes one level deeper with
//   navtrail::GoTo(pageid::VCONF);
// sets its title when it is shown:
//   case notifycode::SHOWN: navtrail::SetTitleId(217); ...
// and answers a crumb tap (notifycode::BACK, arg1 the level) with
//   navtrail::BackTo(iArg1);
// after whatever it must do first. The bar itself never changes the level;
// a tap on "Cancel" arrives as notifycode::HOME.
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/panel.h"
#include "cmnctl/txtlabel.h"
#include "controls/arrowbtn.h"
#include "controls/msgcenter.h"
#include "library.h"

class myscrnman;

// Ids of the bottom bar's controls beside the crumbs (crumb n has id n).
constexpr int32_t NAVTRAIL_HOME_ID = 400;

// The title bar: one centred title in the largest font.
class menutemplatetoppanel : public cmnctl::panel {
 public:
  explicit menutemplatetoppanel(myscrnman* pMan);
  int32_t GetThickness(uint32_t uSide, uint32_t uLength, bool bProbe) override;

  cmnctl::txtlabel& GetTitle() { return m_title; }

 private:
  myscrnman* m_pMan;
  cmnctl::txtlabel m_title;
};

// The bottom bar: the crumbs, the "Cancel" button in their place and the
// status icons.
class menutemplatebotpanel : public cmnctl::panel {
 public:
  explicit menutemplatebotpanel(myscrnman* pMan);
  ~menutemplatebotpanel() override;
  // A crumb's tap goes up as BACK (its level), the button's as HOME.
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t GetThickness(uint32_t uSide, uint32_t uLength, bool bProbe) override;

  // Crumb n (null past the deepest level reached so far).
  arrowbtn* GetCrumb(uint32_t n) { return n < m_vpCrumbs.Count() ? m_vpCrumbs[n] : nullptr; }
  uint32_t GetCrumbCount() const { return m_vpCrumbs.Count(); }
  cmnctl::menubtn& GetHome() { return m_home; }
  msgcenter& GetStatusIcons() { return m_icons; }

 private:
  friend class navtrail;
  // Crumb 0 placed again; the others follow as its dependants.
  void PlaceCrumbs();

  myscrnman* m_pMan;
  vppArray<arrowbtn> m_vpCrumbs;
  cmnctl::menubtn m_home;
  msgcenter m_icons;
};

class navtrail {
 public:
  navtrail() = default;
  ~navtrail();
  navtrail(const navtrail&) = delete;
  navtrail& operator=(const navtrail&) = delete;

  // Builds the two bars (hidden) on the screen manager and installs them as
  // its overlay panels, at level 0. Bars of an earlier call are removed and
  // deleted first; a null screen manager leaves the trail empty.
  static void Create(navtrail* pTrail, myscrnman* pMan);
  // One level deeper to the page (only the page switch without the bars).
  static void GoTo(uint32_t uPage);
  // Back to an earlier level and its page; nothing when level is not above
  // the current one.
  static void BackTo(uint32_t uLevel);
  static void Back();
  // Title and current crumb.
  static void SetTitleId(uint32_t uPhrase);
  static void SetTitle(const widestr& wsText);
  // Fills "{1}" to "{4}" (index 0 to 3) of the title's phrase.
  static void SetTitleParam(uint32_t uIdx, const widestr& wsText);
  // The way back hidden, and the "Cancel" button hidden / shown in its place.
  static void HideAll();
  static void HideCrumbs();

  uint32_t GetDepth() const { return m_uDepth; }
  menutemplatetoppanel* GetTopPanel() const { return m_pTop; }
  menutemplatebotpanel* GetBottomPanel() const { return m_pBottom; }

 private:
  // Crumbs 0 to n - 1 in the state.
  void SetCrumbs(uint32_t n, int32_t iState);
  arrowbtn* Current();

  myscrnman* m_pMan = nullptr;
  menutemplatetoppanel* m_pTop = nullptr;
  menutemplatebotpanel* m_pBottom = nullptr;
  uint32_t m_uDepth = 0;
};

extern navtrail vNavTrail;
