/*
 * Collects up to four characters from on-screen keys and turns them into a login, lock, unlock or
 * relogin, or into a timed failure. Open sets the mode bits, lays out the panel and shows it;
 * clicks then reach OnNotify, which fills m_awEntry, and Enter hands that to Submit. An override
 * code is parked in m_awSaved while a second round asks for the answer to a challenge. Fail leaves
 * the layer on screen, so Tick must keep running to close it. Layout has to come before
 * UpdateDots, which centres the dots in the boxes Layout placed.
 */
#include "controls/security.h"

#include <string.h>

#include "base/os.h"
#include "base/widestr.h"
#include "cmnctl/screenman.h"
#include "datalog.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxrect.h"
#include "images.h"
#include "pages.h"
#include "secure.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

// One key's place in a grid of four rows and four columns; iRows and iCols say how many cells it
// spans.
struct keydef {
  const wchar_t* pszText;  // or null for the phrase
  uint32_t uPhrase;
  int32_t iRow;  // counted from the bottom
  int32_t iCol;
  int32_t iRows;
  int32_t iCols;
  uint8_t bHuge;
  uint8_t bTurned;
};

// The index is also the id each button is built with and the value OnNotify tests: 0 to 9 are the
// digits and 10 is the point, so entries can't be reordered on their own.
const keydef KEYS[security::KEY_COUNT] = {
    {L"0", 0, 0, 0, 1, 2, 1, 0}, {L"1", 0, 1, 0, 1, 1, 1, 0}, {L"2", 0, 1, 1, 1, 1, 1, 0},
    {L"3", 0, 1, 2, 1, 1, 1, 0}, {L"4", 0, 2, 0, 1, 1, 1, 0}, {L"5", 0, 2, 1, 1, 1, 1, 0},
    {L"6", 0, 2, 2, 1, 1, 1, 0}, {L"7", 0, 3, 0, 1, 1, 1, 0}, {L"8", 0, 3, 1, 1, 1, 1, 0},
    {L"9", 0, 3, 2, 1, 1, 1, 0}, {L".", 0, 0, 2, 1, 1, 1, 0}, {nullptr, 30, 2, 3, 2, 1, 0, 1},
    {nullptr, 29, 0, 3, 2, 1, 0, 1},
};
// Indices into KEYS; they must follow any change of that table.
constexpr int32_t KEY_CLEAR = 11;
constexpr int32_t KEY_ENTER = 12;
constexpr int32_t DOT_IMAGE = 13;

// The looks: normal, failed.
const uint32_t BOX_COLOUR[2] = {0xF85D5D5D, 0xF85D2E2E};
const uint32_t DOT_TINT[2] = {0xFFFFFFFF, 0xFFFF7F7F};
const uint32_t PANEL_FILL[2] = {0xC0848484, 0xC0844242};

// The words of the mode bits in the data-logger event, in their order.
struct modeword {
  uint32_t uBit;
  const wchar_t* pszWord;
};
// Each word ends in a blank so that they can simply be joined: modes 0x09 give "NORM WAKE ".
const modeword MODE_WORDS[] = {
    {secmode::OVERRIDE, L"OVERRIDE "}, {secmode::NORM, L"NORM "}, {secmode::SIMPLE, L"SIMPLE "},
    {secmode::SLEEP, L"SLEEP "},       {secmode::WAKE, L"WAKE "}, {secmode::RELOG, L"RELOG "},
};

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
// Both round up, for n >= 0, so that a shortage shared between two or four parts is fully covered:
// 5 gives 3 for halves and 2 for quarters.
int32_t CeilHalf(int32_t n) { return (n + 1) / 2; }
int32_t CeilQuarter(int32_t n) { return (n + 3) / 4; }
float Clamp(float f, float lo, float hi) { return f < lo ? lo : f > hi ? hi : f; }

}  // namespace

