// The pour tracker: turns a customer's choice (a brand or a water, optional
// additives, a portion or a free pour) into one dispense on controller slot
// 0, watches it to its end (release, sold out, flow stall, maximum pour
// time), runs a portion with settle time and top-off as two dispenses, adds
// up time and volume per module position, reports the pour to the data
// logger and tells every page it finished. Also starts purges and the
// untracked single-valve pours of the service pages. Main thread only.
#pragma once

#include <stdint.h>

#include "cfgsetting.h"

// A portion as the settings hold it: millilitres, seconds, millilitres.
using pourportion = cfgportion;

namespace POURSTATE {
enum : uint32_t { IDLE = 0, FINISH = 1, PORTION = 2, SETTLE = 3, FREE = 4 };
}

namespace POURRESULT {
enum : uint32_t { OK = 0, SOLDOUT = 1, NOFLOW = 2 };
}

// Dispense flags the tracker hands to the controller.
constexpr uint32_t POURFLAG_PORTION = 1u << 2;
constexpr uint32_t POURFLAG_RATIO_SPLIT = 1u << 3;
constexpr uint32_t POURFLAG_METERED = 1u << 4;

constexpr unsigned POUR_POSITIONS = 7;  // 0 water, 1 brand, 2 to 6 additives

namespace pour {

using pourcallback = void (*)(void* pCtx);

void Init();
void Tick();

// Each is false, with nothing started, unless the tracker is idle and the
// valves exist and are not sold out.
bool StartBrandPour(uint32_t uBrandBtn, uint32_t uAddMask, const pourportion* pPortion, uint32_t uSize,
                    uint8_t bUseWater = 0, uint32_t uWaterKind = 0);
bool StartWaterPour(uint32_t uWaterBtn, uint32_t uAddMask, const pourportion* pPortion, uint32_t uSize);
bool StartBrandPurge(uint32_t uBrandBtn);
bool StartAdditivePurge(uint32_t uAddMask);
// Untracked: the service page watches slot 0 itself.
bool StartValvePour(int32_t iValve, bool bCheckOnly, bool bHasTarget, float fTarget);
// The button was released or the pour cancelled: the next Tick stops it.
void Release();

bool IsIdle();
bool IsControllerReady();
float GetFlowRate(uint32_t uValve);
float GetValveFlowRate(int32_t iValve);

void SetPourCallback(pourcallback pfn, void* pCtx = nullptr);
void ArmPourCallback();

}  // namespace pour
