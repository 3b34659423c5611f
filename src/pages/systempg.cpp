/*
 * Ties a group of radio selectors to the machine's settings in both directions. BuildRow reads a
 * setting into its selector, places it and returns the row's height, or -1 when the row is left
 * out. OnMessage takes the clicks by systemid and writes the new choice straight to vCfgSetting,
 * so there is nothing to save on leaving. BACK only reloads the custom images before it moves on.
 */
#include "pages/systempg.h"

#include "cfgsetting.h"
#include "winman/rect.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 179;
constexpr uint32_t PHRASE_DISABLED = 150, PHRASE_ENABLED = 151;
constexpr uint32_t PHRASE_IF_AVAILABLE = 181;
constexpr uint32_t PHRASE_24_HOUR = 313, PHRASE_12_HOUR = 312;

enum : uint32_t { ROW_INTERFACE = 1, ROW_PORTIONS = 2, ROW_NUTRITION = 3, ROW_UNIT = 4, ROW_BACKGROUND = 5, ROW_TIME = 8 };

// The order here is the order on the page; the ROW_ numbers are just keys for BuildRow, which is
// why ROW_BACKGROUND (5) can stand before ROW_UNIT (4).
const hieritem ROWS[] = {
    {1, ROW_INTERFACE, 48}, {1, ROW_PORTIONS, 249}, {1, ROW_NUTRITION, 180},
    {1, ROW_BACKGROUND, 246}, {1, ROW_UNIT, 188},   {1, ROW_TIME, 309},
};

void OnOff(cmnctl::radio& r) {
  r.SetOptionCount(2);
  r.SetOptionPhrase(0, PHRASE_DISABLED);
  r.SetOptionPhrase(1, PHRASE_ENABLED);
}

void Away(control& c, int32_t x, int32_t y) {
  c.SetPos(x, y);
  c.SetVisible(false);
}

// The selector at (x, y); the row's height reaches its bottom-left corner.
int32_t PlaceOption(uint32_t uOrient, cmnctl::radio& r, int32_t x, int32_t y, const point& at) {
  r.SetVisible(true);
  geom::PlaceAt(uOrient, &r, &at, anchor::TOPLEFT);
  point bl;
  // The corner is the last pixel inside the selector, hence the + 1: one 40 high and placed at (x,
  // y) has a distance of 39 and returns 40. When at lies below (x, y), the space between is
  // counted too.
  geom::AnchorPoint(&bl, uOrient, &r.GetRect(), anchor::BOTTOMLEFT);
  const point start = {x, y};
  return geom::DistanceY(&bl, uOrient, &start) + 1;
}

}  // namespace

systempg::systempg(myscrnman* pMan)
    : treelayout(pMan, PHRASE_TITLE, sizeof(ROWS) / sizeof(ROWS[0]), ROWS),
      m_interface(pMan, pMan->GetOrientation(), GetRowHost(), systemid::INTERFACE),
      m_portions(pMan, pMan->GetOrientation(), GetRowHost(), systemid::PORTIONS),
      m_nutrition(pMan, pMan->GetOrientation(), GetRowHost(), systemid::NUTRITION),
      m_background(pMan, pMan->GetOrientation(), GetRowHost(), systemid::BACKGROUND),
      m_unit(pMan, pMan->GetOrientation(), GetRowHost(), systemid::UNIT),
      m_timeFormat(pMan, pMan->GetOrientation(), GetRowHost(), systemid::TIME_FORMAT),
      m_note(pMan, pMan->GetOrientation(), GetRowHost()) {
  OnOff(m_portions);
  OnOff(m_nutrition);
  OnOff(m_background);
  m_unit.SetOptionCount(2);
  // Option u is volume unit u, so the selected index can go to SetVolumeUnit and come from
  // GetVolumeUnit without conversion.
  for (uint32_t u = 0; u < 2; ++u) m_unit.SetOptionPhrase(u, vCfgSetting.GetVolumeUnitText(u));
  m_timeFormat.SetOptionCount(2);
  // Option 1 must be the 12-hour one, since a click passes "not 0" to SetUse12Hour.
  m_timeFormat.SetOptionPhrase(0, PHRASE_24_HOUR);
  m_timeFormat.SetOptionPhrase(1, PHRASE_12_HOUR);
  m_note.SetFont(vFontDefault);
  m_note.SetPadV(5);
  m_note.SetAlign(BMPFONT_DRAW_L, BMPFONT_DRAW_BASE);
  m_note.SetPhrase(PHRASE_IF_AVAILABLE);
}

