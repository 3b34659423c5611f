// sysmanpeer [NAME [ZONEFILE]]: a system manager stand-in for host runs. It
// listens on the abstract socket NAME ("Quorlo_Sysman" by default), answers
// every request kind and names ZONEFILE in its zone-list replies.
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "sysman/peer.h"

int main(int argc, char** argv) {
  std::string sName = argc > 1 ? argv[1] : "Quorlo_Sysman";
  std::string sZone = argc > 2 ? argv[2] : "";
  sysmansim::peer p;
  if (!p.Listen(sName)) {
    perror("listen");
    return 1;
  }
  p.AnswerEverything(std::wstring(sZone.begin(), sZone.end()));
  for (;;) {
    p.Poll();
    usleep(10000);
  }
}
