/*
 * Lists the accounts the logged-in user may change and lets one of them be edited through rows of
 * options. BuildUserList maps selector entries to account indexes, SelectConfigured turns the
 * selection into m_pConfigured, and a relayout then has BuildRow place or hide the rows to suit
 * that account. Taps come back through OnMessage to OnChoice, which tries the change on the
 * account and puts the option back if it is refused. An account that may not log in is cleared
 * when the user selects another one or goes back.
 */
#include "pages/securitypg.h"

#include "base/phrasetable.h"
#include "cmnctl/dlgmsgbox.h"
#include "gfx/bmpfont.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "secure.h"
#include "winman/notifycode.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 215;
constexpr uint32_t PHRASE_NONE = 159;
constexpr uint32_t PHRASE_ACCESS = 202;
constexpr uint32_t PHRASE_CHANGE_PASSCODE = 208;
constexpr uint32_t PHRASE_LOGIN = 209;
constexpr uint32_t PHRASE_NORMAL_GESTURE = 210;
constexpr uint32_t PHRASE_SIMPLE_GESTURE = 211;
constexpr uint32_t PHRASE_CONFIGURE = 212;
constexpr uint32_t PHRASE_ALLOW_SIMPLE = 216;
constexpr uint32_t PHRASE_NEED_PASSCODE = 226;
constexpr uint32_t PHRASE_GESTURE = 227;
constexpr uint32_t PHRASE_DISABLED = 150;
constexpr uint32_t PHRASE_ENABLED = 151;

// Row ids of the table.
enum : uint32_t { ROW_HEADING = 0, ROW_ACCESS = 1, ROW_SELECTOR = 2, ROW_PASSCODE = 3, ROW_GESTURE = 4, ROW_LINE = 5 };

constexpr uint32_t ROW_COUNT = 18;
// Each entry holds a level, a row id and a phrase. Ids from 100 up are permission rows, where id
// 100 + i shows SECURITY_PERMS[i], so 103 shows entry 3; the two headings carry their own phrases
// instead.
const hieritem ROWS[ROW_COUNT] = {
    {0, ROW_ACCESS, PHRASE_NONE},   {0, ROW_LINE, PHRASE_NONE},  {0, ROW_SELECTOR, PHRASE_NONE},
    {1, ROW_HEADING, 213},          {2, 100, PHRASE_NONE},        {2, ROW_GESTURE, PHRASE_NONE},
    {2, ROW_PASSCODE, PHRASE_NONE}, {1, ROW_HEADING, 214},        {2, 101, PHRASE_NONE},
    {2, 102, PHRASE_NONE},          {2, 103, PHRASE_NONE},        {2, 104, PHRASE_NONE},
    {2, 105, PHRASE_NONE},          {2, 106, PHRASE_NONE},        {2, 107, PHRASE_NONE},
    {2, 108, PHRASE_NONE},          {2, 109, PHRASE_NONE},        {2, 110, PHRASE_NONE},
};

constexpr uint32_t MSGBOX_NEED_PASSCODE = 1;
constexpr uint32_t CONFIGURE_FLAGS = 0x1B0;
constexpr int32_t SELECTOR_GAP = 10;
constexpr int32_t LINE_INSET = 20;

// A control that is not shown stands far off the screen.
void MoveAway(control& c) { c.SetPos(0, -500); }

// With swapped axes the logical width is the rect's stored height, so a 50 x 250 rect is 250 wide
// on the portrait page.
int32_t LogicalW(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.h : r.w); }
int32_t LogicalH(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.w : r.h); }

// The rect from a to just before b along the logical x, both corners
// inclusive.
void FillTo(cmnctl::txtlabel& label, uint32_t uOrient, const point& a, const point& b) {
  point end;
  // The corners are inclusive, so the end is moved back by one and the label stops short of the
  // control at b instead of overlapping it by a pixel.
  geom::OffsetPoint(&end, &b, uOrient, -1, 0);
  rect r;
  geom::RectFromPoints(&r, &a, &end);
  label.SetRect(r);
}