security::security(cmnctl::screenman* pMan, control* pParent)
    : controlstack(pParent, false,
                   rect{0, 0, pMan->GetDesc().m_uWidth, pMan->GetDesc().m_uHeight}),
      m_pScreenMan(pMan),
      m_apKeys{},
      m_apDigitBoxes{},
      m_apDigitDots{},
      m_Title(pMan, pMan->GetOrientation(), this),
      m_Background(this),
      m_rcPanel{0, 0, 0, 0},
      m_awEntry{},
      m_awSaved{},
      m_uMode(0),
      m_layout{1, 1, 1, 1, 1, 1, 1, 1, 1},
      m_bFailed(0),
      m_uFailTime(0) {
  const uint32_t uOrient = pMan->GetOrientation();
  m_Title.SetBackColour(0xF8ABABAB);
  m_Title.SetTextColour(0xFF000000);
  m_Title.SetFont(vFontHuge);
  m_Title.SetAlign(1, BMPFONT_DRAW_MIDDLE);
  m_Title.SetVisible(false);
  m_Background.SetZ(-1);
  // The two phrase keys are two rows tall and one column wide, so their text is turned by flipping
  // the SWAP bit of the screen's orientation.
  for (uint32_t i = 0; i < KEY_COUNT; ++i) {
    const keydef& k = KEYS[i];
    cmnctl::menubtn* p = new cmnctl::menubtn(pMan, k.bTurned ? uOrient ^ orient::SWAP : uOrient, this,
                                             static_cast<int32_t>(i));
    if (k.pszText)
      p->SetText(widestr(k.pszText));
    else
      p->SetPhrase(k.uPhrase);
    p->SetFont(k.bHuge ? vFontHuge : vFontMedium);
    p->SetAlpha(240);
    m_apKeys[i] = p;
  }
  // The dots start hidden and without a position; UpdateDots places them once the boxes have their
  // rectangles.
  for (uint32_t j = 0; j < ENTRY_MAX; ++j) {
    m_apDigitBoxes[j] = new cmnctl::txtlabel(pMan, uOrient, this);
    m_apDigitDots[j] = new token(this);
    m_apDigitDots[j]->SetLayer0(IMGCAT_MENU, DOT_IMAGE);
    m_apDigitDots[j]->SetVisible(false);
  }
  m_iZ = 1000;
  // Touches every box and dot, so it can only run after the loop that creates them.
  SetLook(false);
  m_bVisible = 0;
}

security::~security() {
  Forget();
  for (token*& p : m_apDigitDots) {
    delete p;
    p = nullptr;
  }
  for (cmnctl::txtlabel*& p : m_apDigitBoxes) {
    delete p;
    p = nullptr;
  }
  for (cmnctl::menubtn*& p : m_apKeys) {
    delete p;
    p = nullptr;
  }
}

// Overwritten rather than cut short, so that no digit stays in memory.
void security::ForgetEntry() {
  // Volatile keeps the compiler from dropping writes whose result is not read again. The loop
  // includes the terminator's slot, and the entry is an empty string afterwards.
  volatile wchar_t* pE = m_awEntry;
  for (uint32_t i = 0; i <= ENTRY_MAX; ++i) pE[i] = 0;
}

void security::Forget() {
  // Nothing of an entry outlives the keypad's use.
  ForgetEntry();
  volatile wchar_t* pS = m_awSaved;
  for (uint32_t i = 0; i <= ENTRY_MAX; ++i) pS[i] = 0;
}

// Shared by all the ways of closing. It leaves m_uMode alone, so callers that end the session
// clear the mode themselves.
void security::Hide() {
  SetVisible(false);
  Forget();
}

void security::SetLook(bool bFailed) {
  const int i = bFailed ? 1 : 0;
  for (uint32_t j = 0; j < ENTRY_MAX; ++j) {
    m_apDigitBoxes[j]->SetBackColour(BOX_COLOUR[i]);
    m_apDigitDots[j]->SetTint0(DOT_TINT[i]);
  }
  m_Background.SetColour(PANEL_FILL[i], GFXOVER);
}

// Used for the first round by the owner and again by Submit for the override round, with the
// OVERRIDE bit added to the original modes.
void security::Open(uint32_t uModes) {
  m_uMode = uModes;
  // With no modes the keypad is neither shown nor hidden.
  if (!uModes) return;
  widestr wsDetails;
  for (const modeword& w : MODE_WORDS)
    if (uModes & w.uBit) wsDetails += w.pszWord;
  datalog::LogEvent(widestr(L"security"), widestr(L"keypad"), wsDetails);
  // Also drops a failure that is still being displayed, so Tick won't close the newly opened
  // keypad.
  m_bFailed = 0;
  for (cmnctl::menubtn* p : m_apKeys) p->SetState(BTN_NORMAL);
  SetLook(false);
  if (uModes & secmode::OVERRIDE) {
    widestr wsChallenge;
    secure::MakeChallenge(wsChallenge);
    m_Title.SetText(wsChallenge);
  }
  Layout((uModes & secmode::OVERRIDE) != 0);
  SetVisible(true);
  // Only the typed characters go; m_awSaved must survive here because Submit fills it just before
  // it reopens the keypad.
  ForgetEntry();
  UpdateDots();
}

