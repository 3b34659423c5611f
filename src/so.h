// Sold-out state: ten sensor inputs (GPIO lines "SO1" to "SO10", active low)
// each wired in the settings to valves and the CO2 supply, combined with each
// valve's manual state into per-valve, per-flavour-button and CO2 flags that
// the pour tracker and the customer screen read.
#pragma once

#include <stdint.h>

namespace so {

void Init();
// First poll of every tick: recomputes when any sensor changed.
void PollSoldOut();
// Recomputes every flag and tells every page.
void UpdateSoldOut();

bool GetSensorState(uint32_t uIdx);
bool IsValveSoldOut(uint32_t uValve);
bool IsFlavorSoldOut(uint32_t uFlavor);
bool IsBrandSoldOut(uint32_t uBrandBtn);
bool IsWaterSoldOut(uint32_t uWaterBtn);
bool IsCO2SoldOut();
// Target -1 is the CO2 supply, 0 to 31 a valve.
bool IsTargetActive(int32_t iTarget);
bool IsTargetMonitored(int32_t iTarget);

}  // namespace so
