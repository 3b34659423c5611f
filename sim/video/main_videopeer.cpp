// videopeer [NAME [END_MS]]: a video-player stand-in for host runs. It listens
// on the abstract socket NAME ("Quorlo_Video" by default), prints every
// command it receives and, with END_MS, reports the end of a playlist that
// many milliseconds after each one it is asked to play.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "base/os.h"
#include "video/peer.h"

int main(int argc, char** argv) {
  const std::string sName = argc > 1 ? argv[1] : "Quorlo_Video";
  const long lEndMs = argc > 2 ? atol(argv[2]) : 0;
  videosim::peer p;
  if (!p.Listen(sName)) {
    perror("listen");
    return 1;
  }
  printf("videopeer: listening on %s\n", sName.c_str());
  fflush(stdout);
  bool bPlaying = false;
  uint32_t uStart = 0;
  for (;;) {
    p.Poll();
    for (const videosim::command& cmd : p.Received()) {
      printf("%s\n", videosim::peer::Describe(cmd).c_str());
      if (cmd.m_uType == 0x30) {
        bPlaying = true;
        uStart = os::GetTimeMs();
      }
    }
    fflush(stdout);
    p.ClearReceived();
    if (bPlaying && lEndMs > 0 && os::GetElapsedMs(uStart) >= static_cast<uint32_t>(lEndMs)) {
      p.SendPlaylistEnd();
      bPlaying = false;
    }
    usleep(10000);
  }
}
