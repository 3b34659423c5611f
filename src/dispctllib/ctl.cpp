#include "dispctllib/ctl.h"

#include <stdio.h>
#include <string.h>

#include "base/dbg.h"
#include "base/os.h"
#include "dispctllib/comm.h"

namespace {

// Controller commands.
enum : uint8_t {
  CMD_SYNC = 0,
  CMD_STATUS = 2,
  CMD_DELAYS = 3,
  CMD_MODULE = 4,
  CMD_DISPENSE = 5,
  CMD_STOP = 6,
  CMD_AMOUNT = 7,
  CMD_CALIBRATE = 8,
  CMD_MODPARAMS = 9,
  CMD_FMMONITOR = 10,
  CMD_BOARDINFO = 16,
  CMD_FAULTINFO = 17,
  CMD_RESETFAULTS = 18,
  CMD_PROBEFAULTS = 19,
  CMD_STARTUP = 20,
  CMD_SYSINFO = 21,
};

// Status word bits.
constexpr uint32_t ST_READY = 1u << 0;
constexpr uint32_t ST_DELAYS_OK = 1u << 1;
constexpr uint32_t ST_MODULES_OK = 1u << 2;
constexpr uint32_t ST_STARTS_OK = 1u << 3;
constexpr uint32_t ST_BUSY_SHIFT = 4;
constexpr uint32_t ST_BUSY_MASK = 0xFu << ST_BUSY_SHIFT;
constexpr uint32_t ST_PROBING = 1u << 8;
constexpr uint32_t ST_FAULTS_CHANGED = 1u << 9;
constexpr uint32_t ST_BIT10 = 1u << 10;
constexpr uint32_t ST_BIT11 = 1u << 11;
constexpr uint32_t ST_WRONG_BOARD = 1u << 13;
constexpr uint32_t ST_AMOUNT_SHIFT = 20;

constexpr uint32_t POLL_PERIOD_MS = 100;
constexpr uint32_t RECOVERY_WAIT_MS = 1000;
constexpr uint32_t STALL_PERIOD_MS = 1000;

enum : uint8_t { REPLY_NONE = 0, REPLY_OK = 1, REPLY_FAIL = 2 };

// The states of the command layer's machine. The numbers are those the
// controller traces and the tests speak of.
namespace STEP {
enum : unsigned {
  // Start-up: synchronise, start the controller, poll its status every
  // 100 ms until it is ready, then the system information and the boards.
  SYNC = 0, SYNC_REPLY = 1, STARTUP_REPLY = 2, READY_REPLY = 3, READY_WAIT = 4,
  SYSINFO_REPLY = 5, BOARD_REPLY = 6,
  // The run: a status poll after every exchange, the run loop, and one
  // state for the reply to each of its requests; the probe polls until its
  // bit clears, a wrapped monitor's start is followed by a status.
  POLL = 10, POLL_REPLY = 11, RUN = 12,
  AMOUNT_REPLY = 13, MODULE_REPLY = 14, DELAYS_REPLY = 15, RESETFAULTS_REPLY = 16,
  PROBE_REPLY = 17, PROBE_STATUS_REPLY = 18, PROBE_WAIT = 19,
  START_REPLY = 20, FAULTS_REPLY = 21, STALL_REPLY = 22, STOP_REPLY = 23,
  PARAMS_REPLY = 26, WRAP_REPLY = 28, WRAP_STATUS_REPLY = 29,
  // Recovery: wait a second and synchronise twice, then start over (from
  // the start-up) or poll again (from the run).
  RESTART = 50, RESTART_WAIT = 51, RESTART_SYNC = 52, RESTART_SYNC2 = 53,
  RECOVER = 60, RECOVER_WAIT = 61, RECOVER_SYNC = 62, RECOVER_SYNC2 = 63,
};
}  // namespace STEP


struct slotstate {
  uint8_t nKind;
  int32_t iState;
  bool bStopReq;
  bool bAmountReq;
  uint8_t uWrapMask;
  bool bAmountReport;
  bool bStallCheck;
  bool bStalled;
  float fStallThreshold;
  float fLastAmount;
  uint32_t uStallStamp;
  uint32_t uFlags;
  int32_t aiModules[7];
  float fRatio;
  float fTarget;
  float fValue2;
  float fAmount;
  bool bParamReq;
  uint8_t uParamMask;
  uint32_t auParams[7];
  uint32_t uCbMask;
  void* pCbCtx;
  ctl::slotcallback pfnCb;
};

struct ctlstate {
  ctlmodule aModules[CTL_NUM_MODULES];
  uint64_t uModulesToSend;
  uint16_t auDelays[CTL_NUM_DELAYS];
  bool bDelaysToSend;

  ctlboardinfo aBoards[CTL_NUM_BOARDS];
  uint16_t uPresent;
  uint16_t uConflicted;
  uint32_t uCaps1, uCaps2;
  uint8_t nSysInfo;
  uint8_t aSysInfo[32];
  uint8_t aFaults[64];
  uint32_t uStatus;

  bool bCtlReset, bReadFaults, bResetFaults, bProbeFaults;
  uint32_t uChanged;

  uint8_t nReply;
  uint8_t nReplyLen;
  uint8_t aReply[256];

  unsigned uState;
  unsigned uCurrent;
  unsigned uWrapSlot;
  uint32_t uStateStamp;
  uint32_t uPollStamp;

  // Slots whose dispense the command layer has lost (its run-time state
  // reset, or the process just started) while the controller may still be
  // running one there: nothing in the program owns such a dispense, so each
  // one that the controller reports busy once it answers again is stopped,
  // and a new start on that slot waits until it has ended.
  uint8_t uLostMask;
  uint8_t uLostStopped;  // of those, the ones whose stop the controller took
  bool bLostStop;        // the stop in flight is for a lost dispense

