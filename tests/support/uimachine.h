// The sample machine of sim/machine below a test's own root, laid out by
// sim/machine/layout.sh as a person would, with the simulated controller on
// the board's pseudo-terminal and the system manager, data logger and video
// player on abstract sockets named for this test alone (QUORLO_SOCKET_SUFFIX),
// so that tests running side by side never meet each other's peers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tmproot.h"

class uimachine {
 public:
  uimachine();
  ~uimachine();
  uimachine(const uimachine&) = delete;
  uimachine& operator=(const uimachine&) = delete;

  bool IsValid() const { return m_bValid; }
  const tmproot& Root() const { return m_root; }

  // ctlsim with its terminal linked where the board names the controller.
  bool StartController();
  // dlogpeer, sysmanpeer and videopeer, each listening before this returns.
  bool StartPeers();
  childprocess& Controller() { return *m_pController; }
  childprocess& DataLogger() { return *m_pDataLogger; }
  childprocess& VideoPlayer() { return *m_pVideo; }

  // bin/ui with the arguments, below the root and on the test's sockets.
  std::unique_ptr<childprocess> StartUi(const std::vector<std::string>& vArgs = {},
                                        const std::vector<inheritedfd>& vFds = {});

 private:
  tmproot m_root;
  bool m_bValid = false;
  std::string m_sSuffix;
  std::unique_ptr<childprocess> m_pController, m_pDataLogger, m_pSysman, m_pVideo;
};
