// A child process with its standard input, output and error on pipes, for
// tests that run the programs and simulators in bin/.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A descriptor of the test handed to the child under another number (it
// may replace one of the standard three).
struct inheritedfd {
  int iChild;
  int iParent;
};

class childprocess {
 public:
  explicit childprocess(const std::vector<std::string>& vArgs, const std::vector<inheritedfd>& vFds = {});
  ~childprocess();  // kills the child if it still runs
  childprocess(const childprocess&) = delete;
  childprocess& operator=(const childprocess&) = delete;

  bool Started() const { return m_iPid > 0; }
  // Reads what the child printed within the next uMs milliseconds.
  void Pump(unsigned uMs);
  // Pumps until the output holds sWhat; false on time-out.
  bool WaitFor(const std::string& sWhat, unsigned uMaxMs, bool bStderr = false);
  void WriteInput(const std::string& sText);
  void Signal(int iSig);
  // Exit status, or -1 when it did not end within uMaxMs (or died by signal).
  int Wait(unsigned uMaxMs);
  pid_t Pid() const { return m_iPid; }

  const std::string& Out() const { return m_sOut; }
  const std::string& Err() const { return m_sErr; }

 private:
  pid_t m_iPid = -1;
  int m_iIn = -1, m_iOut = -1, m_iErr = -1;
  std::string m_sOut, m_sErr;
};

// Path of a program built into bin/.
std::string BinPath(const std::string& sName);