cmnctl::radio& systempg::GetOption(int32_t iId) {
  switch (iId) {
    case systemid::PORTIONS: return m_portions;
    case systemid::NUTRITION: return m_nutrition;
    case systemid::BACKGROUND: return m_background;
    case systemid::UNIT: return m_unit;
    case systemid::TIME_FORMAT: return m_timeFormat;
    // An unknown id yields the interface selector, so the caller gets a valid reference in every
    // case.
    default: return m_interface;
  }
}

int32_t systempg::BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) {
  const point at = {x, y};
  switch (uRow) {
    case ROW_INTERFACE:
      // The interface selector is put away on each layout, so its row does not appear.
      Away(m_interface, -300, -300);
      return -1;
    case ROW_PORTIONS:
      // The selection is set before the row can drop out, so the hidden selector still matches the
      // setting. The row needs both crew and self to be selectable; with just one of them there is
      // nothing to choose.
      m_portions.Select(vCfgSetting.GetInterfaceMode() ? 1 : 0);
      if (!vCfgSetting.CanSelectCrew() || !vCfgSetting.CanSelectSelf()) {
        Away(m_portions, -300, -300);
        return -1;
      }
      return PlaceOption(uOrient, m_portions, x, y, at);
    case ROW_NUTRITION: {
      m_nutrition.Select(vCfgSetting.GetNutritionEnabled() ? 1 : 0);
      rect r;
      point note;
      // The note begins 6 pixels above the row and is 23 high, so its last pixel is at 16 and the
      // selector starts at 18. Measured from the row's own start, a selector 40 high makes the row
      // 58.
      geom::OffsetPoint(&note, &at, uOrient, 0, -6);
      geom::RectAtPoint(&r, uOrient, &note, anchor::TOPLEFT, iWidth, 23);
      m_note.SetRect(r);
      m_note.SetVisible(true);
      point below;
      geom::AnchorPoint(&below, uOrient, &m_note.GetRect(), anchor::BOTTOMLEFT);
      point start;
      geom::OffsetPoint(&start, &below, uOrient, 0, 2);
      return PlaceOption(uOrient, m_nutrition, x, y, start);
    }
    case ROW_BACKGROUND:
      m_background.Select(vCfgSetting.GetCustBg() ? 1 : 0);
      if (!vCfgSetting.GetCustBgAvailable()) {
        Away(m_background, 0, -500);
        return -1;
      }
      return PlaceOption(uOrient, m_background, x, y, at);
    case ROW_UNIT:
      m_unit.Select(vCfgSetting.GetVolumeUnit());
      return PlaceOption(uOrient, m_unit, x, y, at);
    case ROW_TIME:
      m_timeFormat.Select(vCfgSetting.GetUse12HourSetting() ? 1 : 0);
      if (!vCfgSetting.Can12Hour()) {
        m_timeFormat.SetVisible(false);
        return -1;
      }
      return PlaceOption(uOrient, m_timeFormat, x, y, at);
    default:
      return -1;
  }
}

int systempg::OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) {
  if (uSource == 1 && (iCode == notifycode::CLICK || iCode == notifycode::HOLD || iCode == notifycode::RELEASE)) {
    // HOLD and RELEASE from the rows are answered here without effect and do not reach treelayout.
    if (iCode != notifycode::CLICK) return 1;
    const bool bOn = iArg2 != 0;
    switch (iArg1) {
      case systemid::NUTRITION: vCfgSetting.SetNutritionEnabled(bOn); break;
      case systemid::PORTIONS: vCfgSetting.SetInterfaceMode(bOn ? 1 : 0); break;
      case systemid::INTERFACE:
        vCfgSetting.SetUIMode(static_cast<uint32_t>(iArg2));
        // The other cases leave the layout alone; after a change of UI mode every row is asked
        // again whether it is available.
        Relayout();
        break;
      case systemid::UNIT: vCfgSetting.SetVolumeUnit(static_cast<uint32_t>(iArg2)); break;
      case systemid::BACKGROUND: vCfgSetting.SetCustBg(bOn); break;
      case systemid::TIME_FORMAT: vCfgSetting.SetUse12Hour(bOn); break;
      default: break;
    }
    return 1;
  }
  if (uSource == 1 && iCode == notifycode::BACK) {
    images::Reload(IMGCAT_CUSTOM);
    navtrail::BackTo(static_cast<uint32_t>(iArg1));
    return 1;
  }
  return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
}