  slotstate aSlots[CTL_NUM_SLOTS];
};
ctlstate v;

void PutU16(uint8_t* p, uint16_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}
void PutU32(uint8_t* p, uint32_t u) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
void PutF32(uint8_t* p, float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  PutU32(p, u);
}
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
float GetF32(const uint8_t* p) {
  uint32_t u = GetU32(p);
  float f;
  memcpy(&f, &u, 4);
  return f;
}

void Send(uint8_t nCmd, uint8_t nLen, const uint8_t* pPayload) {
  v.nReply = REPLY_NONE;
  comm::Send(nCmd, nLen, pPayload);
}

void SendByte(uint8_t nCmd, uint8_t nByte) { Send(nCmd, 1, &nByte); }

void Go(unsigned uState) { v.uState = uState; }

bool Waited(uint32_t uMs) { return os::GetElapsedMs(v.uStateStamp) >= uMs; }

void MarkChanged(unsigned s) { v.uChanged |= 1u << s; }

bool SlotBusy(unsigned s) { return (v.uStatus >> (ST_BUSY_SHIFT + s)) & 1u; }

bool SlotLost(unsigned s) { return (v.uLostMask >> s) & 1u; }

void StopWrappedMonitors(unsigned s) {
  uint8_t uMask = v.aSlots[s].uWrapMask;
  for (unsigned b = 0; b < CTL_NUM_SLOTS; ++b) {
    if (!(uMask & (1u << b))) continue;
    if (v.aSlots[b].nKind == DISPTYPE::FMWRAP) v.aSlots[b].nKind = DISPTYPE::FMMONITOR;
    for (slotstate& other : v.aSlots) other.uWrapMask &= static_cast<uint8_t>(~(1u << b));
    v.aSlots[b].bStopReq = true;
  }
}

// The dispenses the controller no longer runs for us, its state reset or
// the link given up, read as failed once (a refusal not yet read stays), so
// that their owners never take them for dispenses that ended normally.
// The controller may still be running them: they are remembered as lost
// until it reports those slots idle.
void LoseSlots() {
  v.uLostStopped = 0;
  for (unsigned s = 0; s < CTL_NUM_SLOTS; ++s) {
    slotstate& slot = v.aSlots[s];
    if (slot.iState == DISPSTATE::IDLE && slot.nKind == DISPTYPE::NONE) continue;
    v.uLostMask |= static_cast<uint8_t>(1u << s);
    if (slot.iState >= 0) slot.iState = DISPSTATE::ERROR;
    slot.nKind = DISPTYPE::NONE;
    slot.bStopReq = slot.bAmountReq = false;
    slot.bStallCheck = slot.bAmountReport = false;
    MarkChanged(s);
  }
}

void ProcessStatus(uint32_t uWord) {
  if (!(uWord & ST_READY)) v.bCtlReset = true;
  for (unsigned s = 0; s < CTL_NUM_SLOTS; ++s) {
    slotstate& slot = v.aSlots[s];
    uint32_t uBusyBit = 1u << (ST_BUSY_SHIFT + s);
    if (SlotLost(s)) {
      // The busy bit is the lost dispense's, not the slot's own: once it
      // clears the slot is free, and nothing of its own has ended.
      if (!(uWord & uBusyBit)) {
        v.uLostMask &= static_cast<uint8_t>(~(1u << s));
        v.uLostStopped &= static_cast<uint8_t>(~(1u << s));
      }
      continue;
    }
    if (uWord & uBusyBit) continue;
    bool bEnded = (v.uStatus & uBusyBit) || slot.iState == DISPSTATE::STOPPING ||
                  ((uWord & ST_STARTS_OK) && slot.iState == DISPSTATE::RUNNING);
    if (!bEnded) continue;
    slot.iState = DISPSTATE::ENDING;
    MarkChanged(s);
    slot.bStallCheck = false;
    slot.bAmountReport = false;
    slot.bAmountReq = true;
    StopWrappedMonitors(s);
  }
  if (uWord & ST_FAULTS_CHANGED) v.bReadFaults = true;
  v.uStatus = uWord;
}

void StallCheck(slotstate& slot, unsigned s, float fAmount) {
  bool bStalled = (fAmount - slot.fLastAmount) < slot.fStallThreshold;
  if (bStalled != slot.bStalled) MarkChanged(s);
  slot.bStalled = bStalled;
  slot.fLastAmount = fAmount;
  slot.uStallStamp = os::GetTimeMs();
}

bool StallDue(const slotstate& slot) {
  return slot.bStallCheck && os::GetElapsedMs(slot.uStallStamp) >= STALL_PERIOD_MS;
}

// Asks for the amount of the next slot from the current index whose stall
// check is due; false when none is.
bool SendStallRead(bool bSkipReporting) {
  for (unsigned s = v.uCurrent; s < CTL_NUM_SLOTS; ++s) {
    if (!StallDue(v.aSlots[s])) continue;
    if (bSkipReporting && ((v.uStatus >> (ST_AMOUNT_SHIFT + s)) & 1u)) continue;
    v.uCurrent = s;
    SendByte(CMD_AMOUNT, static_cast<uint8_t>(s));
    Go(STEP::STALL_REPLY);
    return true;
  }
  return false;
}

void RunCallbacks() {
  uint32_t uChanged = v.uChanged;
  v.uChanged = 0;
  for (slotstate& slot : v.aSlots)
    if (slot.pfnCb && (slot.uCbMask & uChanged)) slot.pfnCb(slot.pCbCtx, slot.uCbMask & uChanged);
}

uint16_t WireFlags(const slotstate& slot, unsigned s) {
  return static_cast<uint16_t>((slot.uFlags & ~3u) | s);
}

void SendMonitor(unsigned s) {
  const slotstate& slot = v.aSlots[s];
  uint8_t a[6 + CTL_MAX_GATE_DATA] = {};
  unsigned uCount = (static_cast<uint32_t>(slot.aiModules[1]) >> 4) & 0x0F;
  if (uCount > CTL_MAX_GATE_DATA) uCount = CTL_MAX_GATE_DATA;
  a[0] = static_cast<uint8_t>(slot.aiModules[0]);
  PutU16(a + 1, WireFlags(slot, s));
  a[5] = static_cast<uint8_t>(slot.aiModules[1]);
  for (unsigned i = 0; i < uCount; ++i) a[6 + i] = static_cast<uint8_t>(slot.aiModules[2 + i]);
  Send(CMD_FMMONITOR, static_cast<uint8_t>(6 + uCount), a);
}

bool SendPendingStart(unsigned s) {
  slotstate& slot = v.aSlots[s];
  if (slot.nKind == DISPTYPE::NORMAL || slot.nKind == DISPTYPE::CALIBRATION) {
    for (unsigned b = 0; b < CTL_NUM_SLOTS; ++b) {
      if (!(slot.uWrapMask & (1u << b))) continue;
      if (v.aSlots[b].nKind == DISPTYPE::FMWRAP) {
        v.uCurrent = s;
        v.uWrapSlot = b;
        SendMonitor(b);
        Go(STEP::WRAP_REPLY);
        return true;
      }
      if (v.aSlots[b].nKind != DISPTYPE::NONE) slot.uWrapMask &= static_cast<uint8_t>(~(1u << b));
    }
  }
  switch (slot.nKind) {
    case DISPTYPE::NORMAL: {
      slot.bAmountReport = (slot.uFlags & DISPFLAG_AMOUNT_REPORT) != 0;
      int32_t iMod = slot.aiModules[0];
      if ((slot.uFlags & DISPFLAG_STALL_CHECK) && iMod >= 0 && iMod < static_cast<int32_t>(CTL_NUM_MODULES) &&
          v.aModules[iMod].nType == MODTYPE::VOLWM) {
        slot.bStallCheck = true;
        slot.fStallThreshold = 1.5f / v.aModules[iMod].afCal[0];
        if (slot.uFlags & DISPFLAG_STALL_RATIO) slot.fStallThreshold *= (slot.fRatio + 1.0f) / slot.fRatio;
      }
      slot.iState = DISPSTATE::STARTING;
      MarkChanged(s);
      v.uCurrent = s;
      printf("Starting dispense %u\r\n", s);
      uint8_t a[20] = {};
      uint8_t uMask = 0;
      for (unsigned k = 0; k < 7; ++k) {
        a[k] = static_cast<uint8_t>(slot.aiModules[k]);
        if (slot.aiModules[k] >= 0) uMask |= static_cast<uint8_t>(1u << k);
      }
      a[7] = uMask;
      uint16_t uWire = WireFlags(slot, s);
      if (slot.bStallCheck && (v.uCaps1 & (1u << 1))) uWire |= 0x20;
      PutU16(a + 8, uWire);
      PutF32(a + 12, slot.fRatio);
      PutF32(a + 16, slot.fTarget);
      Send(CMD_DISPENSE, sizeof(a), a);
      Go(STEP::START_REPLY);
      return true;
    }
    case DISPTYPE::CALIBRATION: {
      slot.iState = DISPSTATE::STARTING;
      MarkChanged(s);
      v.uCurrent = s;
      printf("Starting calibration dispense %u\r\n", s);
      uint8_t a[10];
      a[0] = static_cast<uint8_t>(slot.aiModules[0]);
      a[1] = static_cast<uint8_t>(WireFlags(slot, s));
      PutF32(a + 2, slot.fTarget);
      PutF32(a + 6, slot.fValue2);
      Send(CMD_CALIBRATE, sizeof(a), a);
      Go(STEP::START_REPLY);
      return true;
    }
    case DISPTYPE::FMMONITOR:
      slot.bAmountReport = (slot.uFlags & DISPFLAG_AMOUNT_REPORT) != 0;
      slot.iState = DISPSTATE::STARTING;
      MarkChanged(s);
      v.uCurrent = s;
      printf("Starting FM monitor %u\r\n", s);
      SendMonitor(s);
      Go(STEP::START_REPLY);
      return true;
    default:
      return false;
  }
}

// A refused or accepted start on slot s; false for "not now" (code 1 or an
// empty reply), when the start stays pending.
bool ApplyStartCode(unsigned s) {
  slotstate& slot = v.aSlots[s];
  if (v.nReplyLen == 0) {
    slot.bAmountReport = false;
    slot.bStallCheck = false;
    return false;
  }
  uint8_t nCode = v.aReply[0];
  printf("Response %u\r\n", nCode);
  if (nCode == 1) {
    slot.bAmountReport = false;
    slot.bStallCheck = false;
    return false;
  }
  if (nCode == 0) {
    if (slot.bStallCheck) {
      slot.fLastAmount = 0;
      slot.uStallStamp = os::GetTimeMs();
    }
    slot.nKind = DISPTYPE::NONE;
    slot.iState = DISPSTATE::RUNNING;
    MarkChanged(s);
    return true;
  }
  switch (nCode) {
    case 4: slot.iState = DISPSTATE::REFUSED4; break;
    case 5: slot.iState = DISPSTATE::BUSY; break;
    case 6: slot.iState = DISPSTATE::REFUSED6; break;
    default: slot.iState = DISPSTATE::ERROR; break;
  }
  slot.bAmountReport = false;
  slot.bStallCheck = false;
  slot.nKind = DISPTYPE::NONE;
  MarkChanged(s);
  return true;
}

void SendModule(unsigned n) {
  const ctlmodule& m = v.aModules[n];
  uint8_t a[16] = {};
  a[0] = static_cast<uint8_t>(m.nType);
  a[1] = static_cast<uint8_t>(n);
  uint8_t nLen = 3;
  switch (m.nType) {
    case MODTYPE::FCV:
      a[2] = 0x01;
      a[3] = m.nChan1;
      nLen = 4;
      break;
    case MODTYPE::VOLWM:
      a[2] = 0x11;
      a[3] = m.nChan1;
      PutF32(a + 4, m.afCal[0]);
      nLen = 8;
      break;
    case MODTYPE::VOLSM:
      a[2] = 0x12;
      a[3] = m.nChan1;
      a[4] = m.nChan2;
      PutF32(a + 5, m.afCal[0]);
      nLen = 9;
      break;
    case MODTYPE::QZR:
      a[2] = 0x31;
      a[3] = m.nChan1;
      PutF32(a + 4, m.afCal[0]);
      PutF32(a + 8, m.afCal[1]);
      PutF32(a + 12, m.afCal[2]);
      nLen = 16;
      break;
    default:
      a[2] = 0x00;
      break;
  }
  Send(CMD_MODULE, nLen, a);
}

// Sends a command without payload and moves to the state of its reply.
bool Request(uint8_t nCmd, unsigned uNext) {
  Send(nCmd, 0, nullptr);
  Go(uNext);
  return true;
}

// The items of the run loop, in their fixed priority; each sends one
// request and is true when it was due.
bool SendResync() {
  if (!v.bCtlReset) return false;
  v.bCtlReset = false;
  printf("System was reset\r\n");
  ctl::ResetRuntime();
  return Request(CMD_SYNC, STEP::READY_REPLY);
}

// A lost dispense that the controller still runs is stopped first; the
// slot's own requests wait until it has ended.
bool SendLostStop(unsigned s) {
  if (!SlotBusy(s) || ((v.uLostStopped >> s) & 1u)) return false;
  printf("Stopping dispense %u\r\n", s);
  v.uCurrent = s;
  v.bLostStop = true;
  SendByte(CMD_STOP, static_cast<uint8_t>(s));
  Go(STEP::STOP_REPLY);
  return true;
}

bool SendStop() {
  for (unsigned s = 0; s < CTL_NUM_SLOTS; ++s) {
    slotstate& slot = v.aSlots[s];
    if (SlotLost(s)) {
      if (SendLostStop(s)) return true;
      continue;
    }
    if (slot.nKind != DISPTYPE::NONE || !slot.bStopReq) continue;
    if (!SlotBusy(s)) {
      slot.bStopReq = false;  // nothing runs there to stop
      continue;
    }
    MarkChanged(s);
    slot.iState = DISPSTATE::STOPPING;
    printf("Stopping dispense %u\r\n", s);
    v.uCurrent = s;
    SendByte(CMD_STOP, static_cast<uint8_t>(s));
    Go(STEP::STOP_REPLY);
    return true;
  }
  return false;
}

bool SendFaultRead() {
  if (!v.bReadFaults) return false;
  v.bReadFaults = false;
  return Request(CMD_FAULTINFO, STEP::FAULTS_REPLY);
}

bool SendAmountRead() {
  for (unsigned s = 0; s < CTL_NUM_SLOTS; ++s) {
    if (!v.aSlots[s].bAmountReq) continue;
    printf("Checking amount for %u\r\n", s);
    v.aSlots[s].bAmountReq = false;
    v.uCurrent = s;
    SendByte(CMD_AMOUNT, static_cast<uint8_t>(s));
    Go(STEP::AMOUNT_REPLY);
    return true;
  }
  return false;
}

bool SendNextModule() {
  if (!(v.uStatus & ST_MODULES_OK) || !v.uModulesToSend) return false;
  unsigned n = 0;
  while (!(v.uModulesToSend & (1ull << n))) ++n;
  printf("Sending module %u\r\n", n);
  v.uModulesToSend &= ~(1ull << n);
  v.uCurrent = n;
  SendModule(n);
  Go(STEP::MODULE_REPLY);
  return true;
}

bool SendDelays() {
  if (!(v.uStatus & ST_DELAYS_OK) || !v.bDelaysToSend) return false;
  printf("Sending delays\r\n");
  v.bDelaysToSend = false;
  uint8_t a[2 * CTL_NUM_DELAYS];
  for (unsigned i = 0; i < CTL_NUM_DELAYS; ++i) PutU16(a + 2 * i, v.auDelays[i]);
  Send(CMD_DELAYS, sizeof(a), a);
  Go(STEP::DELAYS_REPLY);
  return true;
}

bool SendFaultReset() {
  if (!v.bResetFaults) return false;
  printf("Reseting faults\r\n");
  v.bResetFaults = false;
  return Request(CMD_RESETFAULTS, STEP::RESETFAULTS_REPLY);
}

bool SendFaultProbe() {
  if ((v.uStatus & ST_BUSY_MASK) || !v.bProbeFaults) return false;
  printf("Probing faults\r\n");
  return Request(CMD_PROBEFAULTS, STEP::PROBE_REPLY);
}

bool SendParams() {
  for (unsigned s = 0; s < CTL_NUM_SLOTS; ++s) {
    slotstate& slot = v.aSlots[s];
    if (!slot.bParamReq) continue;
    slot.bParamReq = false;
    v.uCurrent = s;
    printf("Sending mod params for dispense %u\r\n", s);
    uint8_t a[4 + 4 * 7] = {};
    a[0] = static_cast<uint8_t>(s);
    a[1] = slot.uParamMask;
    unsigned uLen = 4;
    for (unsigned k = 0; k < 7; ++k) {
      if (!(slot.uParamMask & (1u << k))) continue;
      PutU32(a + uLen, slot.auParams[k]);
      uLen += 4;
    }
    Send(CMD_MODPARAMS, static_cast<uint8_t>(uLen), a);
    Go(STEP::PARAMS_REPLY);
    return true;
  }
  return false;
}

// Module parameters, then the pending starts, while the controller takes
// starts.
bool SendSlotWork() {
  if (!(v.uStatus & ST_STARTS_OK)) return false;
  if (SendParams()) return true;
  for (unsigned s = 0; s < CTL_NUM_SLOTS; ++s)
    if (!SlotLost(s) && SendPendingStart(s)) return true;
  return false;
}

void SendPollWhenDue() {
  if (os::GetElapsedMs(v.uPollStamp) < POLL_PERIOD_MS) return;
  Send(CMD_STATUS, 0, nullptr);
  v.uPollStamp = os::GetTimeMs();
  Go(STEP::POLL_REPLY);
}

// One pass of the run loop: the first item that is due sends one request.
void RunLoop() {
  if (SendResync() || SendStop() || SendFaultRead() || SendAmountRead() || SendNextModule() || SendDelays() ||
      SendFaultReset() || SendFaultProbe() || SendSlotWork())
    return;
  SendPollWhenDue();
}

void PrintSystem() {
  printf("System %08X", v.uCaps2);
  printf("%08X ", v.uCaps1);
  for (unsigned i = 9; i < v.nReplyLen; ++i) printf("%02X", v.aReply[i]);
  printf("\r\n");
}

void StoreBoard() {
  unsigned b = v.uCurrent;
  const uint8_t* p = v.aReply;
  ctlboardinfo& info = v.aBoards[b];
  info.nMajor = p[1];
  info.nMinor = p[2];
  info.uBuild = static_cast<uint16_t>(p[3] | (p[4] << 8));
  info.uIdLow = GetU32(p + 5);
  info.uIdHigh = GetU32(p + 9);
  if (p[0] & 1) v.uPresent |= static_cast<uint16_t>(1u << b);
  if (p[0] & 2) v.uConflicted |= static_cast<uint16_t>(1u << b);
  if (p[0] & 1) {
    printf("Board %u: ", b);
    printf("v%u.", info.nMajor);
    printf("%02u.", info.nMinor);
    printf("%03u ", info.uBuild);
    printf("%08X", info.uIdHigh);
    printf("%08X", info.uIdLow);
    if (p[0] & 2) printf(" Conflicted!");
    printf("\r\n");
  }
}

void TakeSlotAmounts() {
  unsigned uOffset = 4;
  for (unsigned s = 0; s < CTL_NUM_SLOTS; ++s) {
    if (!((v.uStatus >> (ST_AMOUNT_SHIFT + s)) & 1u)) continue;
    if (uOffset + 4 > v.nReplyLen) break;
    float fAmount = GetF32(v.aReply + uOffset);
    uOffset += 4;
    slotstate& slot = v.aSlots[s];
    if (slot.bAmountReport) {
      slot.fAmount = fAmount;
      MarkChanged(s);
    } else if (slot.bStallCheck) {
      slot.fAmount = fAmount;  // the amount poured so far, read for the stall check
    }
    if (StallDue(slot)) StallCheck(slot, s, fAmount);
  }
}

// What the link handed back for the exchange in flight.
struct reply {
  bool bOk;    // a reply came
  bool bFail;  // the exchange failed
  uint8_t nLen;
  bool Any() const { return bOk || bFail; }
};

// A status reply of the polls that only wait for a state: applied and
// reported; false when it is too short to hold the status word.
bool ApplyStatusReply(const reply& r) {
  if (r.nLen < 4) return false;
  ProcessStatus(GetU32(v.aReply));
  RunCallbacks();
  return true;
}

// Start-up: synchronise, start the controller, poll its status every 100 ms
// until it is ready.
void TickHandshake(const reply& r) {
  switch (v.uState) {
    case STEP::SYNC:
      Request(CMD_SYNC, STEP::SYNC_REPLY);
      break;
    case STEP::SYNC_REPLY:
      if (r.bOk) {
        printf("Success!\r\n");
        Send(CMD_STARTUP, 0, nullptr);
        v.uStateStamp = os::GetTimeMs();
        Go(STEP::STARTUP_REPLY);
      } else if (r.bFail) {
        Go(STEP::SYNC);
      }
      break;
    case STEP::STARTUP_REPLY:
      if (!Waited(POLL_PERIOD_MS)) break;
      if (r.bOk)
        Request(CMD_STATUS, STEP::READY_REPLY);
      else if (r.bFail)
        Go(STEP::RESTART);
      break;
    case STEP::READY_REPLY:
      if (!r.Any()) break;
      if (r.bFail || !ApplyStatusReply(r)) {
        Go(STEP::RESTART);
      } else if (v.uStatus & ST_READY) {
        v.bCtlReset = false;
        printf("System ready\r\n");
        Request(CMD_SYSINFO, STEP::SYSINFO_REPLY);
      } else {
        if (v.uStatus & ST_WRONG_BOARD) printf("Wrong board\r\n");
        v.uStateStamp = os::GetTimeMs();
        Go(STEP::READY_WAIT);
      }
      break;
    case STEP::READY_WAIT:
      if (Waited(POLL_PERIOD_MS)) Request(CMD_STATUS, STEP::READY_REPLY);
      break;
  }
}

void StoreSystemInfo(uint8_t nLen) {
  if (nLen >= 4) v.uCaps1 = GetU32(v.aReply);
  if (nLen >= 8) v.uCaps2 = GetU32(v.aReply + 4);
  if (nLen >= 9) v.nSysInfo = v.aReply[8];
  memset(v.aSysInfo, 0, sizeof(v.aSysInfo));
  if (nLen > 9) {
    unsigned uCopy = nLen - 9u;
    if (uCopy > sizeof(v.aSysInfo)) uCopy = sizeof(v.aSysInfo);
    memcpy(v.aSysInfo, v.aReply + 9, uCopy);
  }
}

// Start-up, continued: the system information, then every board in turn.
void TickBoardScan(const reply& r) {
  if (r.bFail) {
    Go(STEP::RESTART);
    return;
  }
  if (!r.bOk) return;
  if (v.uState == STEP::SYSINFO_REPLY) {
    StoreSystemInfo(r.nLen);
    PrintSystem();
    v.uCurrent = 0;
    SendByte(CMD_BOARDINFO, 0);
    Go(STEP::BOARD_REPLY);
    return;
  }
  if (r.nLen >= 13) StoreBoard();
  if (++v.uCurrent >= CTL_NUM_BOARDS) {
    printf("Information read\r\n");
    Go(STEP::POLL);
  } else {
    SendByte(CMD_BOARDINFO, static_cast<uint8_t>(v.uCurrent));
  }
}

// The run: a status poll after every exchange, then the run loop.
void TickPoll(const reply& r) {
  switch (v.uState) {
    case STEP::POLL:
      Send(CMD_STATUS, 0, nullptr);
      v.uPollStamp = os::GetTimeMs();
      Go(STEP::POLL_REPLY);
      break;
    case STEP::POLL_REPLY:
      if (r.bFail) {
        Go(STEP::RECOVER);
      } else if (r.bOk && r.nLen < 4) {
        Go(STEP::POLL);
      } else if (r.bOk) {
        ProcessStatus(GetU32(v.aReply));
        TakeSlotAmounts();
        Go(STEP::RUN);
        v.uCurrent = 0;
        SendStallRead(true);
        RunCallbacks();
      }
      break;
    case STEP::RUN:
      RunLoop();
      break;
  }
}

// The amount reply of a slot whose dispense ended.
void OnAmountReply(const reply& r) {
  slotstate& slot = v.aSlots[v.uCurrent];
  if (r.bFail || r.nLen < 4) {
    slot.bAmountReq = true;  // asked again on a later pass
    Go(r.bFail ? STEP::RECOVER : STEP::POLL);
    return;
  }
  Go(STEP::POLL);
  slot.fAmount = GetF32(v.aReply);
  if (slot.iState == DISPSTATE::ENDING) slot.iState = DISPSTATE::IDLE;
  MarkChanged(v.uCurrent);
}

void OnModuleReply(const reply& r) {
  ctlmodule& m = v.aModules[v.uCurrent];
  if (r.bFail || r.nLen == 0 || v.aReply[0] == 1)
    v.uModulesToSend |= 1ull << v.uCurrent;  // sent again
  else if (m.nStatus != 255)
    m.nStatus = v.aReply[0];
  Go(r.bFail ? STEP::RECOVER : STEP::POLL);
}

// A request whose reply is one code, 0 for done: anything else marks it to
// be sent again.
void OnCodeReply(const reply& r, bool& bSendAgain) {
  if (r.bOk && r.nLen > 0 && v.aReply[0] == 0) {
    Go(STEP::POLL);
    return;
  }
  bSendAgain = true;
  Go(r.bFail ? STEP::RECOVER : STEP::POLL);
}

// The replies of the run loop's requests; each returns to the status poll.
void TickRunReply(const reply& r) {
  if (!r.Any()) return;
  switch (v.uState) {
    case STEP::AMOUNT_REPLY:
      OnAmountReply(r);
      break;
    case STEP::MODULE_REPLY:
      OnModuleReply(r);
      break;
    case STEP::DELAYS_REPLY:
      OnCodeReply(r, v.bDelaysToSend);
      break;
    case STEP::PARAMS_REPLY:
      if (r.bOk && r.nLen > 0) printf("Response %u\r\n", v.aReply[0]);
      OnCodeReply(r, v.aSlots[v.uCurrent].bParamReq);
      break;
    case STEP::RESETFAULTS_REPLY:
      if (r.bFail)
        v.bResetFaults = true;
      else
        v.bReadFaults = true;
      Go(r.bFail ? STEP::RECOVER : STEP::POLL);
      break;
    case STEP::FAULTS_REPLY:
      if (r.bOk && r.nLen >= 64)
        memcpy(v.aFaults, v.aReply, 64);
      else if (r.bOk)
        v.bReadFaults = true;
      Go(r.bFail ? STEP::RECOVER : STEP::POLL);
      break;
    case STEP::STOP_REPLY:
      if (r.bOk && v.bLostStop)
        v.uLostStopped |= static_cast<uint8_t>(1u << v.uCurrent);
      else if (r.bOk)
        v.aSlots[v.uCurrent].bStopReq = false;
      v.bLostStop = false;
      Go(r.bFail ? STEP::RECOVER : STEP::POLL);
      break;
  }
}

// The fault probe: status polls until the probing bit clears. The wait of
// PROBE_WAIT counts from the probe's own stamp, so only the first poll waits.
void TickProbe(const reply& r) {
  if (v.uState == STEP::PROBE_WAIT) {
    if (Waited(POLL_PERIOD_MS)) Request(CMD_STATUS, STEP::PROBE_STATUS_REPLY);
    return;
  }
  if (r.bFail) {
    Go(STEP::RECOVER);
    return;
  }
  if (!r.bOk) return;
  if (v.uState == STEP::PROBE_REPLY) {
    Send(CMD_STATUS, 0, nullptr);
    v.uStateStamp = os::GetTimeMs();
    Go(STEP::PROBE_STATUS_REPLY);
  } else if (!ApplyStatusReply(r) || (v.uStatus & ST_PROBING)) {
    Go(STEP::PROBE_WAIT);
  } else {
    v.bReadFaults = true;
    v.bProbeFaults = false;
    Go(STEP::POLL);
  }
}

// A failed start: the kind stays, so the start goes out again after the
// recovery.
void FailStart(unsigned s) {
  v.aSlots[s].bAmountReport = false;
  v.aSlots[s].bStallCheck = false;
  Go(STEP::RECOVER);
}

void OnStallReply(const reply& r) {
  if (r.nLen >= 4) {
    slotstate& slot = v.aSlots[v.uCurrent];
    float fAmount = GetF32(v.aReply);
    if (slot.bStallCheck) {
      StallCheck(slot, v.uCurrent, fAmount);
      slot.fAmount = fAmount;  // the amount poured so far
    }
    slot.uStallStamp = os::GetTimeMs();
    ++v.uCurrent;
  }
  Go(STEP::RUN);
  if (v.uCurrent < CTL_NUM_SLOTS) SendStallRead(false);
}

void OnWrapStatusReply(const reply& r) {
  unsigned s = v.uCurrent;
  if (r.nLen >= 4) {
    ProcessStatus(GetU32(v.aReply));
    RunCallbacks();
    if (v.uStatus & ST_STARTS_OK) {
      if (!SendPendingStart(s)) {
        StopWrappedMonitors(s);
        Go(STEP::POLL);
      }
      return;
    }
  }
  Send(CMD_STATUS, 0, nullptr);
}

void OnStartReply() {
  unsigned s = v.uCurrent;
  if (ApplyStartCode(s) && v.aSlots[s].iState != DISPSTATE::RUNNING) StopWrappedMonitors(s);
  Go(STEP::POLL);
}

void OnWrapReply() {
  unsigned b = v.uWrapSlot;
  if (ApplyStartCode(b) && v.aSlots[b].iState != DISPSTATE::RUNNING)
    v.aSlots[v.uCurrent].uWrapMask &= static_cast<uint8_t>(~(1u << b));
  Request(CMD_STATUS, STEP::WRAP_STATUS_REPLY);
}

// The replies about the slots: starts, wrapped monitors and stall reads.
void TickSlotReply(const reply& r) {
  if (!r.Any()) return;
  if (r.bFail) {
    if (v.uState == STEP::START_REPLY)
      FailStart(v.uCurrent);
    else if (v.uState == STEP::WRAP_REPLY)
      FailStart(v.uWrapSlot);
    else
      Go(STEP::RECOVER);
    return;
  }
  switch (v.uState) {
    case STEP::START_REPLY:
      OnStartReply();
      break;
    case STEP::WRAP_REPLY:
      OnWrapReply();
      break;
    case STEP::STALL_REPLY:
      OnStallReply(r);
      break;
    case STEP::WRAP_STATUS_REPLY:
      OnWrapStatusReply(r);
      break;
  }
}

// After a failed exchange: wait a second, then two synchronisations. The
// recovery from the start-up starts over with the run-time state reset;
// the one from the run resumes polling, and falls back to starting over
// when both synchronisations fail.
void TickRecovery(const reply& r) {
  const bool bRestart = v.uState < STEP::RECOVER;
  const unsigned uBase = bRestart ? STEP::RESTART : STEP::RECOVER;
  switch (v.uState - uBase) {
    case 0:
      // Starting over resets the run-time state: the dispenses are lost.
      if (bRestart) LoseSlots();
      v.uStateStamp = os::GetTimeMs();
      Go(uBase + 1);
      break;
    case 1:
      if (!Waited(RECOVERY_WAIT_MS)) break;
      Request(CMD_SYNC, uBase + 2);
      break;
    default:
      if (r.bOk) {
        if (bRestart) ctl::ResetRuntime();
        Go(bRestart ? STEP::SYNC : STEP::POLL);
      } else if (r.bFail && v.uState == uBase + 2) {
        Request(CMD_SYNC, uBase + 3);
      } else if (r.bFail) {
        Go(STEP::RESTART);
      }
      break;
  }
}

}  // namespace

