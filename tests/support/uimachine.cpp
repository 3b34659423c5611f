/*
 * Builds a sample machine below a temporary root and runs its simulators and the program as child
 * processes. The constructor lays out the tree and picks a socket suffix; the Start methods then
 * build the peers' socket names from that suffix, so IsValid has to hold before they are called.
 */
#include "support/uimachine.h"

#include <stdlib.h>
#include <unistd.h>

namespace {

unsigned vuMachines = 0;

}  // namespace

uimachine::uimachine() {
  if (!m_root.IsValid()) return;
  // The script's output goes to stderr, and the quotes keep paths with spaces whole.
  const std::string sCmd = "sh '" QUORLO_SOURCE_DIR "/sim/machine/layout.sh' '" + m_root.Root() + "' >&2";
  if (system(sCmd.c_str()) != 0) return;
  // The process id separates test programs running side by side, the counter machines within one:
  // "_test4711_1", then "_test4711_2".
  m_sSuffix = "_test" + std::to_string(getpid()) + "_" + std::to_string(++vuMachines);
  setenv("QUORLO_SOCKET_SUFFIX", m_sSuffix.c_str(), 1);
  m_bValid = true;
}

uimachine::~uimachine() { unsetenv("QUORLO_SOCKET_SUFFIX"); }

bool uimachine::StartController() {
  m_pController.reset(new childprocess({BinPath("ctlsim"), "--link", m_root.Path("/dev/ttymxc1")}));
  return m_pController->Started() && m_pController->WaitFor("ctlsim: /", 10000);
}

bool uimachine::StartPeers() {
  // All are launched before the first wait, so their start-up times overlap.
  m_pDataLogger.reset(new childprocess({BinPath("dlogpeer"), "--name", "Quorlo_DataLog" + m_sSuffix}));
  m_pSysman.reset(new childprocess({BinPath("sysmanpeer"), "Quorlo_Sysman" + m_sSuffix}));
  m_pVideo.reset(new childprocess({BinPath("videopeer"), "Quorlo_Video" + m_sSuffix}));
  return m_pDataLogger->WaitFor("dlogpeer: ", 10000) && m_pVideo->WaitFor("videopeer: listening", 10000) &&
         m_pSysman->Started();
}

std::unique_ptr<childprocess> uimachine::StartUi(const std::vector<std::string>& vArgs,
                                                 const std::vector<inheritedfd>& vFds) {
  std::vector<std::string> vAll = {BinPath("ui")};
  vAll.insert(vAll.end(), vArgs.begin(), vArgs.end());
  return std::unique_ptr<childprocess>(new childprocess(vAll, vFds));
}
