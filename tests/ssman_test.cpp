#include "ssman.h"

#include <gtest/gtest.h>
#include <syslog.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cfgsetting.h"
#include "linux/linuxsyscfg.h"
#include "support/tmproot.h"
#include "video.h"
#include "video/peer.h"

namespace {

using strings = std::vector<std::string>;

const uint32_t H = 3600;

// Sorted playlists of tests/fixtures/ss.
enum { DAY, LUNCH, NIGHT, OFF, NODAYPART, UNSAFE, PLAYLISTS };

std::string Narrow(const widestr& s) {
  std::string out;
  for (const wchar_t* p = s.c_str(); *p; ++p) out += static_cast<char>(*p);
  return out;
}

class SSMan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    std::error_code err;
    std::filesystem::create_directories(m_root.Path("/var/quorlo"), err);
    std::filesystem::copy(std::string(QUORLO_FIXTURES) + "/ss", m_root.Path("/var/quorlo/ss"),
                          std::filesystem::copy_options::recursive, err);
    ASSERT_FALSE(err) << err.message();
    video::SocketInit();
    video::Init();
  }
  void TearDown() override {
    ssman::Shutdown();
    video::SocketClose();
    video::SetSocketName(nullptr);
    syscfg::Free();
  }
  // Start-up as the application does it: the manager, then the settings
  // load, whose merge scans the folder. Returns the traces.
  static std::string Boot() {
    testing::internal::CaptureStdout();
    ssman::Init();
    EXPECT_TRUE(vCfgSetting.Load());
    return testing::internal::GetCapturedStdout();
  }
  static std::string Traced(void (*pfn)()) {
    testing::internal::CaptureStdout();
    pfn();
    return testing::internal::GetCapturedStdout();
  }
  std::string PlaylistPath(const char* pszName) const { return m_root.Path("/var/quorlo/ss/") + pszName; }

  tmproot m_root;
};

TEST_F(SSMan, PlaylistFilesAreParsed) {
  struct row {
    const wchar_t* pszName;
    uint8_t bActive;
    uint32_t uStart;
    uint32_t uEnd;
    const char* pszSlides;
  };
  const row rows[] = {
      {L"list.txt", 1, 0, 60, "default"},
      {L"list1-day.txt", 1, 8 * H, 20 * H, "day"},
      {L"list2-lunch.txt", 1, 12 * H, 13 * H, "lunch"},  // CR line ends, "lunch\" as a folder
      {L"list3-night.txt", 1, 22 * H, 6 * H, "night"},   // white space around the words, "night/"
      {L"list4-off.TXT", 0, 0, 0, "day"},
      {L"list5-nodaypart.txt", 1, 0, 60, "a/b"},         // no daypart: one minute past midnight only
      // Every unsafe folder, a NUL, a one-word and a three-word daypart, an
      // indented directive and an overlong line with its continuation are
      // ignored: the first folder stays.
      {L"list6-unsafe.txt", 1, 0, 60, "day"},
  };
  for (const row& r : rows) {
    ssplaylist p;
    widestr slides(L"previous");
    ASSERT_TRUE(ssman::ParsePlaylistFile(r.pszName, p, slides)) << Narrow(r.pszName);
    EXPECT_EQ(p.m_bDefaultActive, r.bActive) << Narrow(r.pszName);
    EXPECT_EQ(p.m_uDefaultStart, r.uStart) << Narrow(r.pszName);
    EXPECT_EQ(p.m_uDefaultEnd, r.uEnd) << Narrow(r.pszName);
    EXPECT_EQ(Narrow(slides), r.pszSlides) << Narrow(r.pszName);
  }
  ssplaylist p;
  widestr slides;
  EXPECT_FALSE(ssman::ParsePlaylistFile(L"list-missing.txt", p, slides));
}

