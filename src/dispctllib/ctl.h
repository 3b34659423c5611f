// Command layer of the dispense controller: everything the process knows
// about the controller (boards, capability words, status, 64 module records,
// 12 delays, fault maps and four dispense slots).
//
// The API only records requests; ctl::Tick, polled right after comm::DataSM,
// turns them into controller commands one exchange at a time and folds the
// replies back into the state. Main thread only.
#pragma once

#include <stdint.h>

constexpr unsigned CTL_NUM_MODULES = 64;
constexpr unsigned CTL_NUM_SLOTS = 4;
constexpr unsigned CTL_NUM_BOARDS = 16;
constexpr unsigned CTL_NUM_DELAYS = 12;
constexpr unsigned CTL_MAX_GATE_DATA = 5;

namespace MODTYPE {
enum : uint32_t { NONE = 0, FCV = 1, VOLWM = 2, VOLSM = 3, QZR = 4 };
}

namespace DISPSTATE {
enum : int32_t {
  REFUSED6 = -3,  // start refused with reply code 6
  REFUSED4 = -2,  // start refused with reply code 4
  ERROR = -1,
  IDLE = 0,
  ENDING = 1,
  STARTING = 2,
  STOPPING = 3,
  RUNNING = 4,
  BUSY = 5,
};
}

namespace DISPTYPE {
enum : uint8_t { NONE = 0, NORMAL = 1, CALIBRATION = 2, FMMONITOR = 3, FMWRAP = 4 };
}

// Dispense flags: bits 0-1 carry the slot on the wire; the others below are
// interpreted here, all other bits go to the controller unchanged.
constexpr uint32_t DISPFLAG_STALL_RATIO = 1u << 3;  // scale the stall threshold by the ratio
constexpr uint32_t DISPFLAG_STALL_CHECK = 1u << 4;
constexpr uint32_t DISPFLAG_AMOUNT_REPORT = 1u << 5;

struct ctlmodule {
  uint32_t nType;     // MODTYPE
  uint8_t nChan1;     // controller output channel
  uint8_t nChan2;     // second output channel (VOLSM only)
  uint8_t aSpare[2];  // copied with the record, not used
  float afCal[3];     // calibration; afCal[0] > 0 for VOLWM and VOLSM
  uint32_t nStatus;   // 0 acknowledged, 1 not yet, 2-254 refusal code, 255 unknown type
};

struct ctlboardinfo {
  uint8_t nMajor;
  uint8_t nMinor;
  uint16_t uBuild;
  uint32_t uIdLow;
  uint32_t uIdHigh;
};

namespace ctl {

using slotcallback = void (*)(void* pCtx, uint32_t uChanged);

void Init();
void ResetRuntime();
void Tick();

// Link-layer callbacks.
void OnCommResponse(uint8_t nLen, const uint8_t* pPayload);
void OnCommFail();

// Modules and delays.
void SetModule(unsigned nModule, const ctlmodule* pModule);
const ctlmodule* GetModule(unsigned nModule);
void SetDelay(unsigned nDelayIdx, uint16_t uValue);
uint16_t GetDelay(unsigned nDelayIdx);

// Boards, capabilities, faults and overall status.
bool IsBoardPresent(unsigned nBoardIdx);
bool IsBoardConflicted(unsigned nBoardIdx);
const ctlboardinfo* GetBoardInfo(unsigned nBoardIdx);
bool HasCapabilities(uint32_t uMask1, uint32_t uMask2);
void ProbeFaults();
bool IsFaultProbeDone();
unsigned GetModuleFaults(unsigned nModule);
// 5 wrong board, 4 status bit 11, 3 starting or recovering, 2 status bit
// 10, 1 a module refused or of unknown type, 0 all well.
unsigned GetSystemStatus();

// Dispense slots.
void StartDispense(unsigned nSlot, const int32_t* aiModList, uint32_t uFlags, float fTarget, float fRatio);
void StartCalibration(unsigned nSlot, int32_t nModule, uint32_t uFlags, float fValue1, float fValue2);
void StartFlowMonitor(int32_t nModule, unsigned nSlot, uint32_t uFlags, uint8_t nGateNibble,
                      unsigned nGateDataCnt, const uint8_t* pGateData);
void StartWrapFlowMonitor(unsigned nWrapSlot, int32_t nModule, unsigned nSlot, uint32_t uFlags,
                          uint8_t nGateNibble, unsigned nGateDataCnt, const uint8_t* pGateData);
void StopDispense(unsigned nSlot);
// A negative state and BUSY are reported once each (then IDLE and RUNNING).
int32_t GetDispenseState(unsigned nSlot);
bool IsFlowStalled(unsigned nSlot);
float GetDispensedAmount(unsigned nSlot);
void SetModParams(unsigned nSlot, uint8_t nParamValid, const uint32_t* auParams);
void SetSlotCallback(unsigned nSlot, uint32_t uMask, void* pCtx, slotcallback pfn);

}  // namespace ctl
