/*
 * Keeps the current depth of the trail and the two bars that display it. Each level's page id
 * lives in the user data of its crumb, so BackTo needs no separate history. GoTo reveals the
 * crumbs above the new level but leaves the new level's own crumb hidden; the page's title call
 * then fills both the top bar and that crumb, which therefore has its text when a deeper GoTo
 * reveals it. Until Create has built the bars, GoTo merely shows the page and the title, hide and
 * back calls do nothing.
 */
#include "pages/navtrail.h"

#include "gfx/bmpfont.h"
#include "pages.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"

navtrail vNavTrail;

namespace {

constexpr int32_t BAR_THICKNESS = 70;
constexpr int32_t TITLE_PAD_V = 20;
// Where crumb 0 (and the "Cancel" button in its place) sits in the bottom
// bar; the status icons sit 80 pixels in from the bar's far end.
constexpr int32_t CRUMB_X = 11;
constexpr int32_t CRUMB_Y = 81;
constexpr int32_t ICONS_IN = 80;
constexpr uint32_t ICONS_PER_ROW = 2;
constexpr uint32_t PHRASE_CANCEL = 222;

// The orientation a bar lays itself out in on that side: the screen
// manager's, turned for the left and right sides.
uint32_t BarOrientation(const myscrnman* pMan, uint32_t uSide) {
  // The turn is applied on top of the manager's own orientation, and top and bottom bars keep that
  // unchanged. A null manager counts as orientation 0.
  uint32_t uOrient = pMan ? pMan->GetOrientation() : 0;
  if (uSide == side::LEFT) uOrient ^= orient::SWAP;
  if (uSide == side::RIGHT) uOrient ^= (uOrient & orient::SWAP) ? 6u : 5u;
  return uOrient;
}

}  // namespace

menutemplatetoppanel::menutemplatetoppanel(myscrnman* pMan)
    : cmnctl::panel(false), m_pMan(pMan), m_title(pMan, pMan->GetOrientation(), this) {
  m_title.SetFont(vFontHuge);
  m_title.SetWrap(false);
  m_title.SetPadV(TITLE_PAD_V);
  m_title.SetAlign(1, BMPFONT_DRAW_CAPTOP);
  SetVisible(false);
}

// A probe only asks for the thickness and must leave the layout alone; the real call also
// stretches the title over the bar's full length.
int32_t menutemplatetoppanel::GetThickness(uint32_t uSide, uint32_t uLength, bool bProbe) {
  if (bProbe) return BAR_THICKNESS;
  const uint32_t uOrient = BarOrientation(m_pMan, uSide);
  rect r;
  geom::SizeRect(&r, uOrient, static_cast<int>(uLength), BAR_THICKNESS);
  m_title.SetOrientation(uOrient);
  m_title.SetRect(r);
  return BAR_THICKNESS;
}

menutemplatebotpanel::menutemplatebotpanel(myscrnman* pMan)
    : cmnctl::panel(false),
      m_pMan(pMan),
      m_home(pMan, pMan->GetOrientation(), this, NAVTRAIL_HOME_ID),
      m_icons(this, anchor::BOTTOM, 1, ICONS_PER_ROW) {
  // Crumb 0 exists as long as the bar does: PlaceCrumbs and Current index it without a check, and
  // its user data makes BackTo(0) show the menu.
  arrowbtn* pFirst = new arrowbtn(this, 0);
  pFirst->SetState(arrowbtn::HIDDEN);
  pFirst->SetUserData(pageid::MENU);
  m_vpCrumbs.Append(pFirst);
  m_home.SetPhrase(PHRASE_CANCEL);
  m_home.SetVisible(false);
  m_icons.SetZ(2);
  SetVisible(false);
}

// The crumbs are deleted by their array after this body, the status icons
// and the button as members; each leaves the bar as it goes.
menutemplatebotpanel::~menutemplatebotpanel() {}

// A crumb's id is its level, so it is passed on unchanged as the argument of BACK.
int menutemplatebotpanel::OnNotify(control*, int iCode, int iArg1, int) {
  if (iCode != static_cast<int>(notifycode::CLICK)) return 0;
  if (iArg1 == NAVTRAIL_HOME_ID)
    control::Notify(this, notifydir::UP, this, notifycode::HOME, 0, 0);
  else
    control::Notify(this, notifydir::UP, this, notifycode::BACK, iArg1, 0);
  return 1;
}

void menutemplatebotpanel::PlaceCrumbs() {
  m_vpCrumbs[0]->SetPos(CRUMB_X, CRUMB_Y);
  m_home.SetPos(CRUMB_X, CRUMB_Y);
}

int32_t menutemplatebotpanel::GetThickness(uint32_t uSide, uint32_t uLength, bool bProbe) {
  if (bProbe) return BAR_THICKNESS;
  const uint32_t uOrient = BarOrientation(m_pMan, uSide);
  PlaceCrumbs();
  rect rBar;
  geom::SizeRect(&rBar, uOrient, static_cast<int>(uLength), BAR_THICKNESS);
  point p;
  geom::AnchorPoint(&p, uOrient, &rBar, anchor::RIGHT);
  // The offset is taken in the bar's orientation, so it points inwards from the far end on
  // whichever side the bar lies.
  geom::OffsetPoint(&p, &p, uOrient, -ICONS_IN, 0);
  m_icons.SetPos(p.x, p.y);
  return BAR_THICKNESS;
}