void security::Close() {
  Hide();
  m_uMode = 0;
}

// Works in the reader's directions: with SWAP set, width and height trade places for the screen,
// the scales, the cell and the dot. Room for the title is always counted, so the keys keep their
// size when the override round adds it.
void security::ComputeSizes(bool) {
  const scrndesc& d = m_pScreenMan->GetDesc();
  const bool bSwap = (m_pScreenMan->GetOrientation() & orient::SWAP) != 0;
  const int32_t Hs = static_cast<int32_t>(bSwap ? d.m_uWidth : d.m_uHeight);
  const int32_t Ws = static_cast<int32_t>(bSwap ? d.m_uHeight : d.m_uWidth);
  const int32_t sh = static_cast<int32_t>(bSwap ? d.m_auScale[1] : d.m_auScale[0]);
  const int32_t sv = static_cast<int32_t>(bSwap ? d.m_auScale[0] : d.m_auScale[1]);
  const int32_t ch = static_cast<int32_t>(bSwap ? d.m_uCellW : d.m_uCellH);
  const int32_t cw = static_cast<int32_t>(bSwap ? d.m_uCellH : d.m_uCellW);
  const int32_t g = static_cast<int32_t>(d.m_uGap);
  const gfxdc& dot = images::GetImage(IMGCAT_MENU, DOT_IMAGE);
  const int32_t dotW = static_cast<int32_t>(bSwap ? dot.GetHeight() : dot.GetWidth()) + 2 * g;
  const int32_t dotH = static_cast<int32_t>(bSwap ? dot.GetWidth() : dot.GetHeight()) + 2 * g;
  // The smallest size for anything holding text: half the huge font's cap height, rounded up, plus
  // two gaps.
  const int32_t mt = 2 * g + (static_cast<int32_t>(vFontHuge->m_uCapHeight) + 1) / 2;

  int32_t keyH, keyW, dH, G, T, mv, mh;
  // The sizes are planned in units of 1/24 of the scale: key and digit row 21, row gap 2, title
  // 14, margin 6. The height needs 4*21 + 21 + 2*2 + 14 + 2*6 = 135 units, the width 4*21 + 2*6 =
  // 96, which is 4*24. A and B are thus the pixels that 24 units may take in each direction.
  const int32_t A = (Hs - 3 * g) * 24 / 135;
  const int32_t B = (Ws - 3 * g) / 4;
  const int32_t svs = sv > 0 ? sv : 1, shs = sh > 0 ? sh : 1;

  // Removes a height shortage in steps, going on only while dd, the room left, is negative. Each
  // step stops at its part's minimum, and dd grows by what all copies of that part gave up. Short
  // by 5, step (a) takes 3 from each of the two row gaps if they have it, leaving dd at 1.
  auto VerticalFit = [&]() {
    int32_t dd = Hs - 3 * g - 4 * keyH - dH - 2 * G - T - 2 * mv;
    if (dd >= 0) return;
    int32_t s = Min(CeilHalf(-dd), G - g);  // (a) the row gap
    G -= s;
    dd += 2 * s;
    if (dd >= 0) return;
    s = Min(-dd, T - mt);  // (b) the title
    T -= s;
    dd += s;
    if (dd >= 0) return;
    s = Min(-dd, (dH - dotH) / 2);  // (c) the digit row, half way
    dH -= s;
    dd += s;
    if (dd >= 0) return;
    s = Min(CeilHalf(-dd), mv - g);  // (d) the margins
    mv -= s;
    dd += 2 * s;
    if (dd >= 0) return;
    // Shares the shortage in ninths, one for the digit row and about two for each of the four
    // keys. At dd = -90 with no minimum in the way, the row gives 10, the keys 17 each, and the
    // remaining 12 go to step (f).
    s = Min(-dd / 9, dH - dotH);  // (e) digit row and keys together
    dH -= s;
    dd += s;
    s = Min(-2 * dd / 9, keyH - Max(mt, ch));
    if (s > 0) {
      keyH -= s;
      dd += 4 * s;
    }
    if (dd >= 0) return;
    s = Min(-dd, dH - dotH);  // (f) the rest of the digit row
    dH -= s;
    dd += s;
    if (dd >= 0) return;
    s = Min(CeilQuarter(-dd), keyH - mt);  // (g) the keys down to the text
    if (s > 0) keyH -= s;
  };
  // The same scheme for the width, with four keys and two margins; step (a) takes at most a third
  // of what the keys can spare, so the margins shrink before the keys reach their minimum.
  auto HorizontalFit = [&]() {
    int32_t dd = Ws - 3 * g - 4 * keyW - 2 * mh;
    if (dd >= 0) return;
    int32_t s = Min(-dd / 4, (keyW - Max(Max(mt, dotW), cw)) / 3);  // (a)
    if (s > 0) {
      keyW -= s;
      dd += 4 * s;
    }
    if (dd >= 0) return;
    s = Min(CeilHalf(-dd), mh - g);  // (b)
    mh -= s;
    dd += 2 * s;
    if (dd >= 0) return;
    s = Min(CeilQuarter(-dd), keyW - Max(mt, dotW));  // (c)
    if (s > 0) keyW -= s;
  };

  // The direction with less room per unit of scale is sized first and the other follows from it by
  // the ratio of the scales. The factor 1024 keeps fractions in the integer division, and 64 bits
  // keep the product from overflowing.
  if (static_cast<int64_t>(A) * 1024 / svs < static_cast<int64_t>(B) * 1024 / shs) {
    // The size stays between half and the full scale. For a height of 768, a gap of 2 and scales
    // of 96, A is 135, f is capped at 1 and u is 4, so keys start at 84 pixels and the title at
    // 56, unless a minimum is larger.
    const float f = Clamp(static_cast<float>(A) / static_cast<float>(svs), 0.5f, 1.0f);
    const float u = static_cast<float>(svs) * f / 24.0f;
    const int32_t u21 = static_cast<int32_t>(21.0f * u), u2 = static_cast<int32_t>(2.0f * u);
    const int32_t u14 = static_cast<int32_t>(14.0f * u), u6 = static_cast<int32_t>(6.0f * u);
    keyH = Max(Max(u21, ch), mt);
    dH = Max(u21, dotH);
    G = Max(u2, g);
    T = Max(u14, mt);
    mv = Max(u6, g);
    VerticalFit();
    keyW = Max(Max(keyH * shs / svs, cw), Max(dotW, mt));
    mh = Max(mv * shs / svs, g);
    HorizontalFit();
  } else {
    const float f = Clamp(static_cast<float>(B) / static_cast<float>(shs), 0.5f, 1.0f);
    const float u = static_cast<float>(shs) * f / 24.0f;
    const int32_t u21 = static_cast<int32_t>(21.0f * u), u6 = static_cast<int32_t>(6.0f * u);
    keyW = Max(Max(u21, cw), Max(dotW, mt));
    mh = Max(u6, g);
    HorizontalFit();
    keyH = Max(Max(keyW * svs / shs, ch), mt);
    dH = Max(keyW * svs / shs, dotH);
    // The divisors repeat the unit plan: a row gap is a third of a margin (2 of 6), and the title
    // is 14/21 of a key.
    G = Max(mh * svs / (3 * shs), g);
    T = Max(14 * keyW * svs / (21 * shs), mt);
    mv = Max(mh * svs / shs, g);
    VerticalFit();
  }
  m_layout.iKeyW = keyW;
  m_layout.iKeyH = keyH;
  m_layout.iDigitH = dH;
  m_layout.iRowGap = G;
  m_layout.iTitleH = T;
  m_layout.iMarginV = mv;
  m_layout.iMarginH = mh;
}

