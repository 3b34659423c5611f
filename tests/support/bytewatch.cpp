/*
 * Collects a child's output on a reader thread that stamps each chunk as it arrives. The order is
 * fixed: hand over ChildEnd, let the child take its copy, call Start, then Join. The bytes and
 * times have no lock, so read them only after Join.
 */
#include "support/bytewatch.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

double NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

bytewatch::bytewatch(bool bSocketPair) {
  int iOk = bSocketPair ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_aiFd) : pipe2(m_aiFd, O_CLOEXEC);
  if (iOk != 0) m_aiFd[0] = m_aiFd[1] = -1;
}

bytewatch::~bytewatch() {
  Join();
  if (m_aiFd[1] >= 0) close(m_aiFd[1]);
  if (m_aiFd[0] >= 0) close(m_aiFd[0]);
}

void bytewatch::Start() {
  // While this process holds the write end, read() never returns 0 and Join would hang.
  if (m_aiFd[1] >= 0) close(m_aiFd[1]);
  m_aiFd[1] = -1;
  if (m_aiFd[0] < 0 || m_reader.joinable()) return;
  m_reader = std::thread([this] {
    char ab[256];
    ssize_t n;
    while ((n = read(m_aiFd[0], ab, sizeof(ab))) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      const double dNow = NowMs();
      m_sBytes.append(ab, static_cast<size_t>(n));
      // One entry per byte: a 3-byte read adds three equal times.
      m_vTimes.insert(m_vTimes.end(), static_cast<size_t>(n), dNow);
    }
  });
}

void bytewatch::Join() {
  if (m_reader.joinable()) m_reader.join();
}