void SetUpOption(cmnctl::radio& r) {
  r.SetOptionCount(2);
  r.SetOptionPhrase(0, PHRASE_DISABLED);
  r.SetOptionPhrase(1, PHRASE_ENABLED);
}

secureuser* Me() { return secure::GetCurrentUser(); }

}  // namespace

// The position in this table ties together the row id, the option id and the three control arrays,
// so a change of order or length has to match ROWS and SECURITY_PERM_ROWS. The login entry alone
// needs neither condition: it has to stay reachable while the account may not log in, since it is
// the option that allows it.
const securityperm SECURITY_PERMS[SECURITY_PERM_ROWS] = {
    {203, SECURE_PERM_LOGIN, 0, 0},  {204, SECURE_PERM_PWD, 1, 1},    {205, SECURE_PERM_CFGPWD, 1, 1},
    {206, SECURE_PERM_CFGUSR, 1, 1}, {207, SECURE_PERM_TECH, 1, 1},   {251, SECURE_PERM_PAYMENT, 1, 1},
    {0, SECURE_PERM_LIGHT, 1, 1},    {1, SECURE_PERM_SO, 1, 1},       {2, SECURE_PERM_SIZES, 1, 1},
    {145, SECURE_PERM_TIME, 1, 1},   {5, SECURE_PERM_SS, 1, 1},
};

securitypg::securitypg(myscrnman* pMan)
    : treelayout(pMan, PHRASE_TITLE, ROW_COUNT, ROWS),
      m_keypad(pMan, &GetRoot()),
      m_access(pMan, pMan->GetOrientation(), GetRowHost()),
      m_gestureState(pMan, pMan->GetOrientation(), GetRowHost()),
      m_separator(GetRowHost(), 0xFF000000),
      m_configure(pMan, pMan->GetOrientation(), GetRowHost()),
      m_login(pMan, pMan->GetOrientation(), GetRowHost(), securityid::LOGIN),
      m_selector(pMan, pMan->GetOrientation(), GetRowHost(), securityid::USER),
      m_passcode(pMan, pMan->GetOrientation(), GetRowHost(), securityid::PASSCODE),
      m_gestureLabel(pMan, pMan->GetOrientation(), GetRowHost()),
      m_gesture(pMan, pMan->GetOrientation(), GetRowHost(), securityid::GESTURE),
      m_pConfigured(secure::GetUser(0)),
      m_bAnyConfigurable(0),
      m_bUsersAvailable(0),
      m_uAccessSeen(0),
      m_uUserCount(0),
      m_auUserMap{} {
  const uint32_t uOrient = pMan->GetOrientation();
  m_access.SetPhrase(PHRASE_ACCESS);
  m_gestureState.SetPhrase(PHRASE_GESTURE);
  m_separator.SetColour(0xFF000000, 0);
  m_separator.SetZ(0);
  m_configure.SetFont(vFontLarge);
  m_configure.SetAlign(0, CONFIGURE_FLAGS);
  m_configure.SetPadV(15);
  m_login.SetPhrase(PHRASE_LOGIN);
  m_passcode.SetPhrase(PHRASE_CHANGE_PASSCODE);
  m_gestureLabel.SetFont(vFontSmall);
  m_gestureLabel.SetAlign(0, BMPFONT_DRAW_MIDDLE);
  m_gestureLabel.SetPhrase(PHRASE_ALLOW_SIMPLE);
  SetUpOption(m_gesture);
  for (uint32_t i = 0; i < SECURITY_PERM_ROWS; ++i) {
    // A row gets both a text value and an option because the logged-in user's rights decide at
    // layout time which of the two appears. They are made once here and deleted in the destructor.
    m_apLabels[i] = new cmnctl::txtlabel(pMan, uOrient, GetRowHost());
    m_apLabels[i]->SetFont(vFontSmall);
    m_apLabels[i]->SetAlign(0, BMPFONT_DRAW_MIDDLE);
    m_apLabels[i]->SetPhrase(SECURITY_PERMS[i].uPhrase);
    m_apValues[i] = new cmnctl::txtlabel(pMan, uOrient, GetRowHost());
    m_apValues[i]->SetFont(vFontSmall);
    m_apValues[i]->SetAlign(1, BMPFONT_DRAW_MIDDLE);
    // The id carries the row index, from which OnChoice finds the permission again: id 104 is
    // entry 4.
    m_apOptions[i] = new cmnctl::radio(pMan, uOrient, GetRowHost(), securityid::PERM + static_cast<int32_t>(i));
    SetUpOption(*m_apOptions[i]);
  }
}