namespace ctl {

void Init() {
  v.nReply = REPLY_NONE;
  for (unsigned n = 0; n < CTL_NUM_MODULES; ++n) {
    v.aModules[n] = ctlmodule{};
    v.aModules[n].nType = MODTYPE::FCV;
    v.aModules[n].nChan1 = static_cast<uint8_t>(n);
  }
  for (uint16_t& d : v.auDelays) d = 0;
  v.auDelays[2] = 50;
  v.auDelays[4] = 75;
  v.uChanged = 0;
  for (slotstate& slot : v.aSlots) slot = slotstate{};
  for (slotstate& slot : v.aSlots)
    for (int32_t& m : slot.aiModules) m = -1;
  v.uStatus = 0;
  // Whatever the controller runs when the process starts is no dispense of
  // this process.
  v.uLostMask = (1u << CTL_NUM_SLOTS) - 1;
  v.bLostStop = false;
  ResetRuntime();
  v.uState = 0;
}

void ResetRuntime() {
  memset(v.aBoards, 0, sizeof(v.aBoards));
  v.uPresent = v.uConflicted = 0;
  v.uCaps1 = v.uCaps2 = 0;
  v.nSysInfo = 0xFF;
  memset(v.aSysInfo, 0, sizeof(v.aSysInfo));
  memset(v.aFaults, 0, sizeof(v.aFaults));
  v.bCtlReset = v.bResetFaults = v.bProbeFaults = false;
  v.bReadFaults = true;
  LoseSlots();
  for (slotstate& slot : v.aSlots) {
    slot.nKind = DISPTYPE::NONE;
    slot.bStopReq = slot.bAmountReq = false;
    slot.uWrapMask = 0;
    slot.bStallCheck = false;
    slot.bStalled = false;
    slot.fLastAmount = 0;
    slot.fAmount = 0;
  }
  v.uModulesToSend = ~0ull;
  v.bDelaysToSend = true;
}

void OnCommResponse(uint8_t nLen, const uint8_t* pPayload) {
  v.nReply = REPLY_OK;
  v.nReplyLen = nLen;
  if (nLen) memcpy(v.aReply, pPayload, nLen);
}

void OnCommFail() {
  printf("Fail\r\n");
  v.nReply = REPLY_FAIL;
}

void Tick() {
  if (!comm::IsIdle()) return;
  const reply r{v.nReply == REPLY_OK, v.nReply == REPLY_FAIL, v.nReplyLen};
  switch (v.uState) {
    case STEP::SYNC:
    case STEP::SYNC_REPLY:
    case STEP::STARTUP_REPLY:
    case STEP::READY_REPLY:
    case STEP::READY_WAIT:
      TickHandshake(r);
      break;
    case STEP::SYSINFO_REPLY:
    case STEP::BOARD_REPLY:
      TickBoardScan(r);
      break;
    case STEP::POLL:
    case STEP::POLL_REPLY:
    case STEP::RUN:
      TickPoll(r);
      break;
    case STEP::AMOUNT_REPLY:
    case STEP::MODULE_REPLY:
    case STEP::DELAYS_REPLY:
    case STEP::RESETFAULTS_REPLY:
    case STEP::FAULTS_REPLY:
    case STEP::STOP_REPLY:
    case STEP::PARAMS_REPLY:
      TickRunReply(r);
      break;
    case STEP::PROBE_REPLY:
    case STEP::PROBE_STATUS_REPLY:
    case STEP::PROBE_WAIT:
      TickProbe(r);
      break;
    case STEP::START_REPLY:
    case STEP::STALL_REPLY:
    case STEP::WRAP_REPLY:
    case STEP::WRAP_STATUS_REPLY:
      TickSlotReply(r);
      break;
    case STEP::RESTART:
    case STEP::RESTART_WAIT:
    case STEP::RESTART_SYNC:
    case STEP::RESTART_SYNC2:
    case STEP::RECOVER:
    case STEP::RECOVER_WAIT:
    case STEP::RECOVER_SYNC:
    case STEP::RECOVER_SYNC2:
      TickRecovery(r);
      break;
    default:
      DBG_ASSERT(0);
  }
}

void SetModule(unsigned nModule, const ctlmodule* pModule) {
  DBG_ASSERT(pModule);
  DBG_ASSERT(nModule<CTL_NUM_MODULES);
  DBG_ASSERT((pModule->nType!=MODTYPE::VOLWM)||(pModule->afCal[0]>0.0f));
  DBG_ASSERT((pModule->nType!=MODTYPE::VOLSM)||(pModule->afCal[0]>0.0f));

  // A channel drives one module: whatever occupied the new module's
  // channels before is switched off.
  auto clearChannel = [](uint8_t nChan) {
    for (unsigned n = 0; n < CTL_NUM_MODULES; ++n) {
      ctlmodule& m = v.aModules[n];
      bool bSingle = m.nType == MODTYPE::FCV || m.nType == MODTYPE::VOLWM || m.nType == MODTYPE::QZR;
      bool bOccupies = (bSingle && m.nChan1 == nChan) ||
                       (m.nType == MODTYPE::VOLSM && (m.nChan1 == nChan || m.nChan2 == nChan));
      if (!bOccupies) continue;
      m.nType = MODTYPE::NONE;
      v.uModulesToSend |= 1ull << n;
    }
  };
  switch (pModule->nType) {
    case MODTYPE::FCV:
    case MODTYPE::VOLWM:
    case MODTYPE::QZR:
      clearChannel(pModule->nChan1);
      break;
    case MODTYPE::VOLSM:
      clearChannel(pModule->nChan1);
      clearChannel(pModule->nChan2);
      break;
    default:
      break;
  }
  v.aModules[nModule] = *pModule;
  v.aModules[nModule].nStatus = pModule->nType > MODTYPE::QZR ? 255 : 1;
  v.uModulesToSend |= 1ull << nModule;
}

const ctlmodule* GetModule(unsigned nModule) {
  DBG_ASSERT(nModule<CTL_NUM_MODULES);
  return &v.aModules[nModule];
}

void SetDelay(unsigned nDelayIdx, uint16_t uValue) {
  DBG_ASSERT(nDelayIdx<12);
  v.auDelays[nDelayIdx] = uValue;
  v.bDelaysToSend = true;
}

uint16_t GetDelay(unsigned nDelayIdx) {
  DBG_ASSERT(nDelayIdx<12);
  return v.auDelays[nDelayIdx];
}

bool IsBoardPresent(unsigned nBoardIdx) {
  DBG_ASSERT(nBoardIdx<16);
  return (v.uPresent >> nBoardIdx) & 1u;
}

bool IsBoardConflicted(unsigned nBoardIdx) {
  DBG_ASSERT(nBoardIdx<16);
  return (v.uConflicted >> nBoardIdx) & 1u;
}

const ctlboardinfo* GetBoardInfo(unsigned nBoardIdx) {
  DBG_ASSERT(nBoardIdx<16);
  return &v.aBoards[nBoardIdx];
}

bool HasCapabilities(uint32_t uMask1, uint32_t uMask2) {
  return (v.uCaps1 & uMask1) == uMask1 && (v.uCaps2 & uMask2) == uMask2;
}

void ProbeFaults() { v.bProbeFaults = true; }

// A fault-information read counts as pending until its reply is in.
bool IsFaultProbeDone() { return !v.bProbeFaults && !v.bReadFaults && v.uState != STEP::FAULTS_REPLY; }

unsigned GetModuleFaults(unsigned nModule) {
  DBG_ASSERT(nModule<256);
  unsigned uByte = nModule / 8, uBit = nModule % 8;
  return ((v.aFaults[uByte] >> uBit) & 1u) | (((v.aFaults[32 + uByte] >> uBit) & 1u) << 1);
}

unsigned GetSystemStatus() {
  if (v.uStatus & ST_WRONG_BOARD) return 5;
  if (v.uStatus & ST_BIT11) return 4;
  if (v.uState < STEP::SYSINFO_REPLY || v.uState >= STEP::RESTART) return 3;
  if (v.uStatus & ST_BIT10) return 2;
  for (const ctlmodule& m : v.aModules)
    if (m.nStatus >= 2) return 1;
  return 0;
}

namespace {

// Common start bookkeeping; false when the controller reports the slot busy.
slotstate* BeginStart(unsigned nSlot) {
  slotstate& slot = v.aSlots[nSlot];
  MarkChanged(nSlot);
  // Busy with a dispense of its own, the slot takes the start as that one;
  // a lost dispense is not the caller's, so the start waits for its end.
  if (SlotBusy(nSlot) && !SlotLost(nSlot)) {
    slot.iState = DISPSTATE::BUSY;
    return nullptr;
  }
  slot.fAmount = 0;
  slot.bStalled = false;
  slot.iState = DISPSTATE::STARTING;
  return &slot;
}

void StoreMonitor(slotstate& slot, int32_t nModule, uint32_t uFlags, uint8_t nGateNibble, unsigned nGateDataCnt,
                  const uint8_t* pGateData) {
  slot.aiModules[0] = nModule;
  slot.aiModules[1] = (nGateNibble & 0x0F) | static_cast<int32_t>(nGateDataCnt << 4);
  // Only the gate bytes given are read; the rest of the record is zero.
  for (unsigned i = 0; i < CTL_MAX_GATE_DATA; ++i)
    slot.aiModules[2 + i] = pGateData && i < nGateDataCnt ? pGateData[i] : 0;
  slot.uFlags = uFlags;
}

}  // namespace

void StartDispense(unsigned nSlot, const int32_t* aiModList, uint32_t uFlags, float fTarget, float fRatio) {
  DBG_ASSERT(nSlot<4);
  DBG_ASSERT(aiModList);
  slotstate* pSlot = BeginStart(nSlot);
  if (!pSlot) return;
  memcpy(pSlot->aiModules, aiModList, sizeof(pSlot->aiModules));
  pSlot->uFlags = uFlags;
  pSlot->fTarget = fTarget;
  pSlot->fRatio = fRatio;
  pSlot->nKind = DISPTYPE::NORMAL;
}

void StartCalibration(unsigned nSlot, int32_t nModule, uint32_t uFlags, float fValue1, float fValue2) {
  DBG_ASSERT(nSlot<4);
  slotstate* pSlot = BeginStart(nSlot);
  if (!pSlot) return;
  pSlot->aiModules[0] = nModule;
  pSlot->uFlags = uFlags;
  pSlot->fTarget = fValue1;
  pSlot->fValue2 = fValue2;
  pSlot->nKind = DISPTYPE::CALIBRATION;
}

void StartFlowMonitor(int32_t nModule, unsigned nSlot, uint32_t uFlags, uint8_t nGateNibble, unsigned nGateDataCnt,
                      const uint8_t* pGateData) {
  DBG_ASSERT(nSlot<4);
  DBG_ASSERT(nGateDataCnt<=5);
  slotstate* pSlot = BeginStart(nSlot);
  if (!pSlot) return;
  StoreMonitor(*pSlot, nModule, uFlags, nGateNibble, nGateDataCnt, pGateData);
  pSlot->nKind = DISPTYPE::FMMONITOR;
}

void StartWrapFlowMonitor(unsigned nWrapSlot, int32_t nModule, unsigned nSlot, uint32_t uFlags, uint8_t nGateNibble,
                          unsigned nGateDataCnt, const uint8_t* pGateData) {
  DBG_ASSERT(nWrapSlot<4);
  DBG_ASSERT(nSlot<4);
  DBG_ASSERT(nGateDataCnt<=5);
  slotstate* pSlot = BeginStart(nSlot);
  if (!pSlot) return;
  StoreMonitor(*pSlot, nModule, uFlags, nGateNibble, nGateDataCnt, pGateData);
  pSlot->nKind = DISPTYPE::FMWRAP;
  v.aSlots[nWrapSlot].uWrapMask |= static_cast<uint8_t>(1u << nSlot);
}

void StopDispense(unsigned nSlot) {
  DBG_ASSERT(nSlot<4);
  slotstate& slot = v.aSlots[nSlot];
  if (slot.nKind == DISPTYPE::FMWRAP) slot.nKind = DISPTYPE::FMMONITOR;
  slot.bStopReq = true;
  for (slotstate& other : v.aSlots) other.uWrapMask &= static_cast<uint8_t>(~(1u << nSlot));
}

int32_t GetDispenseState(unsigned nSlot) {
  DBG_ASSERT(nSlot<4);
  slotstate& slot = v.aSlots[nSlot];
  int32_t iState = slot.iState;
  if (iState < 0) {
    slot.iState = DISPSTATE::IDLE;
    MarkChanged(nSlot);
  } else if (iState == DISPSTATE::BUSY) {
    slot.iState = DISPSTATE::RUNNING;
    MarkChanged(nSlot);
  }
  return iState;
}

bool IsFlowStalled(unsigned nSlot) {
  DBG_ASSERT(nSlot<4);
  return v.aSlots[nSlot].bStalled;
}

float GetDispensedAmount(unsigned nSlot) {
  DBG_ASSERT(nSlot<4);
  return v.aSlots[nSlot].fAmount;
}

void SetModParams(unsigned nSlot, uint8_t nParamValid, const uint32_t* auParams) {
  DBG_ASSERT(nSlot<4);
  DBG_ASSERT(!(nParamValid&0x80));
  slotstate& slot = v.aSlots[nSlot];
  slot.uParamMask = nParamValid;
  for (unsigned k = 0; k < 7; ++k) slot.auParams[k] = auParams ? auParams[k] : 0;
  slot.bParamReq = true;
}

void SetSlotCallback(unsigned nSlot, uint32_t uMask, void* pCtx, slotcallback pfn) {
  DBG_ASSERT(nSlot<4);
  slotstate& slot = v.aSlots[nSlot];
  slot.pfnCb = pfn;
  slot.pCbCtx = pfn ? pCtx : nullptr;
  slot.uCbMask = pfn ? (uMask | (1u << nSlot)) : 0;
}

}  // namespace ctl
