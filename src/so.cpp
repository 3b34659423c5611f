/*
 * Turns the sensor inputs into sold-out flags for valves, flavors and CO2. PollSoldOut reads the
 * lines and, on a change, has UpdateSoldOut rebuild the flags in v from the sensors and settings;
 * the query functions just read the result. A changed setting alone does not make the poll act, so
 * it shows after the next UpdateSoldOut.
 */
#include "so.h"

#include "base/dbg.h"
#include "cfgsetting.h"
#include "linux/gpio.h"
#include "pages.h"
#include "winman/notifycode.h"

namespace so {

namespace {

struct sostate {
  uint8_t abSensor[SO_COUNT];
  uint8_t abValve[MAX_VALVES];
  uint8_t abFlavor[CFG_FLAVOR_CNT];
  uint8_t bCO2;
  uint64_t uActive;
  uint64_t uMonitored;
};

sostate v;

// Line 0 is the display enable; the sensors are lines 1 to 10.
const int SO_FIRST_LINE = 1;

}  // namespace

void Init() { v = sostate(); }

void PollSoldOut() {
  bool bChanged = false;
  for (uint32_t i = 0; i < SO_COUNT; ++i) {
    // The inputs are active low: a line reading 0 is stored as 1.
    const uint8_t bActive = gpio::GetInput(SO_FIRST_LINE + static_cast<int>(i)) ? 0 : 1;
    if (bActive != v.abSensor[i]) {
      v.abSensor[i] = bActive;
      bChanged = true;
    }
  }
  if (bChanged) UpdateSoldOut();
}

void UpdateSoldOut() {
  for (uint8_t& b : v.abValve) b = 0;
  for (uint8_t& b : v.abFlavor) b = 0;
  v.bCO2 = 0;
  v.uActive = 0;
  v.uMonitored = 0;
  for (uint32_t i = 0; i < SO_COUNT; ++i) {
    const uint64_t uMask = vCfgSetting.GetSOMask(i);
    v.uMonitored |= uMask;
    if (v.abSensor[i]) v.uActive |= uMask;
  }
  const uint32_t uCount = vCfgModel.GetValveCount();
  // With 8 valves, positions 0 to 8 are tested, one more than the valves; a negative target means
  // CO2.
  for (uint32_t p = 0; p <= uCount; ++p) {
    if (!((v.uActive >> p) & 1)) continue;
    const int32_t iTarget = vCfgSetting.GetSOTarget(p);
    if (iTarget < 0)
      v.bCO2 = 1;
    else
      v.abValve[iTarget] = 1;
  }
  // Runs after the sensor pass so that a manual setting wins; other values keep the sensor result.
  for (uint32_t u = 0; u < uCount; ++u) {
    const int32_t iManual = vCfgSetting.GetValve(u).GetManagerSO();
    if (iManual == cfgvalve::SO_READY) v.abValve[u] = 0;
    if (iManual == cfgvalve::SO_OUT) v.abValve[u] = 1;
  }
  // Flavors come last because they copy the final valve flag, manual settings included.
  for (uint32_t f = 0; f < vCfgSetting.GetFlavorCount() && f < CFG_FLAVOR_CNT; ++f) {
    const int32_t iValve = vCfgSetting.GetFlavorValve(f);
    v.abFlavor[f] = iValve >= 0 ? v.abValve[iValve] : 0;
  }
  pages::PostEvent(-1, notifycode::SOLDOUT, 0, 0);
}

bool GetSensorState(uint32_t uIdx) {
  DBG_ASSERT(uIdx<SO_COUNT);
  return v.abSensor[uIdx] != 0;
}

bool IsValveSoldOut(uint32_t uValve) { return uValve < MAX_VALVES && v.abValve[uValve]; }
bool IsFlavorSoldOut(uint32_t uFlavor) { return uFlavor < CFG_FLAVOR_CNT && v.abFlavor[uFlavor]; }

bool IsBrandSoldOut(uint32_t uBrandBtn) {
  const int32_t iValve = vCfgSetting.GetBrandValve(uBrandBtn);
  return iValve >= 0 && v.abValve[iValve];
}

bool IsWaterSoldOut(uint32_t uWaterBtn) {
  const int32_t iValve = vCfgSetting.GetWaterValve(uWaterBtn);
  return iValve >= 0 && v.abValve[iValve];
}

bool IsCO2SoldOut() { return v.bCO2 != 0; }

// Reads the sensor mask alone, so a valve set to SO_OUT by hand does not show here.
bool IsTargetActive(int32_t iTarget) { return (v.uActive & cfgsetting::GetSOTargetBit(iTarget)) != 0; }
bool IsTargetMonitored(int32_t iTarget) { return (v.uMonitored & cfgsetting::GetSOTargetBit(iTarget)) != 0; }

}  // namespace so