securitypg::~securitypg() {
  for (uint32_t i = 0; i < SECURITY_PERM_ROWS; ++i) {
    delete m_apOptions[i];
    delete m_apValues[i];
    delete m_apLabels[i];
  }
}

// An account is listed when it may log in (or its login may be allowed)
// and the logged-in user may change something of it.
void securitypg::BuildUserList() {
  secureuser* pMe = Me();
  // Remembered so that the next SHOWN can tell whether the list still belongs to the user who is
  // logged in.
  m_uAccessSeen = pMe->GetIndex();
  m_uUserCount = 0;
  uint32_t uSelected = 0;
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) {
    const secureuser* pUser = secure::GetUser(u);
    if (!pUser->HasPermission(SECURE_PERM_LOGIN) && !pMe->CanModify(pUser, SECURE_PERM_LOGIN)) continue;
    bool bAny = pMe->CanChangePasscodeOf(pUser);
    for (const securityperm& p : SECURITY_PERMS) bAny = bAny || pMe->CanModify(pUser, p.uPermission);
    if (!bAny) continue;
    // The selection is a position in the list, not an account index. If accounts 0, 2 and 3 are
    // listed and account 2 is logged in, the selection becomes 1. If the logged-in account is not
    // listed, it stays 0.
    if (u == m_uAccessSeen) uSelected = m_uUserCount;
    m_auUserMap[m_uUserCount++] = u;
  }
  // Unused entries are zeroed so that no index of an earlier, longer list is left behind.
  for (uint32_t n = m_uUserCount; n < SECURE_USER_CNT; ++n) m_auUserMap[n] = 0;
  if (m_uUserCount == 0) {
    m_selector.SetOptionCount(1);
    m_selector.SetOptionPhrase(0, PHRASE_NONE);
    m_bUsersAvailable = 0;
  } else {
    m_bUsersAvailable = 1;
    m_selector.SetOptionCount(m_uUserCount);
    for (uint32_t n = 0; n < m_uUserCount; ++n) {
      widestr wsName;
      secure::GetUser(m_auUserMap[n])->GetDisplayName(wsName);
      m_selector.SetOptionText(n, wsName);
    }
  }
  // With an empty list the selection is 0 and the zeroed map makes account 0 the configured one,
  // so m_pConfigured still follows from the map.
  m_selector.Select(uSelected);
  SelectConfigured();
}

// An account without a passcode cannot be left able to log in.
void securitypg::SelectConfigured() {
  // The modulo keeps the index inside the map whatever the selector returns.
  m_pConfigured = secure::GetUser(m_auUserMap[m_selector.GetSelection() % SECURE_USER_CNT]);
  if (!m_pConfigured->HasPasscode()) m_pConfigured->SetPermission(SECURE_PERM_LOGIN, false);
  // This must be settled before the relayout, because BuildRow hides rows by it.
  m_bAnyConfigurable = AnyConfigurable() ? 1 : 0;
  Relayout();
}

bool securitypg::AnyConfigurable() const {
  const secureuser* pMe = secure::GetCurrentUser();
  // The login entry is skipped, so being allowed to change only the login permission does not
  // bring up the other permission rows.
  for (const securityperm& p : SECURITY_PERMS)
    if (p.bNeedsConfigurable && pMe->CanModify(m_pConfigured, p.uPermission)) return true;
  return false;
}

void securitypg::ToChangePasscode() {
  // The current-valve setting carries an account index here, not a valve, and is written before
  // the page change.
  pages::SetCurrentValve(static_cast<int>(m_pConfigured->GetIndex()));
  navtrail::GoTo(pageid::CHGPWD);
}

