// One valve of the machine as a tile of the valve service pages: its image,
// a coloured background by function, the valve's name, the physical valve,
// its ratio and water and, on the maintenance page, its solenoid state,
// with a task button beside it. The maintenance and valve matrix pages show
// twelve of them and fill each from a valve record.
//
//   valvetile* p = new valvetile(pMan, this, t, true);   // button id t
//   p->Place(749 - 265 * r, 70 + 160 * c);               // the tile's corner
//   p->Fill(&vCfgSetting.GetValve(v), vCfgModel.GetValve(v).m_wsPhysical);
//   p->SetSolenoid(VALVETILE_SOL_OPEN);
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "winman/simplecontrols.h"

class cfgvalve;
class myscrnman;
class controlstack;
namespace cmnctl {
class radio;
class scrollbar;
}  // namespace cmnctl

// What the solenoid label says.
enum class solenoidstate : uint8_t { TESTING, NOT_CONNECTED, OK, OPEN, SHORT, BOTH };

// A brand valve has compatible water when a water valve of its technology
// class exists in the machine.
bool HasCompatibleWater(const cfgvalve& valve);

// The frame of the valve pages around their tiles: the "Task" caption and
// the three task options paged across the top (the first chosen), and the
// scroll bar along the bottom.
void PlaceTaskStrip(cmnctl::txtlabel& caption, cmnctl::radio& task, const uint32_t (&auPhrases)[3],
                    cmnctl::scrollbar& scroll);

// The scroll bar over the machine's valves, four tiles a row and uVisible
// rows in view, shown only when the valves need more rows; the row in view.
int32_t SetValveRows(cmnctl::scrollbar& scroll, uint32_t uVisible);

class valvetile {
 public:
  // bSolenoid: the tile has a solenoid label (the maintenance page's).
  valvetile(myscrnman* pMan, controlstack* pParent, int32_t iButtonId, bool bSolenoid);
  ~valvetile();
  valvetile(const valvetile&) = delete;
  valvetile& operator=(const valvetile&) = delete;

  // The tile's background corner; the button stands 50 pixels before it.
  void Place(int32_t x, int32_t y);
  // Texts, colours and image of the valve (null hides the tile), then shown.
  void Fill(const cfgvalve* pValve, const widestr& wsPhysical);
  // The tile's controls; the button goes normal when shown, hidden else.
  void Show(bool bVisible);
  bool IsShown() const { return m_bShown != 0; }
  void SetSolenoid(solenoidstate eState);

  cmnctl::menubtn& GetButton() { return m_button; }
  const cmnctl::txtlabel& GetName() const { return m_name; }
  const cmnctl::txtlabel& GetValveLabel() const { return m_valve; }
  const cmnctl::txtlabel& GetRatio() const { return m_ratio; }
  const cmnctl::txtlabel& GetWater() const { return m_water; }
  const cmnctl::txtlabel* GetSolenoidLabel() const { return m_pSolenoid; }

 private:
  controlsprite m_image;
  controlfill m_back;
  cmnctl::txtlabel m_name;
  cmnctl::txtlabel m_valve;
  cmnctl::txtlabel* m_pSolenoid;
  cmnctl::txtlabel m_ratio;
  cmnctl::txtlabel m_water;
  cmnctl::menubtn m_button;
  uint8_t m_bShown;
};