TEST_F(SSMan, SlideFolderRules) {
  struct row {
    const char* pszArg;
    const char* pszSlides;  // "first": the directive is ignored
  };
  const row rows[] = {
      {"images", "images"}, {"a\\b\\", "a/b"},  {"a/b/", "a/b"},    {"", ""},
      {"a..b", "a..b"},     {"../x", "first"}, {"/x", "first"},    {"a/../b", "first"},
      {"..", "first"},      {"./x", "first"},  {"x/..", "first"},  {"x/.", "first"},
      {"a/./b", "first"},   {"\\etc", "first"}, {"..\\up", "first"},
  };
  for (const row& r : rows) {
    ASSERT_TRUE(m_root.WriteFile("/var/quorlo/ss/list-t.txt", std::string(":slides first\n:slides ") + r.pszArg + "\n"));
    ssplaylist p;
    widestr slides;
    ASSERT_TRUE(ssman::ParsePlaylistFile(L"list-t.txt", p, slides));
    EXPECT_EQ(Narrow(slides), r.pszSlides) << r.pszArg;
  }
}

TEST_F(SSMan, ScanFindsThePlaylistsInNameOrder) {
  const std::string sOut = Boot();
  // No schedule before the system manager's information: "list.txt".
  EXPECT_EQ(sOut, "SSMan: playlist \"list.txt\"\nSSMan: slides \"default\"\n");
  ASSERT_EQ(ssman::GetPlaylistCount(), static_cast<uint32_t>(PLAYLISTS));
  const char* apszNames[PLAYLISTS] = {"list1-day.txt",  "list2-lunch.txt",     "list3-night.txt",
                                      "list4-off.TXT", "list5-nodaypart.txt", "list6-unsafe.txt"};
  for (uint32_t i = 0; i < PLAYLISTS; ++i) EXPECT_EQ(Narrow(ssman::GetPlaylistName(i)), apszNames[i]);
  EXPECT_FALSE(ssman::IsPlaylistActive(OFF));
  EXPECT_EQ(ssman::GetPlaylistStart(NIGHT), 22 * H);
  EXPECT_EQ(ssman::GetPlaylistEnd(NIGHT), 6 * H);
  EXPECT_EQ(Narrow(ssman::GetDefaultPlaylistName()), "list.txt");
  openlog("ssman_test", LOG_PERROR, LOG_USER);  // assertion lines on stderr
  EXPECT_DEATH(ssman::GetPlaylistName(PLAYLISTS), "uIdx<avPlaylists.size\\(\\)");
  EXPECT_DEATH(ssman::SetPlaylistStart(PLAYLISTS, 0), "uIdx<avPlaylists.size\\(\\)");
  EXPECT_DEATH(ssman::SetPlaylistEnd(PLAYLISTS, 0), "uIdx<avPlaylists.size\\(\\)");
  EXPECT_DEATH(ssman::SetPlaylistActive(PLAYLISTS, true), "uIdx<avPlaylists.size\\(\\)");

  // A folder that cannot be read leaves only "list.txt", without slides; a
  // rescan passes the playlist on again.
  std::filesystem::remove_all(m_root.Path("/var/quorlo/ss"));
  EXPECT_EQ(Traced(ssman::RescanPlaylists), "SSMan: playlist \"list.txt\"\nSSMan: slides \"\"\n");
  EXPECT_EQ(ssman::GetPlaylistCount(), 0u);
}