int securitypg::OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) {
  if (uSource == 0 && iCode == notifycode::SHOWN) {
    m_keypad.Close();
    // For the same user the map and the selection are kept and only the names are read again.
    // Another user, or an empty list, needs a full rebuild, since what may be changed depends on
    // who is logged in.
    if (Me()->GetIndex() == m_uAccessSeen && m_uUserCount) {
      for (uint32_t n = 0; n < m_uUserCount; ++n) {
        widestr wsName;
        secure::GetUser(m_auUserMap[n])->GetDisplayName(wsName);
        m_selector.SetOptionText(n, wsName);
      }
      m_selector.Select(m_selector.GetSelection());
      SelectConfigured();
    } else {
      BuildUserList();
    }
    return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
  }
  if (uSource == 1) {
    switch (iCode) {
      case notifycode::CLICK:
      case notifycode::HOLD:
      case notifycode::RELEASE:
        return OnChoice(iArg1, iArg2);
      case notifycode::LOGIN_OK:
        BuildUserList();
        // The base class sees the message too, but its result is dropped and the login counts as
        // handled.
        return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2), 1;
      case notifycode::MSGBOX_DONE:
        // This answers the box raised in OnChoice after login was allowed for an account without a
        // passcode. An answer of 0 takes the permission away again and lays the rows out anew; any
        // other answer leads to the passcode page with the permission still set.
        if (static_cast<uint32_t>(iArg1) != MSGBOX_NEED_PASSCODE) return 1;
        if (iArg2 == 0) {
          m_pConfigured->SetPermission(SECURE_PERM_LOGIN, false);
          Relayout();
        } else {
          ToChangePasscode();
        }
        return 1;
      case notifycode::BACK:
        // This runs before the base class handles the message, so the account is cleared while
        // m_pConfigured still names it.
        if (!m_pConfigured->HasPermission(SECURE_PERM_LOGIN)) m_pConfigured->Clear();
        return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
      default:
        break;
    }
  }
  return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
}

// Handles a choice by control id and reports it as handled even when the id is unknown. For
// options iChoice is the chosen entry, 0 for disabled and 1 for enabled.
int securitypg::OnChoice(int32_t iId, int iChoice) {
  switch (iId) {
    case securityid::LOGIN:
      m_keypad.Open(secmode::RELOG);
      break;
    case securityid::USER:
      // The selector has already moved on, but m_pConfigured still names the previous account. It
      // has to be cleared here, before SelectConfigured replaces the pointer.
      if (!m_pConfigured->HasPermission(SECURE_PERM_LOGIN)) m_pConfigured->Clear();
      SelectConfigured();
      break;
    case securityid::PASSCODE:
      ToChangePasscode();
      break;
    case securityid::GESTURE:
      // On refusal the option is set back to what the account really holds, so the screen does not
      // show a change that was not made.
      if (!m_pConfigured->SetSimpleEntry(iChoice != 0)) m_gesture.Select(m_pConfigured->IsSimpleEntry() ? 1 : 0);
      break;
    default:
      // With 11 rows the accepted ids run from 100 to 110, which keeps i inside SECURITY_PERMS and
      // m_apOptions.
      if (iId >= securityid::PERM && iId < securityid::PERM + static_cast<int32_t>(SECURITY_PERM_ROWS)) {
        const uint32_t i = static_cast<uint32_t>(iId - securityid::PERM);
        const uint32_t p = SECURITY_PERMS[i].uPermission;
        if (!m_pConfigured->SetPermission(p, iChoice != 0)) {
          m_apOptions[i]->Select(m_pConfigured->HasPermission(p) ? 1 : 0);
        } else if (p == SECURE_PERM_LOGIN) {
          // The login permission decides whether the other rows are shown at all, so a change of
          // it needs a new layout, while other permissions only alter their own option. The
          // permission is already set when the box opens; cancelling takes it back.
          Relayout();
          if (iChoice && !m_pConfigured->HasPasscode())
            dlgmsgbox::Show(&GetRoot(), MSGBOX_NEED_PASSCODE, msgboxstyle::CANCEL_CONTINUE,
                            vPhraseTable.GetText(PHRASE_NEED_PASSCODE));
        }
      }
      break;
  }
  return 1;
}

