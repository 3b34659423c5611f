#include "dispctllib/comm.h"

#include <stdio.h>
#include <string.h>

#include "base/dbg.h"
#include "base/os.h"
#include "dispctllib/ctl.h"

namespace {

constexpr unsigned RING_SIZE = 264;
constexpr uint32_t RX_TIMEOUT_MS = 100;
constexpr uint32_t REPLY_TIMEOUT_MS = 250;
constexpr uint32_t LONG_GAP_MS = 100;
constexpr uint8_t MAX_RETRIES = 3;
// A backed-up line that never drains ends the exchange as a failure.
constexpr uint32_t TX_DRAIN_TIMEOUT_MS = 250;
// Noise that never lets the line go quiet ends the exchange this long after
// its request, as the last reply time-out of a silent line would.
constexpr uint32_t EXCHANGE_LIMIT_MS = REPLY_TIMEOUT_MS * (MAX_RETRIES + 1);

enum : uint16_t { RX_HUNT = 0, RX_HEADER = 1, RX_BODY = 2 };
enum : uint16_t { TX_IDLE = 0, TX_WRITTEN = 2, TX_WAITING = 3, TX_REPEAT = 4, TX_RESEND = 5 };

constexpr uint16_t MakeCrcEntry(unsigned uIdx) {
  uint16_t uCrc = static_cast<uint16_t>(uIdx << 8);
  for (int i = 0; i < 8; ++i)
    uCrc = static_cast<uint16_t>((uCrc & 0x8000) ? (uCrc << 1) ^ 0x8005 : (uCrc << 1));
  return uCrc;
}

struct crctable {
  uint16_t a[256];
  constexpr crctable() : a() {
    for (unsigned i = 0; i < 256; ++i) a[i] = MakeCrcEntry(i);
  }
};
constexpr crctable kCrcTable;

const uint8_t kRepeatFrame[8] = {0xB1, 0xFB, 0x01, 0x00, 0x00, 0xAD, 0x9E, 0xC6};

struct linkstate {
  serialif port{};
  uint8_t aRing[RING_SIZE];
  uint16_t uRead = 0, uWrite = 0;
  uint16_t uParser = RX_HUNT;
  uint8_t nFrameLen = 0;
  bool bRxActive = false;
  uint32_t uRxStamp = 0;
  uint32_t uLastCall = 0;
  uint16_t uTx = TX_IDLE;
  uint8_t aRequest[RING_SIZE];
  unsigned uRequestLen = 0;
  uint8_t nLastSeq = 0;
  uint32_t uSentStamp = 0;
  uint32_t uWrittenStamp = 0;
  uint32_t uRequestStamp = 0;  // when comm::Send wrote the request
  uint8_t nRepeats = 0;
  uint8_t nMismatches = 0;
};
linkstate v;

unsigned Unread() { return (v.uWrite + RING_SIZE - v.uRead) % RING_SIZE; }

uint8_t At(unsigned uOffset) { return v.aRing[(v.uRead + uOffset) % RING_SIZE]; }

void Advance(unsigned uCount) { v.uRead = static_cast<uint16_t>((v.uRead + uCount) % RING_SIZE); }

// The exchange's uSteps-th reply time-out is due by the clock of the
// request. A repeat or resend waits for a quiet line only until then, so a
// line that never goes quiet (noise) is handled as a silent one.
bool PastDue(unsigned uSteps) { return os::GetElapsedMs(v.uRequestStamp) >= REPLY_TIMEOUT_MS * uSteps; }

// The exchange failed: the command layer decides what happens next.
void Fail() {
  v.uTx = TX_IDLE;
  ctl::OnCommFail();
}

// Writes bytes and reports whether the whole frame left; a short write on
// the non-blocking port is a failed exchange, not a broken invariant.
bool WriteAll(const uint8_t* p, unsigned uLen) {
  unsigned uWritten = v.port.pfnWrite(p, uLen);
  if (uWritten == uLen) {
    v.uTx = TX_WRITTEN;
    v.uWrittenStamp = os::GetTimeMs();
    return true;
  }
  Fail();
  return false;
}

void HuntStep() {
  while (v.uRead != v.uWrite) {
    if (v.aRing[v.uRead] != comm::FRAME_START1) {
      Advance(1);
      continue;
    }
    if (Unread() < 2) return;  // a start byte with nothing after it yet
    if (At(1) == comm::FRAME_START2) {
      v.uParser = RX_HEADER;
      v.uRxStamp = os::GetTimeMs();
      return;
    }
    Advance(1);
  }
}

void HeaderStep() {
  if (Unread() < 6) return;
  uint8_t nSum = 0;
  for (unsigned i = 0; i < 5; ++i) nSum = static_cast<uint8_t>(nSum + At(i));
  if (nSum == At(5)) {
    v.nFrameLen = At(3);
    v.uParser = RX_BODY;
  } else {
    printf("comm: Checksum error\r\n");
    Advance(2);
    v.uParser = RX_HUNT;
  }
  v.uRxStamp = os::GetTimeMs();
}

// Checks the complete frame at the read index; false on a CRC mismatch.
bool CheckFrame(unsigned uFrameLen) {
  uint8_t aFrame[comm::MAX_FRAME];
  for (unsigned i = 0; i < uFrameLen; ++i) aFrame[i] = At(i);
  uint16_t uGot = static_cast<uint16_t>(aFrame[uFrameLen - 2] | (aFrame[uFrameLen - 1] << 8));
  if (comm::Crc16(aFrame, uFrameLen - 2) != uGot) return false;

  uint8_t nCmd = aFrame[2], nSeq = aFrame[4], nLen = aFrame[3];
  bool bMatch = nCmd == v.aRequest[2] && nSeq == v.aRequest[4];
  if (v.uTx == TX_WAITING) {
    if (bMatch) {
      v.uTx = TX_IDLE;
      ctl::OnCommResponse(nLen, aFrame + 6);
    } else if (++v.nMismatches <= MAX_RETRIES) {
      v.uTx = TX_RESEND;
    } else {
      Fail();
    }
  } else if (v.uTx == TX_RESEND && bMatch) {
    // A late reply to the first sending still answers the request.
    v.uTx = TX_IDLE;
    ctl::OnCommResponse(nLen, aFrame + 6);
  }
  return true;
}

void BodyStep() {
  unsigned uFrameLen = v.nFrameLen + comm::FRAME_OVERHEAD;
  if (Unread() < uFrameLen) return;
  if (CheckFrame(uFrameLen)) {
    Advance(uFrameLen);
  } else {
    printf("comm: CRC failure\r\n");
    Advance(2);
  }
  v.uParser = RX_HUNT;
  v.uRxStamp = os::GetTimeMs();
}

}  // namespace