// The daypart at given times of day (later names take precedence) and the
// period during which that choice holds. Active: day 08-20, lunch 12-13,
// night 22-06, and the two without a daypart 00:00-00:01.
TEST_F(SSMan, DaypartAtTimesOfDay) {
  Boot();
  struct row {
    uint32_t uTime;
    int iIdx;
    uint32_t uStart;
    uint32_t uEnd;
  };
  const row rows[] = {
      {10 * H, DAY, 8 * H, 12 * H},         // lunch begins at 12
      {12 * H + 1800, LUNCH, 12 * H, 13 * H},
      {13 * H + 1800, DAY, 13 * H, 20 * H}, // lunch ended at 13
      {21 * H, -1, 20 * H, 22 * H},         // between day and night: "list.txt"
      {23 * H, NIGHT, 22 * H, 24 * H},      // overnight, up to midnight
      {5 * H, NIGHT, 60, 6 * H},            // after midnight, from the end of the minute ones
      {30, UNSAFE, 0, 60},                  // the last of three matches wins
      {6 * H + 1800, -1, 6 * H, 8 * H},
      {8 * H, DAY, 8 * H, 12 * H},          // a start belongs to its daypart
      {20 * H, -1, 20 * H, 22 * H},         // an end does not
  };
  for (const row& r : rows) {
    uint32_t uStart = 99, uEnd = 99;
    EXPECT_EQ(ssman::MatchDaypart(r.uTime, uStart, uEnd), r.iIdx) << r.uTime;
    EXPECT_EQ(uStart, r.uStart) << r.uTime;
    EXPECT_EQ(uEnd, r.uEnd) << r.uTime;
  }
}

TEST_F(SSMan, CustomScheduleComesFromTheSettings) {
  Boot();
  // Off: setters change nothing.
  ssman::SetPlaylistStart(DAY, 9 * H);
  ssman::SetPlaylistActive(OFF, true);
  EXPECT_EQ(ssman::GetPlaylistStart(DAY), 8 * H);
  EXPECT_FALSE(ssman::IsPlaylistActive(OFF));
  EXPECT_EQ(vCfgSetting.GetSSDPCount(), 0u);

  // On: every playlist gets an entry with its defaults; entries naming no
  // playlist are removed.
  vCfgSetting.StoreSSDP(L"list-gone.txt", true, 0, H);
  ssman::SetCustomSchedule(true);
  EXPECT_TRUE(ssman::IsCustomSchedule());
  EXPECT_EQ(vCfgSetting.GetSSDPCount(), static_cast<uint32_t>(PLAYLISTS));
  bool bActive = true;
  uint32_t uFrom = 0, uTo = 0;
  EXPECT_FALSE(vCfgSetting.FindSSDP(L"list-gone.txt", bActive, uFrom, uTo));
  ASSERT_TRUE(vCfgSetting.FindSSDP(L"list4-off.TXT", bActive, uFrom, uTo));
  EXPECT_FALSE(bActive);

  // The whole-day playlist switched on wins over the ones before it.
  ssman::SetPlaylistActive(OFF, true);
  ASSERT_TRUE(vCfgSetting.FindSSDP(L"list4-off.TXT", bActive, uFrom, uTo));
  EXPECT_TRUE(bActive);
  uint32_t uStart = 0, uEnd = 0;
  EXPECT_EQ(ssman::MatchDaypart(10 * H, uStart, uEnd), OFF);
  EXPECT_EQ(uStart, 60u);
  EXPECT_EQ(uEnd, 24 * H);
  ssman::SetPlaylistStart(LUNCH, 11 * H);
  ssman::SetPlaylistEnd(LUNCH, 14 * H);
  ASSERT_TRUE(vCfgSetting.FindSSDP(L"list2-lunch.txt", bActive, uFrom, uTo));
  EXPECT_EQ(uFrom, 11 * H);
  EXPECT_EQ(uTo, 14 * H);
  EXPECT_EQ(ssman::GetPlaylistStart(LUNCH), 11 * H);

  // A reload keeps the saved values; switching the custom schedule off
  // brings the file's defaults back.
  ssman::MergePlaylistSettings();
  EXPECT_TRUE(ssman::IsPlaylistActive(OFF));
  ssman::SetCustomSchedule(false);
  EXPECT_FALSE(ssman::IsPlaylistActive(OFF));
  EXPECT_EQ(ssman::GetPlaylistStart(LUNCH), 12 * H);
  ssman::ForgetPlaylist(LUNCH);
  EXPECT_FALSE(vCfgSetting.FindSSDP(L"list2-lunch.txt", bActive, uFrom, uTo));
}

