// The sold-out handling page: for each valve its picture, its name and the
// crew's override "Auto" (follow the sensors), "Ready" or "Out", twelve
// valves at a time in three rows of four. Its header leads technicians to
// the sensor matrix page.
#pragma once

#include <stdint.h>

#include "cmnctl/dropradio.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

class cfgvalve;
namespace cmnctl {
class screenman;
}

constexpr uint32_t SOLDOUT_TILES = 12;
constexpr int32_t SOLDOUT_SCROLL_ID = 400;
constexpr int32_t SOLDOUT_OVERRIDE_ID = 401;
constexpr int32_t SOLDOUT_SENSORS_ID = 402;

class soldoutpg : public controlstack {
 public:
  explicit soldoutpg(cmnctl::screenman* pMan);
  ~soldoutpg() override;

  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  cmnctl::dropradio& GetChoice(uint32_t i) { return *m_apChoice[i]; }
  const cmnctl::txtlabel& GetName(uint32_t i) const { return *m_apName[i]; }
  const controlsprite& GetImage(uint32_t i) const { return *m_apImage[i]; }
  cmnctl::scrollbar& GetScroll() { return m_Scroll; }
  cmnctl::menubtn& GetSensorsBtn() { return m_SensorsBtn; }

 private:
  void FillTile(uint32_t i, cfgvalve* pValve);
  void SetTileVisible(uint32_t i, bool bVisible);
  void Refresh();
  void SelectChoices();
  uint32_t ShownTiles() const;

  controlsprite* m_apImage[SOLDOUT_TILES];
  cmnctl::txtlabel* m_apName[SOLDOUT_TILES];
  controlfill* m_apBack[SOLDOUT_TILES];
  cmnctl::dropradio* m_apChoice[SOLDOUT_TILES];
  cmnctl::scrollbar m_Scroll;
  cmnctl::txtlabel m_TaskLabel;
  cmnctl::menubtn m_OverrideBtn;
  cmnctl::menubtn m_SensorsBtn;
  uint32_t m_uFirstRow;
};
