// The screen-saver schedule page on the sample machine with the playlists of
// tests/fixtures/ss, against the simulated video player: what the player is
// told while a playlist is previewed, what the schedule choices write to the
// settings, the time edits and the keypad, and the slides of the preview.
#include "pages/daypartspg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cmnctl/screenman.h"
#include "controls/arrowbtn.h"
#include "screenshot/fbshot.h"
#include "images.h"
#include "linux/linuxsyscfg.h"
#include "pages.h"
#include "ssman.h"
#include "support/pageharness.h"
#include "video.h"
#include "video/peer.h"
#include "winman/rect.h"

namespace {

using strings = std::vector<std::string>;

constexpr int32_t MENU_DAYPARTS = 5;
constexpr uint32_t H = 3600;
// Sorted playlists of tests/fixtures/ss.
enum { DAY, LUNCH, NIGHT, OFF, NODAYPART, UNSAFE, PLAYLISTS };
// The list's rows and header are one cell high, a gap apart.
constexpr int32_t ROW_H = 50, GAP = 1;

daypartspg& Page() { return *static_cast<daypartspg*>(pages::GetPage(pageid::DAYPARTS)); }
std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }
std::string Utf8(const wchar_t* psz) { return psz ? Utf8(widestr(psz)) : std::string(); }

std::string Cell(int32_t iRow, uint32_t uCol) {
  listcell c{};
  daypartspg::GetCell(nullptr, iRow, uCol, &c);
  return c.m_uKind == listcell::TEXT ? Utf8(static_cast<const wchar_t*>(c.m_pData)) : "";
}

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

std::string Window(const rect& r) {
  return "window " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y) + " r1";
}

// A slide as the screen shows it, w x h, stored a quarter turned the other
// way as the loader expects every PNG.
void WriteSlide(const tmproot& root, const std::string& sRel, uint32_t w, uint32_t h, uint32_t uArgb) {
  fbshot::image img;
  img.uWidth = h;
  img.uHeight = w;
  img.pixels.assign(static_cast<size_t>(w) * h, uArgb);
  std::string sErr;
  ASSERT_TRUE(root.MakeDir(std::filesystem::path(sRel).parent_path().string()));
  ASSERT_TRUE(fbshot::WritePng(root.Path(sRel), img, true, sErr)) << sErr;
}

class DaypartsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sName = "quorlo-dayparts-" + std::to_string(getpid());
    video::SetSocketName(m_sName.c_str());
    video::SocketInit();
    video::Init();
    ASSERT_TRUE(m_player.Listen(m_sName));
    ssman::Init();
    syscfg::OnSystemInfo(nullptr, 2, 0x01000000, L"time");
    m.Ui().SetPass(&DaypartsPage::Pass, this);
  }
  void TearDown() override {
    m.Ui().SetPass(nullptr, nullptr);
    ssman::Shutdown();
    video::SocketClose();
    video::SetSocketName(nullptr);
    syscfg::Free();
  }
  static void Pass(void* pCtx) {
    DaypartsPage& t = *static_cast<DaypartsPage*>(pCtx);
    video::SocketPoll();
    video::Tick();
    t.m_player.Poll();
  }
  // The playlists of the fixtures, with two slides for "list.txt" (a full
  // screen in blue and a quarter of it in green) and one for the lunch list.
  void InstallPlaylists() {
    std::error_code err;
    std::filesystem::copy(std::string(QUORLO_FIXTURES) + "/ss", m.Root().Path("/var/quorlo/ss"),
                          std::filesystem::copy_options::recursive, err);
    ASSERT_FALSE(err) << err.message();
    WriteSlide(m.Root(), "/var/quorlo/ss/default/a.png", 1024, 768, 0xFF2050C0);
    WriteSlide(m.Root(), "/var/quorlo/ss/default/b.png", 512, 384, 0xFF20A040);
    WriteSlide(m.Root(), "/var/quorlo/ss/lunch/a.png", 1024, 768, 0xFFC08020);
    ssman::RescanPlaylists();
  }
  void Open() {
    m.LogIn(pageuser::TECHNICIAN);
    m.Tap(MENU_DAYPARTS);
    m.Frame(2);
  }
  // What the player received during the frames.
  strings Frames(uint32_t n) {
    m_player.ClearReceived();
    m.Frame(n);
    return m_player.Describe();
  }
  // A tap on row r of the playlist list (0 the default playlist).
  void TapRow(int32_t iRow) {
    cmnctl::listctl& list = Page().GetList();
    const uint32_t uOrient = m.ScreenMan().GetOrientation();
    point tl, q;
    geom::AnchorPoint(&tl, uOrient, &list.GetRect(), anchor::TOPLEFT);
    geom::OffsetPoint(&q, &tl, uOrient, 20, ROW_H + iRow * (ROW_H + GAP) + ROW_H / 2);
    m.TapAt(q.x, q.y);
  }
  std::string PlaylistLine(const char* pszName) const {
    return "playlist " + m.Root().Path("/var/quorlo/ss/") + pszName + " loop 1";
  }

  pageharness m;
  videosim::peer m_player;
  std::string m_sName;
};