namespace comm {

uint16_t Crc16(const uint8_t* p, unsigned uLen) {
  uint16_t uCrc = 0;
  for (unsigned i = 0; i < uLen; ++i)
    uCrc = static_cast<uint16_t>(kCrcTable.a[((uCrc >> 8) ^ p[i]) & 0xFF] ^ (uCrc << 8));
  return uCrc;
}

void Init(const serialif& port) {
  v.port = port;
  v.uTx = TX_IDLE;
  v.uRead = v.uWrite = 0;
  v.uParser = RX_HUNT;
  v.bRxActive = false;
  v.nLastSeq = 0;
  v.uRxStamp = v.uLastCall = os::GetTimeMs();
}

void Send(uint8_t nCmd, uint8_t nLen, const uint8_t* pPayload) {
  if (nCmd == CMD_REPEAT) {
    ctl::OnCommFail();
    return;
  }
  v.nLastSeq = static_cast<uint8_t>(v.nLastSeq == 255 ? 1 : v.nLastSeq + 1);
  uint8_t* f = v.aRequest;
  f[0] = FRAME_START1;
  f[1] = FRAME_START2;
  f[2] = nCmd;
  f[3] = nLen;
  f[4] = v.nLastSeq;
  f[5] = static_cast<uint8_t>(f[0] + f[1] + f[2] + f[3] + f[4]);
  if (nLen) memcpy(f + 6, pPayload, nLen);
  uint16_t uCrc = Crc16(f, 6u + nLen);
  f[6 + nLen] = static_cast<uint8_t>(uCrc & 0xFF);
  f[7 + nLen] = static_cast<uint8_t>(uCrc >> 8);
  v.uRequestLen = nLen + FRAME_OVERHEAD;
  v.nRepeats = 0;
  v.nMismatches = 0;
  v.uRequestStamp = os::GetTimeMs();
  WriteAll(f, v.uRequestLen);
}

bool IsIdle() { return v.uTx == TX_IDLE; }

void DataSM() {
  uint32_t uNow = os::GetTimeMs();
  uint32_t uGap = uNow - v.uLastCall;
  v.uLastCall = uNow;
  if (uGap > LONG_GAP_MS) printf("comm::DataSM: unexpectedly long period between calls %ums\r\n", uGap);

  bool bOverflow = false;
  uint8_t nByte;
  while (v.port.pfnRead(&nByte, 1) != 0) {
    v.aRing[v.uWrite] = nByte;
    v.uWrite = static_cast<uint16_t>((v.uWrite + 1) % RING_SIZE);
    v.bRxActive = true;
    v.uRxStamp = uNow;
    if (v.uWrite == v.uRead) bOverflow = true;
  }

  if (bOverflow) {
    // Keep the most recent 263 bytes and look for a frame start among them.
    v.uRead = static_cast<uint16_t>((v.uWrite + 1) % RING_SIZE);
    v.uParser = RX_HUNT;
    HuntStep();
  } else {
    switch (v.uParser) {
      case RX_HUNT: HuntStep(); break;
      case RX_HEADER: HeaderStep(); break;
      case RX_BODY: BodyStep(); break;
      default: DBG_ASSERT(0);
    }
  }

  // The call gap is added so that a slow pass does not drop a frame that
  // was only waiting to be read.
  if (os::GetElapsedMs(v.uRxStamp) >= RX_TIMEOUT_MS + uGap) {
    if (v.uRead != v.uWrite) {
      printf("comm: Message timeout\r\n");
      v.port.pfnFlushInput();
    }
    v.bRxActive = false;
    v.uRead = v.uWrite = 0;
    v.uParser = RX_HUNT;
  }

  if (v.uTx != TX_IDLE && v.bRxActive && os::GetElapsedMs(v.uRequestStamp) >= EXCHANGE_LIMIT_MS) {
    Fail();  // bytes kept coming, but no reply within the exchange's time
    return;
  }
  switch (v.uTx) {
    case TX_IDLE:
      break;
    case TX_WRITTEN:
      if (v.port.pfnTxEmpty()) {
        v.uSentStamp = os::GetTimeMs();
        v.uTx = TX_WAITING;
      } else if (os::GetElapsedMs(v.uWrittenStamp) >= TX_DRAIN_TIMEOUT_MS) {
        Fail();
      }
      break;
    case TX_WAITING:
      if (os::GetElapsedMs(v.uSentStamp) >= REPLY_TIMEOUT_MS && (!v.bRxActive || PastDue(v.nRepeats + 1u))) {
        if (++v.nRepeats <= MAX_RETRIES)
          v.uTx = TX_REPEAT;
        else
          Fail();
      }
      break;
    case TX_REPEAT:
      if (!v.bRxActive || PastDue(v.nRepeats)) WriteAll(kRepeatFrame, sizeof(kRepeatFrame));
      break;
    case TX_RESEND:
      if (!v.bRxActive || PastDue(v.nRepeats + 1u)) WriteAll(v.aRequest, v.uRequestLen);
      break;
    default:
      DBG_ASSERT(0);
  }
}

}  // namespace comm
