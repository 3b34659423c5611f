#include "ctlsim/controller.h"

#include <stddef.h>
#include <string.h>

#include <utility>

#include "ctlsim/frame.h"

namespace ctlsim {

namespace {

enum : uint8_t {
  CMD_SYNC = 0,
  CMD_REPEAT = 1,
  CMD_STATUS = 2,
  CMD_DELAYS = 3,
  CMD_MODULE = 4,
  CMD_DISPENSE = 5,
  CMD_STOP = 6,
  CMD_AMOUNT = 7,
  CMD_CALIBRATE = 8,
  CMD_PARAMS = 9,
  CMD_FMMONITOR = 10,
  CMD_BOARD = 16,
  CMD_FAULTS = 17,
  CMD_RESETFAULTS = 18,
  CMD_PROBE = 19,
  CMD_AFTERSYNC = 20,
  CMD_SYSINFO = 21,
};

constexpr uint32_t ST_READY = 1u << 0;
constexpr uint32_t ST_ACCEPTING = (1u << 1) | (1u << 2) | (1u << 3);  // delays, modules, starts
constexpr unsigned ST_BUSY_SHIFT = 4;
constexpr uint32_t ST_PROBING = 1u << 8;
constexpr uint32_t ST_FAULTS_CHANGED = 1u << 9;
constexpr uint32_t ST_WRONG_BOARD = 1u << 13;
constexpr unsigned ST_AMOUNT_SHIFT = 20;
constexpr uint32_t ST_AMOUNT_BITS = 0xFu << ST_AMOUNT_SHIFT;

constexpr uint32_t FLAG_AMOUNT_REPORT = 1u << 5;

// Start reply codes; a malformed start is refused with a code the host
// reads as an error rather than as "try again", so it cannot loop.
constexpr uint8_t START_OK = 0;
constexpr uint8_t START_BUSY = 5;
constexpr uint8_t START_MALFORMED = 2;
// Module status for a record the boards cannot take.
constexpr uint8_t MODULE_REFUSED = 2;

// Half a frame left on the line this long is given up, so that the next
// request is not swallowed as the body of a broken one.
constexpr uint32_t RX_GAP_MS = 100;

bool IsDue(uint32_t uNowMs, uint32_t uAtMs) { return static_cast<int32_t>(uNowMs - uAtMs) >= 0; }

bool IsMetered(uint8_t nTypeCode) { return nTypeCode == 0x11 || nTypeCode == 0x12 || nTypeCode == 0x31; }

// Payload length of command 4 for each type code; 0 for codes the boards do not know.
size_t ModuleCmdLen(uint8_t nTypeCode) {
  switch (nTypeCode) {
    case 0x00: return 3;
    case 0x01: return 4;
    case 0x11: return 8;
    case 0x12: return 9;
    case 0x31: return 16;
    default: return 0;
  }
}

}  // namespace

controller::controller() = default;

void controller::Receive(const uint8_t* p, size_t n, uint32_t uNowMs) {
  Advance(uNowMs);
  if (knobs.bStopReading || n == 0) return;
  if (!m_vIn.empty() && IsDue(uNowMs, m_uLastRxMs + RX_GAP_MS)) {
    if (m_pLog) {
      fprintf(m_pLog, "[%5u.%03u] rx timeout: %zu bytes dropped\n", uNowMs / 1000, uNowMs % 1000, m_vIn.size());
      fflush(m_pLog);
    }
    m_vIn.clear();
  }
  m_vIn.insert(m_vIn.end(), p, p + n);
  m_uLastRxMs = uNowMs;
  ParseInput(uNowMs);
}

// Hunts B1 FB, checks the header sum and the CRC; on a failed check only
// the first byte is given up, so a frame starting inside it is still found.
void controller::ParseInput(uint32_t uNowMs) {
  size_t uDropped = 0;
  for (;;) {
    size_t i = 0;
    while (i < m_vIn.size() && !(m_vIn[i] == FRAME_START1 && (i + 1 == m_vIn.size() || m_vIn[i + 1] == FRAME_START2))) ++i;
    uDropped += i;
    m_vIn.erase(m_vIn.begin(), m_vIn.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_vIn.size() < FRAME_HEADER_LEN) break;
    if (HeaderSum(m_vIn.data()) != m_vIn[5]) {
      m_vIn.erase(m_vIn.begin());
      ++uDropped;
      continue;
    }
    size_t uLen = m_vIn[3] + FRAME_OVERHEAD;
    if (m_vIn.size() < uLen) break;
    uint16_t uCrc = Crc16(m_vIn.data(), uLen - 2);
    if (GetU16(&m_vIn[uLen - 2]) != uCrc) {
      m_vIn.erase(m_vIn.begin());
      ++uDropped;
      continue;
    }
    rxframe f;
    f.uTimeMs = uNowMs;
    f.nCmd = m_vIn[2];
    f.nSeq = m_vIn[4];
    f.payload.assign(m_vIn.begin() + FRAME_HEADER_LEN, m_vIn.begin() + static_cast<std::ptrdiff_t>(uLen - 2));
    f.raw.assign(m_vIn.begin(), m_vIn.begin() + static_cast<std::ptrdiff_t>(uLen));
    m_vIn.erase(m_vIn.begin(), m_vIn.begin() + static_cast<std::ptrdiff_t>(uLen));
    if (uDropped && m_pLog) {
      fprintf(m_pLog, "[%5u.%03u] rx garbage: %zu bytes dropped\n", uNowMs / 1000, uNowMs % 1000, uDropped);
    }
    uDropped = 0;
    m_vReceived.push_back(f);
    LogFrame(f);
    // A silent controller hears the request but neither acts on it nor answers.
    if (!knobs.bSilent) HandleFrame(f, uNowMs);
  }
  if (uDropped && m_pLog) {
    fprintf(m_pLog, "[%5u.%03u] rx garbage: %zu bytes dropped\n", uNowMs / 1000, uNowMs % 1000, uDropped);
    fflush(m_pLog);
  }
}

void controller::LogFrame(const rxframe& f) {
  if (!m_pLog) return;
  fprintf(m_pLog, "[%5u.%03u] rx cmd=%02X seq=%02X len=%zu:", f.uTimeMs / 1000, f.uTimeMs % 1000, f.nCmd, f.nSeq,
          f.payload.size());
  for (uint8_t b : f.raw) fprintf(m_pLog, " %02X", b);
  fputc('\n', m_pLog);
  fflush(m_pLog);
}

size_t controller::Read(uint8_t* p, size_t uMax, uint32_t uNowMs) {
  Advance(uNowMs);
  size_t n = 0;
  while (n < uMax && !m_qOut.empty() && IsDue(uNowMs, m_qOut.front().uReadyMs)) {
    p[n++] = m_qOut.front().nByte;
    m_qOut.pop_front();
  }
  return n;
}

bool controller::HasOutput() const { return !m_qOut.empty(); }

bool controller::IsReadable(uint32_t uNowMs) const {
  return !m_qOut.empty() && IsDue(uNowMs, m_qOut.front().uReadyMs);
}

void controller::Advance(uint32_t uNowMs) {
  m_uNowMs = uNowMs;
  for (unsigned s = 0; s < 4; ++s) {
    slotsim& slot = m_aSlots[s];
    if (!slot.bBusy) continue;
    uint32_t uStep = uNowMs - slot.uLastAdvanceMs;
    if (static_cast<int32_t>(uStep) <= 0) continue;  // time did not move (or went back)
    slot.uLastAdvanceMs = uNowMs;
    // Timed dispenses count seconds; metered ones count what the meter sees.
    const modulesim* pFirst = slot.aModules[0] >= 0 && slot.aModules[0] < 64 ? &m_aModules[slot.aModules[0]] : nullptr;
    bool bMetered = pFirst && pFirst->bSet && IsMetered(pFirst->nTypeCode);
    double dRate = slot.nCmd == CMD_FMMONITOR ? fMeterPerSec : bMetered ? fFlowPerSec : 1.0;
    m_adAmount[s] += dRate * uStep / 1000.0;
    // A calibration dispense runs for its duration in seconds, whatever
    // the module counts meanwhile.
    if (slot.nCmd == CMD_CALIBRATE && bMetered) {
      const double dSeconds = (uNowMs - slot.uStartMs) / 1000.0;
      if (slot.fTarget > 0 && dSeconds >= slot.fTarget) {
        m_adAmount[s] = fFlowPerSec * slot.fTarget;
        slot.bBusy = false;
      }
    } else if (slot.fTarget > 0 && m_adAmount[s] >= slot.fTarget) {
      m_adAmount[s] = slot.fTarget;
      slot.bBusy = false;
    }
    slot.fAmount = static_cast<float>(m_adAmount[s]);
  }
  if (m_bProbing && IsDue(uNowMs, m_uProbeEndMs)) {
    m_bProbing = false;
    m_bFaultChanged = true;
  }
}

void controller::Reset() {
  for (unsigned s = 0; s < 4; ++s) {
    m_aSlots[s] = slotsim();
    m_adAmount[s] = 0;
  }
  for (modulesim& m : m_aModules) m = modulesim();
  memset(m_auDelays, 0, sizeof(m_auDelays));
  m_bReady = false;
  m_bProbing = false;
  m_bFaultChanged = false;
  m_vIn.clear();
  m_qOut.clear();
  m_vLastReply.clear();
}

size_t controller::CountCommand(uint8_t nCmd) const {
  size_t n = 0;
  for (const rxframe& f : m_vReceived) n += f.nCmd == nCmd;
  return n;
}

uint32_t controller::StatusWord() const {
  uint32_t w = ST_ACCEPTING;
  if (m_bReady) w |= ST_READY;
  for (unsigned s = 0; s < 4; ++s) {
    if (m_aSlots[s].bBusy) w |= 1u << (ST_BUSY_SHIFT + s);
  }
  if (m_bProbing) w |= ST_PROBING;
  if (m_bFaultChanged) w |= ST_FAULTS_CHANGED;
  if (knobs.bWrongBoard) w |= ST_WRONG_BOARD;
  // The amount bits describe the payload of one reply, so the knobs leave them alone.
  w &= ~(knobs.uStatusClear & ~ST_AMOUNT_BITS);
  w |= knobs.uStatusSet & ~ST_AMOUNT_BITS;
  return w;
}

std::vector<uint8_t> controller::StatusReply() {
  uint32_t w = StatusWord();
  if (knobs.uNotReadyPolls) {
    --knobs.uNotReadyPolls;
    w &= ~ST_READY;
  }
  std::vector<uint8_t> amounts;
  for (unsigned s = 0; s < 4; ++s) {
    const slotsim& slot = m_aSlots[s];
    if (slot.bBusy && (slot.uFlags & FLAG_AMOUNT_REPORT)) {
      w |= 1u << (ST_AMOUNT_SHIFT + s);
      PutFloat(&amounts, slot.fAmount);
    }
  }
  std::vector<uint8_t> r;
  PutU32(&r, w);
  r.insert(r.end(), amounts.begin(), amounts.end());
  return r;
}

std::vector<uint8_t> controller::SetModuleCmd(const std::vector<uint8_t>& p) {
  if (p.size() < 3) return {MODULE_REFUSED};
  uint8_t nIndex = p[1], nCode = p[2];
  size_t uNeed = ModuleCmdLen(nCode);
  if (nIndex >= 64 || uNeed == 0 || p.size() != uNeed) return {MODULE_REFUSED};
  modulesim m;
  m.nType = p[0];
  m.nTypeCode = nCode;
  m.bSet = true;
  switch (nCode) {
    case 0x01:
      m.nChannel1 = p[3];
      break;
    case 0x11:
      m.nChannel1 = p[3];
      m.afCal[0] = GetFloat(&p[4]);
      break;
    case 0x12:
      m.nChannel1 = p[3];
      m.nChannel2 = p[4];
      m.afCal[0] = GetFloat(&p[5]);
      break;
    case 0x31:
      m.nChannel1 = p[3];
      for (int i = 0; i < 3; ++i) m.afCal[i] = GetFloat(&p[4 + 4 * i]);
      break;
    default:
      break;
  }
  m_aModules[nIndex] = m;
  return {0};
}

// Commands 5, 8 and 10; the slot is the low two bits of the flags.
uint8_t controller::StartCmd(uint8_t nCmd, const std::vector<uint8_t>& p, uint32_t uNowMs) {
  slotsim slot;
  slot.nCmd = nCmd;
  if (nCmd == CMD_DISPENSE) {
    if (p.size() != 20) return START_MALFORMED;
    for (int k = 0; k < 7; ++k) slot.aModules[k] = (p[7] >> k) & 1 ? p[k] : -1;
    slot.uFlags = GetU16(&p[8]);
    slot.fRatio = GetFloat(&p[12]);
    slot.fTarget = GetFloat(&p[16]);
  } else if (nCmd == CMD_CALIBRATE) {
    if (p.size() != 10) return START_MALFORMED;
    slot.aModules[0] = p[0];
    slot.uFlags = p[1];
    slot.fTarget = GetFloat(&p[2]);
    slot.fRatio = GetFloat(&p[6]);
  } else {
    if (p.size() < 6 || p.size() != 6u + (p[5] >> 4)) return START_MALFORMED;
    slot.aModules[0] = p[0];
    slot.aModules[1] = p[5];
    for (size_t k = 6; k < p.size() && k < 11; ++k) slot.aModules[k - 4] = p[k];
    slot.uFlags = GetU16(&p[1]);
  }
  unsigned s = slot.uFlags & 3;
  if (m_aSlots[s].bBusy) return START_BUSY;
  slot.bBusy = true;
  slot.uStartMs = slot.uLastAdvanceMs = uNowMs;
  m_aSlots[s] = slot;
  m_adAmount[s] = 0;
  return START_OK;
}

// Command 9: slot, 7-bit mask, two spare bytes, one word per mask bit.
uint8_t controller::ParamsCmd(const std::vector<uint8_t>& p) const {
  if (p.size() < 4 || p[0] >= 4 || (p[1] & 0x80)) return 1;
  unsigned uBits = 0;
  for (int k = 0; k < 7; ++k) uBits += (p[1] >> k) & 1;
  return p.size() == 4 + 4 * uBits ? 0 : 1;
}

void controller::HandleFrame(const rxframe& f, uint32_t uNowMs) {
  if (f.nCmd == CMD_REPEAT && f.nSeq == 0) {
    // Resends the last reply as it was first built, even if the knobs
    // spoiled that first sending; nothing is sent when there is none.
    if (!m_vLastReply.empty()) {
      std::vector<uint8_t> last = m_vLastReply;
      SendFrame(last, uNowMs);
    }
    return;
  }
  if (knobs.aiRefuse[f.nCmd] >= 0) {
    // A refused command is not carried out; the reply is the one code.
    QueueReply(f.nCmd, f.nSeq, {static_cast<uint8_t>(knobs.aiRefuse[f.nCmd])}, uNowMs);
    return;
  }
  const std::vector<uint8_t>& p = f.payload;
  std::vector<uint8_t> r;
  switch (f.nCmd) {
    case CMD_SYNC:
      m_bReady = true;
      PutU32(&r, StatusWord());
      break;
    case CMD_STATUS:
      r = StatusReply();
      break;
    case CMD_DELAYS:
      if (p.size() == 24) {
        for (unsigned i = 0; i < 12; ++i) m_auDelays[i] = GetU16(&p[2 * i]);
        r = {0};
      } else {
        r = {1};
      }
      break;
    case CMD_MODULE:
      r = SetModuleCmd(p);
      break;
    case CMD_DISPENSE:
    case CMD_CALIBRATE:
    case CMD_FMMONITOR:
      r = {StartCmd(f.nCmd, p, uNowMs)};
      break;
    case CMD_STOP:
      if (!p.empty() && p[0] < 4 && m_aSlots[p[0]].bBusy) {
        m_aSlots[p[0]].bBusy = false;
        m_aSlots[p[0]].bStopped = true;
      }
      break;
    case CMD_AMOUNT:
      if (!p.empty() && p[0] < 4) PutFloat(&r, m_aSlots[p[0]].fAmount);
      break;
    case CMD_PARAMS:
      r = {ParamsCmd(p)};
      break;
    case CMD_BOARD: {
      boardsim b;
      if (!p.empty() && p[0] < 16) b = aBoards[p[0]];
      r.push_back(static_cast<uint8_t>((b.bPresent ? 1 : 0) | (b.bConflicted ? 2 : 0)));
      r.push_back(b.nMajor);
      r.push_back(b.nMinor);
      PutU16(&r, b.uBuild);
      PutU32(&r, b.uIdLow);
      PutU32(&r, b.uIdHigh);
      break;
    }
    case CMD_FAULTS:
      r.assign(aFaultMaps, aFaultMaps + sizeof(aFaultMaps));
      m_bFaultChanged = false;
      break;
    case CMD_RESETFAULTS:
      memset(aFaultMaps, 0, sizeof(aFaultMaps));
      break;
    case CMD_PROBE:
      m_bProbing = true;
      m_uProbeEndMs = uNowMs + uProbeMs;
      break;
    case CMD_SYSINFO:
      PutU32(&r, uCaps1);
      PutU32(&r, uCaps2);
      r.push_back(nSysInfoByte);
      r.insert(r.end(), sysInfo.begin(), sysInfo.end());
      break;
    default:  // command 20 and anything the boards do not know: empty reply
      break;
  }
  QueueReply(f.nCmd, f.nSeq, r, uNowMs);
}

void controller::QueueReply(uint8_t nCmd, uint8_t nSeq, const std::vector<uint8_t>& payload, uint32_t uNowMs) {
  m_vLastReply = BuildFrame(nCmd, nSeq, payload);
  SendFrame(m_vLastReply, uNowMs);
}

void controller::SendFrame(const std::vector<uint8_t>& frame, uint32_t uNowMs) {
  if (knobs.uDropReplies) {
    --knobs.uDropReplies;
    return;
  }
  std::vector<uint8_t> out = frame;
  bool bReseal = false;
  if (knobs.uWrongCmd) {
    --knobs.uWrongCmd;
    out[2] = static_cast<uint8_t>(out[2] + 0x40);
    bReseal = true;
  }
  if (knobs.uWrongSeq) {
    --knobs.uWrongSeq;
    out[4] = static_cast<uint8_t>(out[4] + 1);
    bReseal = true;
  }
  if (bReseal) SealFrame(&out);
  if (knobs.uBadHeaderSum) {
    // Only the sum is wrong: the CRC is taken over the spoiled header.
    --knobs.uBadHeaderSum;
    out[5] = static_cast<uint8_t>(out[5] + 1);
    uint16_t crc = Crc16(out.data(), out.size() - 2);
    out[out.size() - 2] = static_cast<uint8_t>(crc);
    out[out.size() - 1] = static_cast<uint8_t>(crc >> 8);
  }
  if (knobs.uBadCrc) {
    // Swapping equal bytes would change nothing, so then one is inverted.
    --knobs.uBadCrc;
    uint8_t& lo = out[out.size() - 2];
    uint8_t& hi = out[out.size() - 1];
    if (lo == hi) hi = static_cast<uint8_t>(~hi);
    else std::swap(lo, hi);
  }
  if (!knobs.noise.empty()) {
    out.insert(out.begin(), knobs.noise.begin(), knobs.noise.end());
    knobs.noise.clear();
  }
  uint32_t uReady = uNowMs + knobs.uReplyDelayMs;
  for (size_t i = 0; i < out.size(); ++i) {
    uint32_t uAt = uReady;
    if (knobs.uSplitBytes) uAt += static_cast<uint32_t>(i / knobs.uSplitBytes) * knobs.uSplitGapMs;
    m_qOut.push_back({uAt, out[i]});
  }
}

void SampleBoards(controller* pCtl) {
  boardsim& b = pCtl->aBoards[0];
  b = boardsim();
  b.bPresent = true;
  b.nMajor = 3;
  b.nMinor = 4;
  b.uBuild = 112;
  // The low word's bit 1 marks an expansion board; this is a main board.
  b.uIdHigh = 0x0041C7E2;
  b.uIdLow = 0x9D05B3F1;
}

}  // namespace ctlsim