TEST_F(DaypartsPage, ShowingPreviewsTheDefaultPlaylistInTheKeypadStrip) {
  InstallPlaylists();
  m.LogIn(pageuser::TECHNICIAN);
  m.Frame(10);
  m_player.ClearReceived();
  m.Tap(MENU_DAYPARTS);
  m.Frame(5);
  ASSERT_EQ(m.Current(), pages::GetPage(pageid::DAYPARTS));
  const rect k = Page().GetPreview().GetRect();
  // "list.txt" is what the player already plays: only the window and the mode.
  EXPECT_EQ(m_player.Describe(), (strings{Window(k), "mode 1"}));
  // The strip is the one the time keypad takes: at the bottom of the client
  // rect, a cell in from each side, below the detail line.
  rect client;
  m.ScreenMan().GetClientRect(&client);
  const uint32_t uOrient = m.ScreenMan().GetOrientation();
  point blClient, blPreview;
  geom::AnchorPoint(&blClient, uOrient, &client, anchor::BOTTOMLEFT);
  geom::AnchorPoint(&blPreview, uOrient, &k, anchor::BOTTOMLEFT);
  EXPECT_EQ(geom::DistanceY(&blClient, uOrient, &blPreview), 0);
  EXPECT_EQ(geom::DistanceX(&blPreview, uOrient, &blClient), 50);
  EXPECT_GT(k.w * k.h, 0u);
  // The tap area lies over the preview, not at the page's corner.
  EXPECT_EQ(R(Page().GetTouchArea().GetRect()), R(k));
  EXPECT_EQ(R(Page().GetPreviewFill().GetRect()), R(rect{0, 0, k.w, k.h}));

  EXPECT_EQ(Page().GetList().GetRowCount(), PLAYLISTS + 1);
  EXPECT_EQ(Page().GetList().GetSelection(), 0);
  EXPECT_EQ(Page().GetSelected(), -1);
  EXPECT_EQ(Utf8(Page().GetName().GetText()), "list.txt");
  EXPECT_FALSE(Page().GetEnabled().IsVisible());
  EXPECT_FALSE(Page().GetStart().IsVisible());
  EXPECT_FALSE(Page().GetEnd().IsVisible());
  EXPECT_EQ(Page().GetSchedule().GetSelection(), 0u);

  // The whole page: a playlist of the custom schedule with its detail line.
  m.Tap(Page().GetSchedule().GetOption(1));
  TapRow(1 + LUNCH);
  m.Frame(3);
  EXPECT_TRUE(m.Shows("pages/dayparts"));
}

TEST_F(DaypartsPage, ListRowsNameEachPlaylistWithItsDaypart) {
  InstallPlaylists();
  Open();
  const strings HEAD = {"Playlist", "Enabled", "From", "To"};
  const strings ROWS[] = {
      {"list.txt", "", "", ""},
      {"list1-day.txt", "Yes", "08:00", "20:00"},
      {"list2-lunch.txt", "Yes", "12:00", "13:00"},
      {"list3-night.txt", "Yes", "22:00", "06:00"},
      {"list4-off.TXT", "No", "00:00", "00:00"},
      {"list5-nodaypart.txt", "Yes", "00:00", "00:01"},
  };
  for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(Cell(-1, c), HEAD[c]);
  for (int32_t r = 0; r < 6; ++r)
    for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(Cell(r, c), ROWS[r][c]) << r << "," << c;
  EXPECT_EQ(Cell(PLAYLISTS + 1, 0), "") << "beyond the playlists";
  vCfgSetting.SetUse12Hour(true);
  if (vCfgSetting.GetUse12Hour()) {
    EXPECT_EQ(Cell(1 + NIGHT, 2), "10:00PM");
  }
}