navtrail::~navtrail() {
  delete m_pTop;
  delete m_pBottom;
}

void navtrail::Create(navtrail* pTrail, myscrnman* pMan) {
  // The manager must let go of the old bars before they are deleted.
  if (pTrail->m_pMan) pTrail->m_pMan->ClearOverlayPanels();
  delete pTrail->m_pTop;
  delete pTrail->m_pBottom;
  pTrail->m_pTop = nullptr;
  pTrail->m_pBottom = nullptr;
  pTrail->m_pMan = pMan;
  pTrail->m_uDepth = 0;
  if (pMan == nullptr) return;
  pTrail->m_pTop = new menutemplatetoppanel(pMan);
  pTrail->m_pBottom = new menutemplatebotpanel(pMan);
  pMan->SetOverlayPanels(pTrail->m_pTop, pTrail->m_pBottom);
}

void navtrail::GoTo(uint32_t uPage) {
  navtrail& t = vNavTrail;
  menutemplatebotpanel* pBar = t.m_pBottom;
  if (pBar == nullptr) {
    pages::ShowPage(uPage);
    return;
  }
  // Must run before the depth goes up. From depth 1 it shows crumbs 0 and 1, and crumb 2 of the
  // new page stays hidden.
  t.SetCrumbs(t.m_uDepth + 1, arrowbtn::NORMAL);
  ++t.m_uDepth;
  // Crumbs are kept when going back, so one is made only on first reaching a depth. Its index then
  // equals that depth, and it is chained to the crumb before it for placement.
  if (pBar->GetCrumb(t.m_uDepth) == nullptr) {
    arrowbtn* pCrumb = new arrowbtn(pBar, static_cast<int32_t>(t.m_uDepth));
    pBar->m_vpCrumbs.Append(pCrumb);
    pBar->m_vpCrumbs[t.m_uDepth - 1]->SetDependant(pCrumb);
    pBar->PlaceCrumbs();
    pCrumb->SetState(arrowbtn::HIDDEN);
  }
  pBar->m_home.SetVisible(false);
  // Stored before the switch, so that a later BackTo can find this page.
  t.Current()->SetUserData(uPage);
  t.m_pMan->SwitchEdit(nullptr);
  t.m_pMan->SetBaseKeypadFlags(0);
  pages::ShowPage(uPage);
}

void navtrail::BackTo(uint32_t uLevel) {
  navtrail& t = vNavTrail;
  menutemplatebotpanel* pBar = t.m_pBottom;
  // The current level and deeper ones are ignored.
  if (t.m_uDepth <= uLevel || pBar == nullptr) return;
  t.m_pMan->SwitchEdit(nullptr);
  // From depth 3 to level 1 this hides crumbs 2 and 1; crumb 3 was the current one and already
  // hidden.
  while (t.m_uDepth > uLevel) {
    --t.m_uDepth;
    pBar->m_vpCrumbs[t.m_uDepth]->SetState(arrowbtn::HIDDEN);
  }
  // Brings back the remaining crumbs in case HideAll or HideCrumbs had hidden them.
  t.SetCrumbs(t.m_uDepth, arrowbtn::NORMAL);
  pBar->m_home.SetVisible(false);
  pages::ShowPage(t.Current()->GetUserData());
}

void navtrail::Back() {
  // The test keeps the unsigned depth from wrapping at level 0.
  if (vNavTrail.m_uDepth > 0) BackTo(vNavTrail.m_uDepth - 1);
}

void navtrail::SetTitleId(uint32_t uPhrase) {
  navtrail& t = vNavTrail;
  if (t.m_pTop == nullptr || t.m_pBottom == nullptr) return;
  t.m_pTop->GetTitle().SetPhrase(uPhrase);
  t.Current()->SetPhrase(uPhrase);
}

void navtrail::SetTitle(const widestr& wsText) {
  navtrail& t = vNavTrail;
  if (t.m_pTop == nullptr || t.m_pBottom == nullptr) return;
  t.m_pTop->GetTitle().SetText(wsText);
  t.Current()->SetText(wsText);
}

void navtrail::SetTitleParam(uint32_t uIdx, const widestr& wsText) {
  navtrail& t = vNavTrail;
  if (t.m_pTop == nullptr || t.m_pBottom == nullptr) return;
  t.m_pTop->GetTitle().SetParamText(uIdx, wsText);
  t.Current()->SetParamText(uIdx, wsText);
}

// The depth is left as it is, so the next GoTo or BackTo shows the crumbs again.
void navtrail::HideAll() {
  navtrail& t = vNavTrail;
  if (t.m_pBottom == nullptr) return;
  t.SetCrumbs(t.m_uDepth, arrowbtn::HIDDEN);
  t.m_pBottom->m_home.SetVisible(false);
}

void navtrail::HideCrumbs() {
  navtrail& t = vNavTrail;
  if (t.m_pBottom == nullptr) return;
  t.SetCrumbs(t.m_uDepth, arrowbtn::HIDDEN);
  t.m_pBottom->m_home.SetVisible(true);
}

// Needs the bottom bar and at least n crumbs; callers check the bar first.
void navtrail::SetCrumbs(uint32_t n, int32_t iState) {
  for (uint32_t u = 0; u < n; ++u) m_pBottom->m_vpCrumbs[u]->SetState(iState);
}

arrowbtn* navtrail::Current() { return m_pBottom->m_vpCrumbs[m_uDepth]; }
