/*
 * Opens two serial ports as raw, non-blocking terminals and gives callers plain function pointers
 * to read, write, flush and poll them. Open stores the descriptor in vPorts, and the functions
 * handed out by GetInterface look it up there by port number, so a port must be open before they
 * can move data. Read and write errors come back as 0 bytes, and a failed queue query as an empty
 * queue.
 */
#include "linux/linuxserial.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/dbg.h"

namespace {

struct porttable {
  int aiFd[2] = {-1, -1};
  ~porttable() {
    for (int i = 1; i >= 0; --i)
      if (aiFd[i] >= 0) close(aiFd[i]);
  }
};
porttable vPorts;

speed_t SpeedOf(unsigned uBaudCode) {
  switch (uBaudCode) {
    case 0: return B1200;
    case 1: return B2400;
    case 2: return B4800;
    case 3: return B9600;
    case 4: return B19200;
    case 5: return B38400;
    case 6: return B57600;
    case 7: return B115200;
    default: DBG_ASSERT(0);
  }
}

// A plain function pointer carries no context, so the port number is a template argument and each
// port gets its own set of functions.
template <int N>
struct port {
  static void FlushInput() { tcflush(vPorts.aiFd[N], TCIFLUSH); }
  static void FlushOutput() { tcflush(vPorts.aiFd[N], TCOFLUSH); }
  static uint16_t Read(uint8_t* pBuf, unsigned uLen) {
    ssize_t iGot = read(vPorts.aiFd[N], pBuf, uLen);
    if (iGot >= 0) return static_cast<uint16_t>(iGot);
    // On a non-blocking descriptor EAGAIN just means that no data is waiting, so it returns 0
    // without a message.
    if (errno != EAGAIN) {
      int iErr = errno;
      printf("%d ", iErr);
      fflush(stdout);
      // The printing above may change errno, which perror reads.
      errno = iErr;
      perror("Read error");
    }
    return 0;
  }
  static uint16_t Write(const uint8_t* pBuf, unsigned uLen) {
    ssize_t iPut = write(vPorts.aiFd[N], pBuf, uLen);
    return iPut < 0 ? 0 : static_cast<uint16_t>(iPut);
  }
  // A failed ioctl, as with descriptor -1, counts as empty, so a polling caller is not told of
  // data it cannot read.
  static bool RxEmpty() {
    int iCount = 0;
    return ioctl(vPorts.aiFd[N], FIONREAD, &iCount) != 0 || iCount == 0;
  }
  static bool TxEmpty() {
    int iCount = 0;
    return ioctl(vPorts.aiFd[N], TIOCOUTQ, &iCount) != 0 || iCount == 0;
  }
};

template <int N>
void Fill(serialif* pIf) {
  pIf->pfnFlushInput = port<N>::FlushInput;
  pIf->pfnFlushOutput = port<N>::FlushOutput;
  pIf->pfnRead = port<N>::Read;
  pIf->pfnWrite = port<N>::Write;
  pIf->pfnRxEmpty = port<N>::RxEmpty;
  pIf->pfnTxEmpty = port<N>::TxEmpty;
}

}  // namespace

namespace serial {

int Open(unsigned uBaudCode, const char* pszDevice, int, int, uint8_t nPort) {
  DBG_ASSERT(nPort<=1);
  int iFd = open(pszDevice, O_RDWR | O_NOCTTY | O_NONBLOCK | O_EXCL);
  // Linux ignores O_EXCL on terminals; the terminal's exclusive mode makes a
  // second open by an ordinary user fail, as the flag intends.
  bool bOk = iFd >= 0 && fcntl(iFd, F_SETFL, O_NONBLOCK) == 0 && ioctl(iFd, TIOCEXCL) == 0;
  struct termios tio;
  if (bOk) bOk = tcgetattr(iFd, &tio) == 0;
  if (bOk) {
    tio.c_cflag &= ~(CBAUD | CSIZE | CSTOPB | PARENB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    speed_t speed = SpeedOf(uBaudCode);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    // Turns off byte translation, bit stripping and XON/XOFF, so binary bytes such as 0x0D and
    // 0x11 arrive unchanged.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF);
    tio.c_lflag &= ~(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
    tio.c_oflag &= ~OPOST;
    bOk = tcsetattr(iFd, TCSANOW, &tio) == 0;
  }
  if (!bOk) {
    if (iFd >= 0) close(iFd);
    vPorts.aiFd[nPort] = -1;
    return 0;
  }
  vPorts.aiFd[nPort] = iFd;
  tcflush(iFd, TCIFLUSH);
  tcflush(iFd, TCOFLUSH);
  return 1;
}

void GetInterface(unsigned nInterface, serialif* pIf) {
  DBG_ASSERT(nInterface<2);
  if (nInterface == 0)
    Fill<0>(pIf);
  else
    Fill<1>(pIf);
}

int GetFd() { return vPorts.aiFd[0]; }

void Close() {}

// Bit i of the mask selects port i: 1 is port 0, 2 is port 1 and 3 is both.
void Flush(int, unsigned uMask) {
  for (int i = 0; i < 2; ++i) {
    if (!(uMask & (1u << i))) continue;
    tcflush(vPorts.aiFd[i], TCIFLUSH);
    tcflush(vPorts.aiFd[i], TCOFLUSH);
  }
}

void CloseFd(int iFd) {
  if (iFd >= 0) close(iFd);
}

}  // namespace serial