// Places one row at x, y and returns its height along the logical y, or -1 when nothing was placed
// for that id.
int32_t securitypg::BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) {
  const point start = {x, y};
  const secureuser* pMe = Me();
  switch (uRow) {
    case ROW_ACCESS:
      return RowAccess(uOrient, x, y, iWidth);
    case ROW_LINE: {
      point at;
      geom::OffsetPoint(&at, &start, uOrient, LINE_INSET, 0);
      geom::SetRectAt(uOrient, &m_separator, &at, iWidth - 2 * LINE_INSET, 2, anchor::TOPLEFT);
      return 2;
    }
    case ROW_SELECTOR:
      return RowSelector(uOrient, x, y, iWidth);
    case ROW_PASSCODE:
      if (!pMe->CanChangePasscodeOf(m_pConfigured)) {
        MoveAway(m_passcode);
        return -1;
      }
      // The button is five cells wide and one cell high, with the cell size taken from the screen
      // manager.
      geom::SetRectAt(uOrient, &m_passcode, &start, 5 * static_cast<int32_t>(m_pMan->GetCellX(uOrient)),
                      static_cast<int32_t>(m_pMan->GetCellY(uOrient)), anchor::TOPLEFT);
      return LogicalH(uOrient, m_passcode.GetRect());
    case ROW_GESTURE:
      return RowOption(uOrient, m_gestureLabel, m_gesture, nullptr,
                       m_pConfigured->HasPermission(SECURE_PERM_LOGIN) && pMe->CanModify(m_pConfigured, SECURE_PERM_ENTRY),
                       m_pConfigured->IsSimpleEntry(), x, y, iWidth);
    default:
      break;
  }
  // Past this point only permission rows remain; the check guards the array index taken from the
  // id.
  if (uRow < 100 || uRow >= 100 + SECURITY_PERM_ROWS) return -1;
  const uint32_t i = uRow - 100;
  const securityperm& p = SECURITY_PERMS[i];
  const bool bMod = pMe->CanModify(m_pConfigured, p.uPermission);
  // A row is hidden if it needs login and the account has none, if nothing in its group may be
  // changed, or if it is the payment permission, which is never shown. The login row also hides
  // when it may not be changed, while the other rows then fall back to their text value as long as
  // some row of the group is changeable.
  const bool bHidden = (p.bNeedsLogin && !m_pConfigured->HasPermission(SECURE_PERM_LOGIN)) ||
                       (!m_bAnyConfigurable && p.bNeedsConfigurable) || p.uPermission == SECURE_PERM_PAYMENT ||
                       (!bMod && !p.bNeedsConfigurable);
  if (bHidden) {
    // A layout can hide a row that the last one showed, so all three controls are put out of
    // sight, not just the one in use.
    m_apLabels[i]->SetVisible(false);
    m_apValues[i]->SetVisible(false);
    MoveAway(*m_apOptions[i]);
    return -1;
  }
  return RowOption(uOrient, *m_apLabels[i], *m_apOptions[i], m_apValues[i], bMod,
                   m_pConfigured->HasPermission(p.uPermission), x, y, iWidth);
}