TEST_F(DaypartsPage, EmptyFolderListsOnlyTheDefaultPlaylist) {
  Open();
  EXPECT_EQ(ssman::GetPlaylistCount(), 0u);
  EXPECT_EQ(Page().GetList().GetRowCount(), 1);
  TapRow(0);
  EXPECT_EQ(Page().GetSelected(), -1);
}

// Under the default schedule the playlist file decides: one fixed option and
// times that cannot be edited. "Custom" makes both editable at once, and the
// choices are saved in the settings.
TEST_F(DaypartsPage, CustomScheduleMakesTheDetailEditableAndIsSaved) {
  InstallPlaylists();
  Open();
  m_player.ClearReceived();
  TapRow(1 + LUNCH);
  m.Frame(3);
  EXPECT_EQ(Page().GetSelected(), LUNCH);
  EXPECT_EQ(m_player.Describe(), strings{PlaylistLine("list2-lunch.txt")});
  EXPECT_EQ(Utf8(Page().GetName().GetText()), "list2-lunch.txt");
  ASSERT_TRUE(Page().GetEnabled().IsVisible());
  ASSERT_EQ(Page().GetEnabled().GetRadio().GetOptionCount(), 1u);
  EXPECT_EQ(Utf8(Page().GetEnabled().GetRadio().GetOptionText(0)), "Enabled");
  EXPECT_TRUE(Page().GetStart().IsVisible());
  EXPECT_EQ(Page().GetStart().GetSeconds(), 12 * H);
  EXPECT_EQ(Page().GetEnd().GetSeconds(), 13 * H);
  m.Tap(&Page().GetStart());
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), nullptr) << "times of the default schedule are not edited";

  // The same row again does not restart the preview.
  EXPECT_EQ(Frames(0), strings{});
  TapRow(1 + LUNCH);
  EXPECT_EQ(Frames(3), strings{});

  m.Tap(Page().GetSchedule().GetOption(1));
  EXPECT_TRUE(ssman::IsCustomSchedule());
  EXPECT_TRUE(vCfgSetting.GetSSDPUseCustom());
  EXPECT_EQ(Page().GetSelected(), LUNCH);
  EXPECT_EQ(Page().GetEnabled().GetRadio().GetOptionCount(), 2u);
  EXPECT_EQ(Page().GetEnabled().GetSelection(), 1u);
  m.Tap(&Page().GetStart());
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), &Page().GetStart());
  m.Type("|");

  // Disabled through the drop-down: saved, and the list says so.
  m.Tap(daypartsid::ENABLED);
  m.Frame();
  ASSERT_TRUE(Page().GetEnabled().IsOpen());
  m.Tap(Page().GetEnabled().GetRadio().GetOption(0));
  m.Frame();
  EXPECT_FALSE(ssman::IsPlaylistActive(LUNCH));
  bool bActive = true;
  uint32_t uFrom = 0, uTo = 0;
  ASSERT_TRUE(vCfgSetting.FindSSDP(L"list2-lunch.txt", bActive, uFrom, uTo));
  EXPECT_FALSE(bActive);
  EXPECT_EQ(Cell(1 + LUNCH, 1), "No");

  // Back to the default schedule: the file's values again, fixed.
  m.Tap(Page().GetSchedule().GetOption(0));
  EXPECT_FALSE(vCfgSetting.GetSSDPUseCustom());
  EXPECT_TRUE(ssman::IsPlaylistActive(LUNCH));
  EXPECT_EQ(Page().GetEnabled().GetRadio().GetOptionCount(), 1u);

  // Row 0 hides the detail line and previews the default playlist.
  m_player.ClearReceived();
  TapRow(0);
  EXPECT_EQ(Frames(3), strings{PlaylistLine("list.txt")});
  EXPECT_FALSE(Page().GetEnabled().IsVisible());
  EXPECT_FALSE(Page().GetStart().IsVisible());
  EXPECT_EQ(Utf8(Page().GetName().GetText()), "list.txt");
}

