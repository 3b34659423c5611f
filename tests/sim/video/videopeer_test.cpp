// The video-player stand-in program against the video link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/process.h"
#include "video.h"

namespace {

TEST(VideoPeerProgram, PrintsCommandsAndReportsThePlaylistEnd) {
  const std::string sName = "quorlo-videopeer-test-" + std::to_string(getpid());
  childprocess player({BinPath("videopeer"), sName, "100"});
  ASSERT_TRUE(player.Started());
  ASSERT_TRUE(player.WaitFor("videopeer: listening on " + sName + "\n", 10000));
  video::SetSocketName(sName.c_str());
  video::SocketInit();
  video::Init();
  video::PlayPlaylist(L"/ss/list.txt", true);
  const auto passes = [&player](int n) {
    for (int i = 0; i < n; ++i) {
      video::SocketPoll();
      video::Tick();
      player.Pump(20);
    }
  };
  passes(5);
  EXPECT_TRUE(player.WaitFor("mode 0\nwindow 100x100+0+0 r0\nplaylist /ss/list.txt loop 1\nmode 0\n", 5000))
      << player.Out();
  // The end arrives after 100 ms; a new connection then plays without the loop.
  passes(25);
  video::SocketClose();
  passes(5);
  EXPECT_TRUE(player.WaitFor("playlist /ss/list.txt loop 0\n", 5000)) << player.Out();
  video::SocketClose();
  video::SetSocketName(nullptr);
}

}  // namespace