// Who is logged in and how, with the login button at the row's end.
int32_t securitypg::RowAccess(uint32_t uOrient, int32_t x, int32_t y, int32_t iWidth) {
  const point start = {x, y};
  widestr wsName;
  Me()->GetDisplayName(wsName);
  m_access.SetParamText(0, wsName);
  m_gestureState.SetParamPhrase(0, secure::GetEntryMode() ? PHRASE_SIMPLE_GESTURE : PHRASE_NORMAL_GESTURE);
  point end;
  // The last pixel of the row is at width - 1: from x 10 with a width of 100 the end is 109.
  geom::OffsetPoint(&end, &start, uOrient, iWidth - 1, 0);
  // The button is placed first because both labels are cut to end just before it.
  geom::PlaceAt(uOrient, &m_login, &end, anchor::TOPRIGHT);
  point q;
  geom::AnchorPoint(&q, uOrient, &m_login.GetRect(), anchor::LEFT);
  FillTo(m_access, uOrient, start, q);
  point a, b;
  geom::AnchorPoint(&a, uOrient, &m_access.GetRect(), anchor::BOTTOMLEFT);
  // The second label starts one pixel under the first and runs down to the button's bottom edge,
  // so the two lines together are as high as the button.
  geom::OffsetPoint(&a, &a, uOrient, 0, 1);
  geom::AnchorPoint(&b, uOrient, &m_login.GetRect(), anchor::BOTTOMLEFT);
  FillTo(m_gestureState, uOrient, a, b);
  return LogicalH(uOrient, m_login.GetRect());
}

// "Configure access:" and the account selector just after its text.
int32_t securitypg::RowSelector(uint32_t uOrient, int32_t x, int32_t y, int32_t iWidth) {
  const point start = {x, y};
  if (!m_bUsersAvailable) {
    m_configure.SetVisible(false);
    MoveAway(m_selector);
    return -1;
  }
  m_configure.SetVisible(true);
  m_configure.SetPhrase(PHRASE_CONFIGURE);
  const int32_t h = LogicalH(uOrient, m_selector.GetRect());
  geom::SetRectAt(uOrient, &m_configure, &start, iWidth, h, anchor::TOPLEFT);
  // Nothing is drawn, as no target is given; the call serves to measure the text. Flags and font
  // must match those of m_configure or the selector would miss the end of the text: a text 180
  // wide puts it 190 from the start.
  const rect m = bmpfont::DrawText(nullptr, 0, 0, CONFIGURE_FLAGS, m_configure.GetText().c_str(), vFontLarge);
  point at;
  geom::OffsetPoint(&at, &start, uOrient, static_cast<int32_t>(m.w) + SELECTOR_GAP, 0);
  geom::PlaceAt(uOrient, &m_selector, &at, anchor::TOPLEFT);
  return h;
}

// A label, then an option (when it may be changed) or its value as text,
// at the row's end.
int32_t securitypg::RowOption(uint32_t uOrient, cmnctl::txtlabel& label, cmnctl::radio& option,
                              cmnctl::txtlabel* pValue, bool bChangeable, bool bOn, int32_t x, int32_t y,
                              int32_t iWidth) {
  const point start = {x, y};
  // Without a text value there is nothing to show for a setting that may not be changed, so the
  // whole row goes. The gesture row is used this way.
  if (!bChangeable && !pValue) {
    label.SetVisible(false);
    MoveAway(option);
    return -1;
  }
  point end;
  geom::OffsetPoint(&end, &start, uOrient, iWidth - 1, 0);
  label.SetVisible(true);
  point q;
  if (bChangeable) {
    if (pValue) pValue->SetVisible(false);
    option.Select(bOn ? 1 : 0);
    geom::PlaceAt(uOrient, &option, &end, anchor::TOPRIGHT);
    geom::AnchorPoint(&q, uOrient, &option.GetRect(), anchor::BOTTOMLEFT);
  } else {
    rect rPlace;
    // The text takes the size and place of the option it stands in for, so the row keeps its
    // height and the label its width in either case.
    geom::RectAtPoint(&rPlace, uOrient, &end, anchor::TOPRIGHT, LogicalW(uOrient, option.GetRect()),
                      LogicalH(uOrient, option.GetRect()));
    MoveAway(option);
    pValue->SetVisible(true);
    pValue->SetPhrase(bOn ? PHRASE_ENABLED : PHRASE_DISABLED);
    pValue->SetRect(rPlace);
    geom::AnchorPoint(&q, uOrient, &rPlace, anchor::BOTTOMLEFT);
  }
  // q is the bottom left corner of the option or text, so the label ends just before it and gets
  // the same height. An option 50 high at y 100 ends at 149, and the label spans 100 to 149.
  FillTo(label, uOrient, start, q);
  return LogicalH(uOrient, label.GetRect());
}