void security::Layout(bool bTitle) {
  ComputeSizes(bTitle);
  // A reference, not a copy, so the panel sizes stored below through m_layout can be read through
  // L.
  const seclayout& L = m_layout;
  const uint32_t uOrient = m_pScreenMan->GetOrientation();
  const int32_t g = static_cast<int32_t>(m_pScreenMan->GetDesc().m_uGap);
  m_layout.iPanelW = 4 * L.iKeyW + 3 * g + 2 * L.iMarginH;
  m_layout.iPanelH = 4 * L.iKeyH + 3 * g + L.iDigitH + L.iRowGap + 2 * L.iMarginV + (bTitle ? L.iRowGap + L.iTitleH : 0);
  const rect rScreen = {0, 0, m_rc.w, m_rc.h};
  geom::RectInRect(&m_rcPanel, uOrient, &rScreen, anchor::CENTRE, L.iPanelW, L.iPanelH);
  point o;
  // Keys and boxes are placed from the panel's bottom-left corner inside the margins, hence the
  // negative vertical offsets.
  geom::AnchorPoint(&o, uOrient, &m_rcPanel, anchor::BOTTOMLEFT);
  geom::OffsetPoint(&o, &o, uOrient, L.iMarginH, -L.iMarginV);
  // Starts as the whole panel and loses each key, box and the title, so the translucent background
  // isn't painted beneath them.
  rectrgn rgn;
  rgn.AddRect(m_rcPanel);
  for (uint32_t i = 0; i < KEY_COUNT; ++i) {
    const keydef& k = KEYS[i];
    point q;
    geom::OffsetPoint(&q, &o, uOrient, k.iCol * (L.iKeyW + g), -k.iRow * (L.iKeyH + g));
    rect r;
    // A wide or tall key also covers the gaps it spans: with 84-pixel keys and a gap of 2, the "0"
    // key is 84 + 86 = 170 wide.
    geom::RectAtPoint(&r, uOrient, &q, anchor::BOTTOMLEFT, L.iKeyW + (L.iKeyW + g) * (k.iCols - 1),
                      L.iKeyH + (L.iKeyH + g) * (k.iRows - 1));
    m_apKeys[i]->SetRect(r);
    rgn.SubtractRect(r);
  }
  for (uint32_t j = 0; j < ENTRY_MAX; ++j) {
    point q;
    geom::OffsetPoint(&q, &o, uOrient, static_cast<int32_t>(j) * (L.iKeyW + g),
                      -(3 * g + 4 * L.iKeyH + L.iRowGap));
    rect r;
    geom::RectAtPoint(&r, uOrient, &q, anchor::BOTTOMLEFT, L.iKeyW, L.iDigitH);
    m_apDigitBoxes[j]->SetRect(r);
    rgn.SubtractRect(r);
  }
  // The title runs from the panel's top-left margin to the right edge of the last box, ending a
  // row gap above the boxes.
  if (bTitle) {
    point a, b;
    geom::AnchorPoint(&a, uOrient, &m_rcPanel, anchor::TOPLEFT);
    geom::OffsetPoint(&a, &a, uOrient, L.iMarginH, L.iMarginV);
    const rect rBox3 = m_apDigitBoxes[3]->GetRect();
    geom::AnchorPoint(&b, uOrient, &rBox3, anchor::TOPRIGHT);
    geom::OffsetPoint(&b, &b, uOrient, 0, -L.iRowGap - 1);
    rect r;
    geom::RectFromPoints(&r, &a, &b);
    m_Title.SetRect(r);
    m_Title.SetVisible(true);
    rgn.SubtractRect(r);
  } else {
    m_Title.SetVisible(false);
  }
  m_Background.SetRect(m_rcPanel);
  m_Background.SetRegion(rgn);
}

