// Serial ports 0 and 1 in raw 8N1 mode, handed to their user as a record of
// six functions. Each function reads its port's descriptor at the moment of
// the call, so a record stays valid across a re-open of the same port.
#pragma once

#include <stdint.h>

struct serialif {
  void (*pfnFlushInput)();
  void (*pfnFlushOutput)();
  uint16_t (*pfnRead)(uint8_t* pBuf, unsigned uLen);
  uint16_t (*pfnWrite)(const uint8_t* pBuf, unsigned uLen);
  bool (*pfnRxEmpty)();
  bool (*pfnTxEmpty)();
};

namespace serial {

// Baud codes 0..7: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200.
// The two integers are accepted and ignored. 1 when the port is open.
int Open(unsigned uBaudCode, const char* pszDevice, int iUnused1, int iUnused2, uint8_t nPort);
void GetInterface(unsigned nInterface, serialif* pIf);
// Descriptor of port 0, -1 when it is not open; the main loop waits on it.
int GetFd();
// Does nothing: the ports stay open until process exit.
void Close();
void Flush(int iUnused, unsigned uMask);
void CloseFd(int iFd);

}  // namespace serial
