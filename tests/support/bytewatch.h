// The bytes a child writes on one descriptor, each with the time it
// arrived, read on a thread of its own until the last writer has gone: a
// pipe, or one end of a socket pair where the child's descriptor must also
// be readable (its standard input).
#pragma once

#include <string>
#include <thread>
#include <vector>

class bytewatch {
 public:
  explicit bytewatch(bool bSocketPair = false);
  ~bytewatch();  // waits for the end: the child must be gone by then
  bytewatch(const bytewatch&) = delete;
  bytewatch& operator=(const bytewatch&) = delete;

  bool IsValid() const { return m_aiFd[0] >= 0; }
  // The descriptor to hand to the child (close-on-exec in this process).
  int ChildEnd() const { return m_aiFd[1]; }
  // Once the child holds its copy: drops ours and starts reading.
  void Start();
  // Waits for the end of the stream (every writer gone).
  void Join();

  const std::string& Bytes() const { return m_sBytes; }
  // Arrival of each byte in milliseconds of the monotonic clock.
  const std::vector<double>& Times() const { return m_vTimes; }

 private:
  int m_aiFd[2] = {-1, -1};
  std::thread m_reader;
  std::string m_sBytes;
  std::vector<double> m_vTimes;
};