// Lights one dot for each typed character. It reads the box rectangles and m_awEntry, so call it
// after either changes.
void security::UpdateDots() {
  const bool bSwap = (m_pScreenMan->GetOrientation() & orient::SWAP) != 0;
  const uint32_t uLen = GetEntryLength();
  for (uint32_t j = 0; j < ENTRY_MAX; ++j) {
    token* pDot = m_apDigitDots[j];
    const rect rBox = m_apDigitBoxes[j]->GetRect();
    const int32_t w = static_cast<int32_t>(pDot->GetRect().w), h = static_cast<int32_t>(pDot->GetRect().h);
    rect r;
    geom::RectInRect(&r, m_pScreenMan->GetOrientation(), &rBox, anchor::CENTRE, bSwap ? h : w, bSwap ? w : h);
    pDot->SetPos(r.x, r.y);
    pDot->SetZ(1);
    pDot->SetVisible(j < uLen);
  }
}

int security::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (iCode != static_cast<int>(notifycode::CLICK)) return controlstack::OnNotify(pSender, iCode, iArg1, iArg2);
  // Clicks are swallowed during the failed look, so the entry can't change before the layer
  // closes.
  if (m_bFailed) return 1;
  const uint32_t uLen = GetEntryLength();
  if (iArg1 >= 0 && iArg1 <= 10) {
    // A fifth character is ignored; the terminator written below still fits, as the buffer has one
    // slot more than ENTRY_MAX.
    if (uLen < ENTRY_MAX) {
      m_awEntry[uLen] = iArg1 == 10 ? L'.' : static_cast<wchar_t>(L'0' + iArg1);
      m_awEntry[uLen + 1] = 0;
    }
  } else if (iArg1 == KEY_CLEAR) {
    // Only what is being typed: in the override phase the saved passcode
    // still waits for its challenge response.
    ForgetEntry();
  } else if (iArg1 == KEY_ENTER) {
    // Returns without UpdateDots: after a failure the entry is already wiped, and a refresh would
    // put out the dots that should stay lit.
    Submit();
    return 1;
  }
  UpdateDots();
  return 1;
}

