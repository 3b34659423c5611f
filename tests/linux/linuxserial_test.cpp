// Serial ports on a real pseudo-terminal.
#include "linux/linuxserial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <syslog.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/otheruser.h"

namespace {

struct pty {
  int iMaster = -1, iSlave = -1;
  std::string sPath;
  pty() {
    char szName[128];
    if (openpty(&iMaster, &iSlave, szName, nullptr, nullptr) == 0) sPath = szName;
  }
  ~pty() {
    if (iMaster >= 0) close(iMaster);
    if (iSlave >= 0) close(iSlave);
  }
};

TEST(Serial, MissingDeviceFails) {
  EXPECT_EQ(serial::Open(7, "/nonexistent/tty", 75, 16, 0), 0);
  EXPECT_EQ(serial::GetFd(), -1);
}

TEST(Serial, ClosedPortFunctions) {
  serialif port;
  serial::GetInterface(1, &port);
  EXPECT_TRUE(port.pfnRxEmpty());
  EXPECT_TRUE(port.pfnTxEmpty());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  uint8_t b;
  EXPECT_EQ(port.pfnRead(&b, 1), 0);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "9 ");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Read error: "), std::string::npos);
}

TEST(Serial, OpensRawAtTheCodedSpeed) {
  struct row {
    unsigned uCode;
    speed_t speed;
  };
  const row rows[] = {{7, B115200}, {6, B57600}, {3, B9600}, {0, B1200}};
  for (const row& r : rows) {
    pty p;
    ASSERT_FALSE(p.sPath.empty());
    ASSERT_EQ(serial::Open(r.uCode, p.sPath.c_str(), 75, 16, 1), 1);
    struct termios tio;
    int iFd = open(p.sPath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (iFd < 0) {
      // The exclusive mode refuses an ordinary user; read the slave instead.
      ASSERT_EQ(tcgetattr(p.iSlave, &tio), 0);
    } else {
      ASSERT_EQ(tcgetattr(iFd, &tio), 0);
      close(iFd);
    }
    EXPECT_EQ(cfgetospeed(&tio), r.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB));
    EXPECT_TRUE(tio.c_cflag & CLOCAL);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(tio.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | PARMRK));
    EXPECT_FALSE(tio.c_oflag & OPOST);
  }
}

TEST(Serial, BytesPassUnchangedBothWays) {
  pty p;
  ASSERT_EQ(serial::Open(7, p.sPath.c_str(), 75, 16, 0), 1);
  int iFd = serial::GetFd();
  ASSERT_GE(iFd, 0);
  // The terminal's exclusive mode refuses a second open by an ordinary user.
  // (User-mode emulators may not know the query; the set is checked by Open.)
  int iExcl = 0;
  if (ioctl(iFd, TIOCGEXCL, &iExcl) == 0) {
    EXPECT_EQ(iExcl, 1);
  }
  serialif port;
  serial::GetInterface(0, &port);

  uint8_t b;
  testing::internal::CaptureStdout();
  EXPECT_EQ(port.pfnRead(&b, 1), 0) << "nothing pending";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(port.pfnRxEmpty());

  const std::vector<uint8_t> bytes = {0x0D, 0x11, 0x13, 0xFF, 0x0A, 0x03, 0x00};
  ASSERT_EQ(write(p.iMaster, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  std::vector<uint8_t> got;
  for (int i = 0; i < 30000 && got.size() < bytes.size(); ++i) {
    while (port.pfnRead(&b, 1) == 1) got.push_back(b);
    usleep(1000);
  }
  EXPECT_EQ(got, bytes);

  EXPECT_EQ(port.pfnWrite(bytes.data(), static_cast<unsigned>(bytes.size())), bytes.size());
  for (int i = 0; i < 30000 && !port.pfnTxEmpty(); ++i) usleep(1000);
  std::vector<uint8_t> out(16);
  ssize_t iGot = 0;
  for (int i = 0; i < 30000 && iGot <= 0; ++i) {
    iGot = read(p.iMaster, out.data(), out.size());
    usleep(1000);
  }
  out.resize(iGot > 0 ? static_cast<size_t>(iGot) : 0);
  EXPECT_EQ(out, bytes);
}

// The exclusive mode does not bind root, so under root (as in CI) the
// second open runs as an ordinary user in a child. The device is opened to
// every user first, so that only the exclusive mode can refuse it; a
// terminal nobody holds shows that the child could open it otherwise.
TEST(Serial, SecondOpenByAnOrdinaryUserFails) {
  if (geteuid() != 0) {
    pty p;
    ASSERT_EQ(serial::Open(7, p.sPath.c_str(), 75, 16, 0), 1);
    EXPECT_EQ(serial::Open(7, p.sPath.c_str(), 75, 16, 1), 0);
    return;
  }
  for (bool bHeld : {false, true}) {
    SCOPED_TRACE(bHeld ? "held by the program" : "held by nobody");
    pty p;
    ASSERT_FALSE(p.sPath.empty());
    ASSERT_EQ(chmod(p.sPath.c_str(), 0666), 0);
    if (bHeld) {
      ASSERT_EQ(serial::Open(7, p.sPath.c_str(), 75, 16, 0), 1);
    }
    const std::string sPath = p.sPath;
    otheruserchild child;
    ASSERT_TRUE(child.Start([] { return true; }, [] { return false; },
                            [&] { return serial::Open(7, sPath.c_str(), 75, 16, 1); }, 0));
    EXPECT_EQ(child.Wait(), bHeld ? 0 : 1);
  }
}

TEST(SerialDeathTest, PortAndBaudOutOfRange) {
  EXPECT_EXIT(
      {
        openlog("UI", LOG_PERROR, LOG_USER);
        serial::Open(7, "/dev/null", 0, 0, 2);
      },
      testing::ExitedWithCode(255), "Assertion failure nPort<=1");
  EXPECT_EXIT(
      {
        openlog("UI", LOG_PERROR, LOG_USER);
        serialif port;
        serial::GetInterface(2, &port);
      },
      testing::ExitedWithCode(255), "Assertion failure nInterface<2");
  pty p;
  std::string sPath = p.sPath;
  EXPECT_EXIT(
      {
        openlog("UI", LOG_PERROR, LOG_USER);
        serial::Open(8, sPath.c_str(), 0, 0, 0);
      },
      testing::ExitedWithCode(255), "Assertion failure 0");
}

}  // namespace
