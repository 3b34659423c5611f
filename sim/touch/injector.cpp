/*
 * Turns touch actions into input records and writes them to a FIFO. Command parses a text line and
 * calls Tap, Press, Move, Release or Close; the gestures are chains of Event calls ending in Sync,
 * and Event encodes and writes one record. Open must succeed first, because without a descriptor
 * Event returns false.
 */
#include "touch/injector.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uint16_t EV_SYN_TYPE = 0;
const uint16_t EV_KEY_TYPE = 1;
const uint16_t EV_ABS_TYPE = 3;
const uint16_t KEY_BTN_TOUCH = 330;
const uint16_t ABS_X_CODE = 0;
const uint16_t ABS_Y_CODE = 1;

// Writes the low iBytes bytes, lowest first, whatever the host's byte order: 330 in two bytes
// becomes 4A 01.
void PutLe(std::vector<uint8_t>& out, uint32_t u, int iBytes) {
  for (int i = 0; i < iBytes; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace

namespace touchsim {

// The widths 4 + 4 + 2 + 2 + 4 give the 16 bytes of a record. A negative value keeps its two's
// complement form, so -1 is written as FF FF FF FF.
std::vector<uint8_t> EncodeEvent(uint32_t uSec, uint32_t uUsec, uint16_t uType, uint16_t uCode, int32_t iValue) {
  std::vector<uint8_t> rec;
  PutLe(rec, uSec, 4);
  PutLe(rec, uUsec, 4);
  PutLe(rec, uType, 2);
  PutLe(rec, uCode, 2);
  PutLe(rec, static_cast<uint32_t>(iValue), 4);
  return rec;
}

injector::injector() : m_iFd(-1) {}

injector::~injector() { Close(); }

bool injector::Open(const std::string& sPath) {
  Close();
  // A FIFO left from an earlier run is reused.
  if (mkfifo(sPath.c_str(), 0666) != 0 && errno != EEXIST) return false;
  // Read-write, so the open never waits for a reader and the FIFO stays
  // connected while the reader closes and reopens.
  m_iFd = open(sPath.c_str(), O_RDWR | O_CLOEXEC);
  return m_iFd >= 0;
}

bool injector::Event(uint16_t uType, uint16_t uCode, int32_t iValue) {
  if (m_iFd < 0) return false;
  std::vector<uint8_t> rec = EncodeEvent(0, 0, uType, uCode, iValue);
  return write(m_iFd, rec.data(), rec.size()) == static_cast<ssize_t>(rec.size());
}

bool injector::Sync() { return Event(EV_SYN_TYPE, 0, 0); }

// The position goes out before the touch key, and Sync closes the group, so the reader gets the
// contact together with its coordinates. A failed write stops the chain, but records already
// written stay in the FIFO.
bool injector::Press(int32_t iX, int32_t iY) {
  return Event(EV_ABS_TYPE, ABS_X_CODE, iX) && Event(EV_ABS_TYPE, ABS_Y_CODE, iY) &&
         Event(EV_KEY_TYPE, KEY_BTN_TOUCH, 1) && Sync();
}

bool injector::Move(int32_t iX, int32_t iY) {
  return Event(EV_ABS_TYPE, ABS_X_CODE, iX) && Event(EV_ABS_TYPE, ABS_Y_CODE, iY) && Sync();
}

// Blocks the calling thread for the hold time, 170 * 1000 microseconds.
bool injector::Tap(int32_t iX, int32_t iY) {
  if (!Press(iX, iY)) return false;
  usleep(TAP_HOLD_MS * 1000);
  return Release();
}

bool injector::Release() { return Event(EV_KEY_TYPE, KEY_BTN_TOUCH, 0) && Sync(); }

void injector::Close() {
  if (m_iFd >= 0) close(m_iFd);
  m_iFd = -1;
}

bool injector::Command(const std::string& sLine) {
  char szCmd[16] = {};
  int iX = 0, iY = 0;
  // The width 15 leaves room for the terminator in szCmd. The count of converted items tells the
  // forms apart: "tap 10" gives 2 and is refused, as is "release 5".
  int iGot = sscanf(sLine.c_str(), "%15s %d %d", szCmd, &iX, &iY);
  std::string sCmd = iGot >= 1 ? szCmd : "";
  if (sCmd == "tap" && iGot == 3) return Tap(iX, iY);
  if (sCmd == "press" && iGot == 3) return Press(iX, iY);
  if (sCmd == "move" && iGot == 3) return Move(iX, iY);
  if (sCmd == "release" && iGot == 1) return Release();
  if (sCmd == "close" && iGot == 1) {
    Close();
    return true;
  }
  return false;
}

}  // namespace touchsim