// The order matters: the mode is cleared and the layer hidden before the parent hears of it, and
// the page changes last. An iPage of -1 keeps the current page.
void security::Succeed(const wchar_t* pszEvent, int32_t iPage) {
  widestr wsUser;
  secure::GetLastUserName(wsUser);
  datalog::LogEvent(widestr(L"security"), widestr(pszEvent), widestr(L"as ") + wsUser.c_str());
  m_uMode = 0;
  Hide();
  Notify(this, notifydir::UP, this, notifycode::LOGIN_OK, 0, 0);
  if (iPage >= 0) pages::ShowPage(static_cast<uint32_t>(iPage));
}

// The dots of the refused entry stay in the failed look; the entry itself
// is overwritten at once, and no key changes the dots until the look ends.
void security::Fail() {
  m_uMode = 0;
  datalog::LogEvent(widestr(L"security"), widestr(L"loginfail"), widestr());
  for (cmnctl::menubtn* p : m_apKeys) p->SetState(BTN_DISABLED);
  SetLook(true);
  // Must come before Forget, since the number of lit dots is taken from the entry.
  UpdateDots();
  Forget();
  m_bFailed = 1;
  m_uFailTime = os::GetTimeMs();
}

// In the first round an override code is saved and the keypad reopens for the challenge. In the
// second round the entry is the answer; if it is right, the saved code replaces it and is tried
// below like an ordinary passcode.
void security::Submit() {
  if (m_uMode & secmode::OVERRIDE) {
    if (!secure::CheckChallengeResponse(m_awEntry)) {
      Fail();
      return;
    }
    wcscpy(m_awEntry, m_awSaved);
  } else if (secure::IsOverrideCode(m_awEntry)) {
    wcscpy(m_awSaved, m_awEntry);
    Open(m_uMode | secmode::OVERRIDE);
    return;
  }
  const uint32_t m = m_uMode;
  // Each check runs only if its mode bit is set, and a refusal falls through to the next, so one
  // entry may be tried several times before Fail.
  if ((m & secmode::WAKE) && secure::UnlockUnit(m_awEntry))
    Succeed(L"wake", static_cast<int32_t>(pageid::MAIN));
  else if ((m & secmode::SLEEP) && secure::LockUnit(m_awEntry))
    Succeed(L"sleep", static_cast<int32_t>(pageid::OFF));
  else if ((m & secmode::RELOG) && secure::Relogin(m_awEntry))
    Succeed(L"relogin", -1);
  else if (((m & secmode::NORM) && secure::Login(m_awEntry, 0)) || ((m & secmode::SIMPLE) && secure::Login(m_awEntry, 1)))
    Succeed(L"login", static_cast<int32_t>(pageid::MENU));
  else
    Fail();
}

// Ends the failed look. Keys and presses can't do it, because OnNotify and OnGesture swallow them
// until then.
void security::Tick() {
  if (m_bFailed && os::GetElapsedMs(m_uFailTime) >= FAIL_MS) {
    m_bFailed = 0;
    Hide();
    Notify(this, notifydir::UP, this, notifycode::LOGIN_CANCEL, 0, 0);
  }
}

int security::OnGesture(gestureevent* pEvent) {
  if (!IsVisible()) return 0;
  // The keys get the gesture first; only what they leave unhandled counts as a press on the panel
  // or outside it.
  if (controlstack::OnGesture(pEvent)) return 1;
  if (pEvent->m_iType != gesturetype::PRESS) return 0;
  const int x = static_cast<int>(pEvent->m_fX), y = static_cast<int>(pEvent->m_fY);
  int lx = x, ly = y;
  ScreenToLocal(lx, ly);
  if (m_bFailed || gfx::PtInRect(m_rcPanel, lx, ly)) {
    pEvent->m_uFlags |= gestureflag::TAP;
    return 1;
  }
  m_uMode = 0;
  Hide();
  Notify(this, notifydir::UP, this, notifycode::LOGIN_CANCEL, 0, 0);
  // Returns 0 although the press closed the keypad, leaving it unhandled for whoever else wants
  // it.
  return 0;
}