// The schedule takes effect once the system manager's information arrives
// with the "time" feature; without it "list.txt" plays all day.
TEST_F(SSMan, ScheduleNeedsTheTimeFeature) {
  Boot();
  EXPECT_EQ(Traced(ssman::Tick), "");  // no information yet
  syscfg::OnSystemInfo(nullptr, 2, 0x01000000, L"zoneinfo");
  EXPECT_EQ(Traced(ssman::Tick), "");  // no "time": still "list.txt"

  // Only the whole-day playlist is active: it plays at any time of day.
  ssman::SetCustomSchedule(true);
  for (uint32_t i = 0; i < PLAYLISTS; ++i) ssman::SetPlaylistActive(i, i == OFF);
  EXPECT_EQ(Traced(ssman::ScheduleDayparts), "");  // no schedule: unchanged
  ssman::Init();
  testing::internal::CaptureStdout();
  ssman::MergePlaylistSettings();
  syscfg::OnSystemInfo(nullptr, 2, 0x01000000, L"zoneinfo,time");
  ssman::Tick();
  ssman::Tick();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "SSMan: playlist \"list.txt\"\nSSMan: slides \"default\"\n"
            "SSMan: playlist \"list4-off.TXT\"\nSSMan: slides \"day\"\n");
}

// The preview plays in its own window and loops; its end returns to the
// normal window and the scheduled playlist, as the player sees it.
TEST_F(SSMan, PreviewAndItsEndOnThePlayer) {
  const std::string sName = "quorlo-ssman-test-" + std::to_string(getpid());
  video::SetSocketName(sName.c_str());
  videosim::peer player;
  ASSERT_TRUE(player.Listen(sName));
  Boot();
  const auto passes = [&player](int n) {
    player.ClearReceived();
    for (int i = 0; i < n; ++i) {
      video::SocketPoll();
      video::Tick();
      player.Poll();
    }
    return player.Describe();
  };
  const std::string sList = "playlist " + PlaylistPath("list.txt");
  EXPECT_EQ(passes(6), (strings{"mode 0", "window 100x100+0+0 r0", sList + " loop 0", "mode 0"}));

  ssman::SetVideoRect(rect{0, 0, 800, 480}, 0);
  ssman::SetPreviewVideoRect(rect{400, 40, 320, 180}, 0);  // not previewing: kept
  ssman::ShowVideo();
  EXPECT_EQ(passes(3), (strings{"window 800x480+0+0 r0", "mode 1"}));

  testing::internal::CaptureStdout();
  ssman::StartPreview(LUNCH);
  EXPECT_EQ(passes(3), (strings{"window 320x180+400+40 r0", "playlist " + PlaylistPath("list2-lunch.txt") + " loop 1"}));
  ssman::SetVideoRect(rect{0, 0, 640, 480}, 0);  // previewing: only stored
  ssman::ScheduleDayparts();                     // previewing: the schedule does not select
  EXPECT_EQ(passes(2), strings{});
  ssman::EndPreview();
  EXPECT_EQ(passes(3), (strings{"window 640x480+0+0 r0", sList + " loop 1"}));
  ssman::EndPreview();  // not previewing: nothing
  EXPECT_EQ(passes(2), strings{});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "SSMan: playlist \"list2-lunch.txt\"\nSSMan: slides \"lunch\"\n"
            "SSMan: playlist \"list.txt\"\nSSMan: slides \"default\"\n");

  ssman::HideVideo();
  ssman::SkipVideo();
  EXPECT_EQ(passes(3), (strings{"mode 2", "skip"}));
  ssman::Shutdown();
  EXPECT_EQ(passes(2), strings{"mode 0"});
}

}  // namespace
