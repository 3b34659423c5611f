// A simulated dispense controller: a model of the controller boards that
// speaks the framed serial protocol byte for byte, with fault knobs.
//
// It is used two ways: in-process behind a fake serial port (fakeport.h) on
// the test's fake clock, and as the daemon bin/ctlsim on a pseudo-terminal.
// The model never reads a clock itself: every call passes "now" in ms.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ctlsim {

// One frame received from the host, as logged.
struct rxframe {
  uint32_t uTimeMs;
  uint8_t nCmd;
  uint8_t nSeq;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> raw;  // the whole frame as received
};

struct boardsim {
  bool bPresent = false;
  bool bConflicted = false;
  uint8_t nMajor = 1, nMinor = 2;
  uint16_t uBuild = 3;
  uint32_t uIdLow = 0, uIdHigh = 0;
};

struct modulesim {
  uint8_t nType = 0;      // module type byte as sent (MODTYPE)
  uint8_t nTypeCode = 0;  // 0x00, 0x01, 0x11, 0x12, 0x31
  uint8_t nChannel1 = 0, nChannel2 = 0;
  float afCal[3] = {0, 0, 0};
  bool bSet = false;
};

struct slotsim {
  bool bBusy = false;
  uint8_t nCmd = 0;        // command that started it: 5, 8 or 10
  uint32_t uFlags = 0;     // flags word as received
  int aModules[7] = {-1, -1, -1, -1, -1, -1, -1};
  float fTarget = 0;       // 0: runs until stopped
  float fRatio = 0;
  float fAmount = 0;       // seconds (FCV) or ounces (metered)
  uint32_t uStartMs = 0;
  uint32_t uLastAdvanceMs = 0;
  bool bStopped = false;
};

// Fault knobs. Counters apply to the next N reply frames (repeats included)
// and count down. The last reply is kept as it was built, so a repeat after
// a spoiled reply brings the good one (unless a counter spoils it again).
struct faults {
  bool bSilent = false;          // hear and log requests, but neither act on them nor answer
  bool bStopReading = false;     // do not even consume input (daemon: leave it in the pty)
  unsigned uDropReplies = 0;     // replies (repeats included) not sent
  uint32_t uReplyDelayMs = 0;    // a reply becomes readable this long after its request
  unsigned uSplitBytes = 0;      // >0: replies trickle out this many bytes at a time ...
  uint32_t uSplitGapMs = 0;      // ... one chunk every this many ms
  unsigned uBadHeaderSum = 0;    // replies with byte 5 wrong
  unsigned uBadCrc = 0;          // replies with the CRC bytes swapped
  unsigned uWrongSeq = 0;        // replies carrying sequence number + 1
  unsigned uWrongCmd = 0;        // replies carrying command + 0x40
  std::vector<uint8_t> noise;    // bytes sent once, in front of the next reply
  bool bWrongBoard = false;      // status bit 13
  uint32_t uStatusClear = 0;     // status bits forced clear (e.g. 1<<2: no modules)
  uint32_t uStatusSet = 0;       // status bits forced set (e.g. 1<<10)
  int aiRefuse[256];             // >=0: the command is not carried out; its reply is this one byte
  unsigned uNotReadyPolls = 0;   // status polls answered with bit 0 clear before ready
  faults() { for (int& i : aiRefuse) i = -1; }
};

class controller {
 public:
  controller();

  // Bytes written by the host at time `now`.
  void Receive(const uint8_t* p, size_t n, uint32_t uNowMs);
  // Bytes for the host that are readable at `now`; returns the count copied.
  size_t Read(uint8_t* p, size_t uMax, uint32_t uNowMs);
  // True while reply bytes wait (whether or not readable yet).
  bool HasOutput() const;
  // True when at least one reply byte is readable at `now`.
  bool IsReadable(uint32_t uNowMs) const;
  // Advance dispenses and the fault probe to `now`.
  void Advance(uint32_t uNowMs);

  // The controller loses its state: status bit 0 reads clear until the host
  // synchronises (command 0) again; dispenses end, modules are forgotten.
  void Reset();

  // Observation.
  const std::vector<rxframe>& Received() const { return m_vReceived; }
  size_t CountCommand(uint8_t nCmd) const;
  void ClearLog() { m_vReceived.clear(); }
  // The status word as a status poll would report it now, before the
  // not-ready polls and the amount bits 20..23 of that one reply.
  uint32_t StatusWord() const;
  const slotsim& Slot(unsigned s) const { return m_aSlots[s]; }
  const modulesim& Module(unsigned n) const { return m_aModules[n]; }
  const uint16_t* Delays() const { return m_auDelays; }
  bool IsReady() const { return m_bReady; }
  // Every frame received is also written here as a timestamped hex line.
  void SetLog(FILE* pLog) { m_pLog = pLog; }

  // Configuration of the simulated machine.
  faults knobs;
  boardsim aBoards[16];
  uint32_t uCaps1 = 0x00000003, uCaps2 = 0x00000000;
  uint8_t nSysInfoByte = 0x01;
  std::vector<uint8_t> sysInfo = {0x10, 0x20, 0x30};
  uint8_t aFaultMaps[64] = {};   // two 256-bit maps
  uint32_t uProbeMs = 300;       // status bit 8 stays set this long after command 19
  float fFlowPerSec = 1.0f;      // metered amount per second (0: no flow)
  float fMeterPerSec = 1.0f;     // flow-meter counts per second of a monitor

 private:
  // (implementation state)
  void HandleFrame(const rxframe& f, uint32_t uNowMs);
  void QueueReply(uint8_t nCmd, uint8_t nSeq, const std::vector<uint8_t>& payload, uint32_t uNowMs);
  // Puts one reply frame on the line with the fault knobs applied.
  void SendFrame(const std::vector<uint8_t>& frame, uint32_t uNowMs);
  void ParseInput(uint32_t uNowMs);
  void LogFrame(const rxframe& f);
  std::vector<uint8_t> StatusReply();
  std::vector<uint8_t> SetModuleCmd(const std::vector<uint8_t>& p);
  uint8_t StartCmd(uint8_t nCmd, const std::vector<uint8_t>& p, uint32_t uNowMs);
  uint8_t ParamsCmd(const std::vector<uint8_t>& p) const;

  std::vector<rxframe> m_vReceived;
  std::vector<uint8_t> m_vIn;
  struct pending { uint32_t uReadyMs; uint8_t nByte; };
  std::deque<pending> m_qOut;
  std::vector<uint8_t> m_vLastReply;
  slotsim m_aSlots[4];
  modulesim m_aModules[64];
  uint16_t m_auDelays[12] = {};
  double m_adAmount[4] = {};    // running amounts, kept exact over many steps
  bool m_bReady = true;
  uint32_t m_uLastRxMs = 0;      // time of the last received byte
  uint32_t m_uProbeEndMs = 0;
  bool m_bProbing = false;
  bool m_bFaultChanged = false;
  uint32_t m_uNowMs = 0;
  FILE* m_pLog = nullptr;
};

// The boards bin/ctlsim starts with, as a real controller reports them: the
// sample machine's ten valves hang on one valve controller, board 0.
void SampleBoards(controller* pCtl);

}  // namespace ctlsim