// Accepting the start time goes straight on to the end time; accepting that
// closes the keypad, and the preview comes back.
TEST_F(DaypartsPage, StartThenEndTimeOnOneKeypad) {
  InstallPlaylists();
  Open();
  m.Tap(Page().GetSchedule().GetOption(1));
  TapRow(1 + DAY);
  m.Tap(&Page().GetStart());
  ASSERT_EQ(m.ScreenMan().GetEditTarget(), &Page().GetStart());
  m.Frame();
  EXPECT_FALSE(Page().GetPreviewImage().IsVisible());
  EXPECT_FALSE(Page().GetPreviewFill().IsVisible());
  // The keypad has taken the preview's place: a tap beside its keys does
  // not skip a video that is not to be seen.
  const rect k = Page().GetPreview().GetRect();
  m_player.ClearReceived();
  m.TapAt(k.x + 40, k.y + 60);
  EXPECT_EQ(Frames(2), strings{});
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), &Page().GetStart());
  m.Type("#0730=");
  EXPECT_EQ(ssman::GetPlaylistStart(DAY), 7 * H + 30 * 60);
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), &Page().GetEnd());
  EXPECT_FALSE(Page().GetPreviewImage().IsVisible());
  EXPECT_EQ(Cell(1 + DAY, 2), "07:30");
  m.Type("#1915=");
  EXPECT_EQ(ssman::GetPlaylistEnd(DAY), 19 * H + 15 * 60);
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), nullptr);
  m.Frame();
  EXPECT_TRUE(Page().GetPreviewImage().IsVisible());
  EXPECT_TRUE(Page().GetPreviewFill().IsVisible());
  EXPECT_TRUE(Page().GetTouchArea().IsVisible());
  bool bActive = false;
  uint32_t uFrom = 0, uTo = 0;
  ASSERT_TRUE(vCfgSetting.FindSSDP(L"list1-day.txt", bActive, uFrom, uTo));
  EXPECT_TRUE(bActive);
  EXPECT_EQ(uFrom, 7 * H + 30 * 60);
  EXPECT_EQ(uTo, 19 * H + 15 * 60);
}

// A tap on the preview itself skips to the next video; leaving stops the
// player and gives it back its own window and playlist.
TEST_F(DaypartsPage, TapOnThePreviewSkipsAndLeavingEndsThePreview) {
  InstallPlaylists();
  const rect normal = {0, 0, 1024, 768};
  ssman::SetVideoRect(normal, 5);
  Open();
  m.Frame(5);
  const rect k = Page().GetPreview().GetRect();
  m_player.ClearReceived();
  m.TapAt(k.x + static_cast<int>(k.w) / 2, k.y + static_cast<int>(k.h) / 2);
  EXPECT_EQ(Frames(2), strings{"skip"});
  m.TapAt(10, 10);  // the page's corner is not the preview
  EXPECT_EQ(Frames(2), strings{});
  m.Tap(m.Crumb(0));
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::MENU));
  EXPECT_EQ(Frames(5), (strings{Window(normal), "mode 0"}));
}

// Slides move on every 15 seconds, each scaled as the preview is to the
// screen: a full-screen slide fills the preview, a quarter-screen one a
// quarter of it, centred.
TEST_F(DaypartsPage, SlidesAdvanceEveryFifteenSecondsScaledToThePreview) {
  InstallPlaylists();
  Open();
  const rect k = Page().GetPreview().GetRect();
  const scaleimg& img = Page().GetPreviewImage();
  const gfxdc* pFirst = img.GetImage();
  ASSERT_NE(pFirst, nullptr);
  const uint32_t uFirstW = pFirst->GetWidth();
  ASSERT_TRUE(uFirstW == 1024 || uFirstW == 512) << uFirstW;
  auto expected = [&k](uint32_t uW) {
    const uint32_t w = uW * k.w / 1024, h = (uW * 3 / 4) * k.h / 768;
    return rect{(static_cast<int32_t>(k.w) - static_cast<int32_t>(w)) / 2,
                (static_cast<int32_t>(k.h) - static_cast<int32_t>(h)) / 2, w, h};
  };
  EXPECT_EQ(R(img.GetRect()), R(expected(uFirstW)));
  m.Wait(DAYPARTSPG_SLIDE_MS - 200);
  EXPECT_EQ(img.GetImage()->GetWidth(), uFirstW) << "not before 15 s";
  m.Wait(300);
  const uint32_t uSecondW = img.GetImage()->GetWidth();
  EXPECT_EQ(uSecondW, uFirstW == 1024 ? 512u : 1024u);
  EXPECT_EQ(R(img.GetRect()), R(expected(uSecondW)));
  EXPECT_GT(img.GetRect().w, 0u);
  m.Wait(DAYPARTSPG_SLIDE_MS);
  EXPECT_EQ(img.GetImage()->GetWidth(), uFirstW);
}

}  // namespace
