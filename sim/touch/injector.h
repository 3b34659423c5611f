// Feeds a touch device stand-in: a FIFO carrying 16-byte records laid out as
// the 32-bit ARM input_event (seconds, microseconds, u16 type, u16 code, i32
// value, little-endian). The injector keeps the FIFO's write end open, so the
// reader sees the device until Close, and then an end of file.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace touchsim {

// One record, byte by byte.
std::vector<uint8_t> EncodeEvent(uint32_t uSec, uint32_t uUsec, uint16_t uType, uint16_t uCode, int32_t iValue);

class injector {
 public:
  injector();
  ~injector();
  injector(const injector&) = delete;
  injector& operator=(const injector&) = delete;

  // Creates the FIFO (when missing) and opens it for writing.
  bool Open(const std::string& sPath);
  bool IsOpen() const { return m_iFd >= 0; }

  bool Event(uint16_t uType, uint16_t uCode, int32_t iValue);
  // Raw coordinates, each followed by a synchronisation record.
  bool Press(int32_t iX, int32_t iY);
  bool Move(int32_t iX, int32_t iY);
  bool Release();
  // A press held for TAP_HOLD_MS, then the release. The reader keeps only
  // the state of the last synchronisation record and the gesture
  // recogniser looks at it once a frame, so a press released within the
  // same read would never be seen: the press stays down through a slow
  // frame of a loaded machine, yet shorter than the longest tap.
  static constexpr uint32_t TAP_HOLD_MS = 170;
  bool Tap(int32_t iX, int32_t iY);
  // Closes the write end: the reader gets an end of file.
  void Close();
  // Runs one command line: "tap X Y", "press X Y", "move X Y", "release",
  // "close". False for an unknown or malformed command.
  bool Command(const std::string& sLine);

 private:
  bool Sync();
  int m_iFd;
};

}  // namespace touchsim
