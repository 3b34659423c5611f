#include "images.h"

#include <gtest/gtest.h>
#include <semaphore.h>
#include <syslog.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/filesys.h"
#include "base/osthread.h"
#include "base/phrasetable.h"
#include "base/pkgcache.h"
#include "cfglocale.h"
#include "linux/galsim.h"
#include "pages.h"
#include "support/cfgseam.h"
#include "support/galharness.h"
#include "support/pagesrec.h"
#include "support/tmproot.h"
#include "winman/notifycode.h"

namespace {

std::string Fixture(const std::string& sName) {
  std::ifstream in(std::string(QUORLO_FIXTURES) + "/" + sName, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The images events posted so far, by their mask.
std::vector<uint32_t> ImageEvents() {
  std::vector<uint32_t> v;
  for (const pagesrec::call& c : pagesrec::Calls())
    if (!c.bSetMainPage && c.uCode == notifycode::IMAGES) {
      EXPECT_EQ(c.iPage, -1);
      EXPECT_EQ(c.uArg2, 0u);
      v.push_back(c.uArg1);
    }
  return v;
}

int RefuseThread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return 11; }

// A loader thread that waits at a gate before it starts its work, so a test
// can ask while the loader is certainly busy.
sem_t vGate;
void* (*vpfnGated)(void*) = nullptr;
void* vpGatedArg = nullptr;
void* GateThenRun(void*) {
  while (sem_wait(&vGate) != 0) {
  }
  return vpfnGated(vpGatedArg);
}
int GatedThread(pthread_t* pThread, const pthread_attr_t* pAttr, void* (*pfn)(void*), void* pArg) {
  vpfnGated = pfn;
  vpGatedArg = pArg;
  return pthread_create(pThread, pAttr, GateThenRun, nullptr);
}

class ImagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_gal.IsValid());
    ASSERT_TRUE(m_root.IsValid());
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    pkgcache::Init();
    ASSERT_TRUE(m_root.WriteFile("/own.pkg", Fixture("packages/own-resources.pkg")));
    images::SetOwnPackagePath(m_root.Path("/own.pkg").c_str());
    Put("/var/quorlo/images/brands/cola.png", "images/rgba-4x3.png");     // 3 x 4 once turned
    Put("/var/quorlo/images/brands/cola-de.tga", "images/truecolor32-4x3.tga");  // 4 x 3
    Put("/var/quorlo/images/flavors/lime.png", "images/rgb-40x30.png");   // 30 x 40
    Put("/usr/quorlo/custom/logo.png", "images/rgba-4x3.png");
    Put("/usr/quorlo/custom/logo.tga", "images/truecolor32-4x3.tga");
    Put("/usr/quorlo/images/Default/size_s.png", "images/rgb-40x30.png");
    pagesrec::Clear();
    images::Init();
  }
  void TearDown() override {
    images::Shutdown();
    images::SetOwnPackagePath(nullptr);
    pkgcache::CloseAll();
    osthread::vpfnCreate = pthread_create;
    vGfxTemp.Resize(0, 0);
  }
  void Put(const std::string& sRel, const std::string& sFixture) { ASSERT_TRUE(m_root.WriteFile(sRel, Fixture(sFixture))); }
  static void Start() {
    images::StartLoading();
    pagesrec::Clear();
  }
  // Polls the loader as the main loop does until the request is answered
  // (a limit of some thirty seconds stops a hung test).
  static bool WaitDone(imgrequest& req) {
    for (int i = 0; i < 30000 && !req.bDone; ++i) {
      images::Tick();
      if (!req.bDone) usleep(1000);
    }
    return req.bDone != 0;
  }
  static bool IsPlaceholder(const gfxdc& dc) { return &dc == &images::GetImage(0x8000, 0); }

  galharness m_gal;
  tmproot m_root;
};

TEST_F(ImagesTest, LoadingWaitsForStartLoading) {
  images::SetImage(IMGCAT_CUSTOM, 1, widestr(L"logo.png"));
  images::Reload(IMGCAT_CUSTOM);
  images::Reload(IMGCAT_MENU);
  EXPECT_TRUE(ImageEvents().empty());
  EXPECT_EQ(images::GetImage(IMGCAT_CUSTOM, 1).GetWidth(), 0u);
  EXPECT_EQ(images::GetImage(IMGCAT_MENU, 0).GetWidth(), 0u);
  images::StartLoading();
  EXPECT_EQ(ImageEvents(), std::vector<uint32_t>{IMGCAT_CUSTOM | IMGCAT_MENU});
  EXPECT_EQ(images::GetImage(IMGCAT_CUSTOM, 1).GetWidth(), 3u);
  EXPECT_EQ(images::GetImage(IMGCAT_MENU, 0).GetWidth(), 3u);   // resource "Default/menu/up.png"
  EXPECT_EQ(images::GetImage(IMGCAT_MENU, 1).GetWidth(), 4u);   // resource "Default/menu/dn.png" (TGA)
  EXPECT_EQ(images::GetImage(IMGCAT_MENU, 27).GetWidth(), 30u);  // plain "Default/size_s.png"
  EXPECT_EQ(images::GetImage(IMGCAT_MENU, 2).GetWidth(), 0u);  // in neither language
  // From now on a reload loads at once; the event carries the mask.
  images::Reload(0xFFFF);
  EXPECT_EQ(ImageEvents().back(), IMGCAT_ALL);
}

TEST_F(ImagesTest, PlaceholderForAnythingMissing) {
  Start();
  const gfxdc& ph = images::GetImage(0x8000, 0);
  EXPECT_EQ(ph.GetWidth(), 0u);
  EXPECT_EQ(ph.GetHeight(), 0u);
  EXPECT_EQ(ph.GetPixels(), nullptr);
  const std::pair<uint32_t, uint32_t> asked[] = {
      {IMGCAT_MENU, 72}, {0, 0}, {IMGCAT_CUSTOM, 0}, {IMGCAT_FLAGS, 99}, {IMGCAT_BRAND_GFX, 0}, {0x41, 0}};
  for (const auto& a : asked) EXPECT_TRUE(IsPlaceholder(images::GetImage(a.first, a.second))) << a.first;
}

TEST_F(ImagesTest, PlainArrayEntriesLoadOnReload) {
  Start();
  images::SetImage(IMGCAT_CUSTOM, 2, widestr(L"logo.png"));
  images::Reload(IMGCAT_CUSTOM);
  gfxdc& e = images::GetImage(IMGCAT_CUSTOM, 2);
  uint32_t* puLoaded = e.GetPixels();
  ASSERT_NE(puLoaded, nullptr);
  // The same descriptor again: nothing pending, nothing read.
  images::SetImage(IMGCAT_CUSTOM, 2, widestr(L"logo.png"));
  images::Reload(IMGCAT_CUSTOM);
  EXPECT_EQ(images::GetImage(IMGCAT_CUSTOM, 2).GetPixels(), puLoaded);
  // A new one shows only after the next reload of its category.
  images::SetImageEx(IMGCAT_CUSTOM, 2, FSDIR_CUSTOM, widestr(L"logo.tga"), 0, 0);
  images::Reload(IMGCAT_FLAGS);
  EXPECT_EQ(images::GetImage(IMGCAT_CUSTOM, 2).GetWidth(), 3u);
  images::Reload(IMGCAT_CUSTOM);
  EXPECT_EQ(images::GetImage(IMGCAT_CUSTOM, 2).GetWidth(), 4u);
  // A failed load and an empty name leave the placeholder.
  images::SetImage(IMGCAT_CUSTOM, 2, widestr(L"missing.png"));
  images::SetImage(IMGCAT_CUSTOM, 0, widestr());
  images::Reload(IMGCAT_CUSTOM);
  EXPECT_EQ(images::GetImage(IMGCAT_CUSTOM, 2).GetWidth(), 0u);
  EXPECT_EQ(images::GetImage(IMGCAT_CUSTOM, 0).GetWidth(), 0u);
  images::SetImage(IMGCAT_MENU, 0, widestr(L"logo.png"));  // other categories: nothing
  EXPECT_EQ(images::GetImage(IMGCAT_MENU, 0).GetWidth(), 0u);
}

// Set entries by locale, loaded only while referenced.
TEST_F(ImagesTest, SetsByLocaleAndReference) {
  cfglocaleseam::SetIds({widestr(L"en_US"), widestr(L"de_DE")});
  ASSERT_TRUE(images::CreateSets(3));
  Start();
  images::SetSetImageFile(IMGCAT_BRAND_GFX, 0, 5, widestr(L"cola.png"));
  images::SetSetImageFile(IMGCAT_BRAND_GFX, 2, 5, widestr(L"cola-de.tga"));
  images::SetSetImageFile(IMGCAT_BRAND_GFX, 3, 5, widestr(L"cola.png"));  // no such locale: nothing
  images::SetSetImage(0x41, 0, 6, FSDIR_BRANDIMAGES, widestr(L"cola.png"), 0, 0);  // two categories: nothing
  EXPECT_EQ(images::GetSet(IMGCAT_BRAND_GFX)->vLib.Count(), 6u);
  EXPECT_EQ(images::GetSet(IMGCAT_BRAND_PRESSGFX)->vLib.Count(), 0u);

  images::Reload(IMGCAT_BRAND_GFX);
  EXPECT_TRUE(IsPlaceholder(images::GetImage(IMGCAT_BRAND_GFX, 5)) ||
              images::GetImage(IMGCAT_BRAND_GFX, 5).GetWidth() == 0u);  // unreferenced
  images::AddRef(IMGCAT_BRAND_GFX | IMGCAT_BRAND_PRESSGFX, 5);
  images::AddRef(IMGCAT_BRAND_GFX, 5);
  EXPECT_EQ(images::GetSet(IMGCAT_BRAND_GFX)->vLib[5]->uRefCnt, 2u);
  EXPECT_EQ(images::GetSet(IMGCAT_BRAND_PRESSGFX)->vLib[5]->uRefCnt, 1u);
  images::Reload(IMGCAT_BRAND_GFX);
  EXPECT_EQ(images::GetImage(IMGCAT_BRAND_GFX, 5).GetWidth(), 3u);  // locale 0's file

  struct row {
    uint32_t uLocale;
    uint32_t uWidth;
  };
  const row rows[] = {{2, 4}, {1, 3}, {0, 3}, {2, 4}};  // locale 1 has no file: locale 0's
  for (const row& r : rows) {
    vCfgLocale.SetLocale(r.uLocale, true);
    images::Reload(IMGCAT_BRAND_GFX);
    EXPECT_EQ(images::GetImage(IMGCAT_BRAND_GFX, 5).GetWidth(), r.uWidth) << r.uLocale;
  }
  // An unchanged descriptor reads no file: the image stays after its file went.
  uint32_t* puLoaded = images::GetImage(IMGCAT_BRAND_GFX, 5).GetPixels();
  ASSERT_EQ(unlink(m_root.Path("/var/quorlo/images/brands/cola-de.tga").c_str()), 0);
  images::Reload(IMGCAT_BRAND_GFX);
  EXPECT_EQ(images::GetImage(IMGCAT_BRAND_GFX, 5).GetPixels(), puLoaded);
  // Still referenced once: kept. Cleared to 0: the placeholder, and a later
  // reference reads again.
  images::Release(IMGCAT_BRAND_GFX, 5);
  images::Reload(IMGCAT_BRAND_GFX);
  EXPECT_EQ(images::GetImage(IMGCAT_BRAND_GFX, 5).GetPixels(), puLoaded);
  images::ClearRefCounts(IMGCAT_BRAND_GFX);
  EXPECT_EQ(images::GetSet(IMGCAT_BRAND_PRESSGFX)->vLib[5]->uRefCnt, 1u);
  images::Reload(IMGCAT_BRAND_GFX);
  EXPECT_EQ(images::GetImage(IMGCAT_BRAND_GFX, 5).GetWidth(), 0u);
  images::AddRef(IMGCAT_BRAND_GFX, 5);
  images::Reload(IMGCAT_BRAND_GFX);
  EXPECT_EQ(images::GetImage(IMGCAT_BRAND_GFX, 5).GetWidth(), 3u);  // locale 2's file is gone: locale 0's
  // A reset empties the set and tells the pages.
  pagesrec::Clear();
  images::ResetCategories(IMGCAT_BRAND_GFX | 0x10000);
  EXPECT_EQ(images::GetSet(IMGCAT_BRAND_GFX)->vLib.Count(), 0u);
  EXPECT_EQ(ImageEvents(), std::vector<uint32_t>{IMGCAT_BRAND_GFX});
}

TEST_F(ImagesTest, ReleaseWithoutReferenceEndsTheProcess) {
  ASSERT_TRUE(images::CreateSets(1));
  images::AddRef(IMGCAT_FLAVOR_GFX, 1);
  images::Release(IMGCAT_FLAVOR_GFX, 1);
  EXPECT_EXIT(images::Release(IMGCAT_FLAVOR_GFX, 1), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(images::Release(IMGCAT_FLAVOR_GFX, 40), testing::ExitedWithCode(255), "");
}

TEST_F(ImagesTest, ThumbnailsScaleTheirSourceOrTheirOwnFile) {
  ASSERT_TRUE(images::CreateSets(1));
  Start();
  images::SetSetImageFile(IMGCAT_BRAND_GFX, 0, 1, widestr(L"cola.png"));
  images::SetSetImageFile(IMGCAT_FLAVOR_MENUGFX, 0, 2, widestr(L"lime.png"));
  images::AddRef(IMGCAT_BRAND_GFX | IMGCAT_BRAND_MENUGFX, 1);
  images::AddRef(IMGCAT_FLAVOR_MENUGFX, 2);
  images::AddRef(IMGCAT_FLAVOR_MENUGFX, 3);  // no file anywhere
  images::Reload(IMGCAT_ALL);
  const gfxdc& brand = images::GetImage(IMGCAT_BRAND_MENUGFX, 1);
  EXPECT_EQ(brand.GetWidth(), 100u);
  EXPECT_EQ(brand.GetHeight(), 100u);
  EXPECT_EQ(brand.GetPixel(99, 0), images::GetImage(IMGCAT_BRAND_GFX, 1).GetPixel(2, 0));
  EXPECT_EQ(images::GetImage(IMGCAT_FLAVOR_MENUGFX, 2).GetWidth(), 100u);
  EXPECT_EQ(images::GetImage(IMGCAT_FLAVOR_MENUGFX, 3).GetWidth(), 100u);  // the placeholder scaled
  // Requested asynchronously, a thumbnail's own file arrives as it is; one
  // without a file comes from the source set scaled.
  gfxdc target;
  imgrequest req;
  req.pTarget = &target;
  ASSERT_TRUE(images::RequestImage(IMGCAT_FLAVOR_MENUGFX, 2, req));
  ASSERT_TRUE(WaitDone(req));
  EXPECT_EQ(target.GetWidth(), 30u);
  imgrequest req2;
  req2.pTarget = &target;
  ASSERT_TRUE(images::RequestImage(IMGCAT_BRAND_MENUGFX, 1, req2));
  ASSERT_TRUE(WaitDone(req2));
  EXPECT_EQ(target.GetWidth(), 100u);
}

// Short of video memory a thumbnail is the placeholder, and the process goes
// on.
TEST_F(ImagesTest, AThumbnailThatCannotBeHadIsThePlaceholder) {
  gfxdc image(30, 20);
  openlog("UI", LOG_PERROR, LOG_USER);
  testing::internal::CaptureStderr();
  galsim::SetMemoryLimit(galsim::LiveBytes());
  gfxdc thumb = images::ScaleTo100(image);
  galsim::SetMemoryLimit(UINT64_MAX);
  std::string sLog = testing::internal::GetCapturedStderr();
  EXPECT_NE(sLog.find("UI: Mem error\n"), std::string::npos) << sLog;
  EXPECT_EQ(thumb.GetWidth(), 0u);
  EXPECT_EQ(images::ScaleTo100(image).GetWidth(), 100u) << "memory back: the thumbnail is made";
}

TEST_F(ImagesTest, LoaderThreadTakesOneRequestAtATime) {
  ASSERT_TRUE(images::CreateSets(1));
  Start();
  images::SetSetImageFile(IMGCAT_FLAVOR_GFX, 0, 0, widestr(L"lime.png"));
  images::SetSetImageFile(IMGCAT_FLAVOR_GFX, 0, 1, widestr(L"missing.png"));
  gfxdc a, b, c;
  imgrequest ra, rb, rc;
  ra.pTarget = &a;
  rb.pTarget = &b;
  rc.pTarget = &c;
  ASSERT_EQ(sem_init(&vGate, 0, 0), 0);
  osthread::vpfnCreate = GatedThread;
  ASSERT_TRUE(images::RequestImage(IMGCAT_FLAVOR_GFX, 0, ra));
  osthread::vpfnCreate = pthread_create;
  EXPECT_EQ(ra.bDone, 0);
  // Busy: a file request is refused and leaves the first untouched; an
  // index without an entry is answered at once.
  EXPECT_FALSE(images::RequestImage(IMGCAT_FLAVOR_GFX, 1, rb));
  EXPECT_EQ(rb.bDone, 0);
  ASSERT_TRUE(images::RequestImage(IMGCAT_FLAVOR_GFX, 7, rc));
  EXPECT_EQ(rc.bDone, 1);
  EXPECT_TRUE(IsPlaceholder(images::GetImage(IMGCAT_FLAVOR_GFX, 7)));
  sem_post(&vGate);
  ASSERT_TRUE(WaitDone(ra));
  EXPECT_EQ(a.GetWidth(), 30u);
  // A background load never changes what GetImage gives.
  EXPECT_EQ(images::GetImage(IMGCAT_FLAVOR_GFX, 0).GetWidth(), 0u);
  // A failed background load delivers the placeholder, done.
  b = a;
  ASSERT_TRUE(images::RequestImage(IMGCAT_FLAVOR_GFX, 1, rb));
  ASSERT_TRUE(WaitDone(rb));
  EXPECT_EQ(b.GetWidth(), 0u);
  // A thread that cannot start: refused, and the loader stays idle.
  osthread::vpfnCreate = RefuseThread;
  imgrequest rd;
  rd.pTarget = &a;
  EXPECT_FALSE(images::RequestImage(IMGCAT_FLAVOR_GFX, 0, rd));
  osthread::vpfnCreate = pthread_create;
  EXPECT_TRUE(images::RequestImage(IMGCAT_FLAVOR_GFX, 0, rd));
  EXPECT_TRUE(WaitDone(rd));
  // Categories without a set are answered at once.
  imgrequest re;
  re.pTarget = &c;
  images::SetImage(IMGCAT_CUSTOM, 0, widestr(L"logo.png"));
  images::Reload(IMGCAT_CUSTOM);
  EXPECT_TRUE(images::RequestImage(IMGCAT_CUSTOM, 0, re));
  EXPECT_EQ(re.bDone, 1);
  EXPECT_EQ(c.GetWidth(), 3u);
}

// A request whose owner goes away is waited for and dropped: its target and
// done flag are never written, and the loader takes the next request. A
// request the loader is not working on is left alone.
TEST_F(ImagesTest, ACancelledRequestIsNeverWritten) {
  ASSERT_TRUE(images::CreateSets(1));
  Start();
  images::SetSetImageFile(IMGCAT_FLAVOR_GFX, 0, 0, widestr(L"lime.png"));
  gfxdc a, b;
  imgrequest ra, rb;
  ra.pTarget = &a;
  rb.pTarget = &b;
  ASSERT_EQ(sem_init(&vGate, 0, 0), 0);
  osthread::vpfnCreate = GatedThread;
  ASSERT_TRUE(images::RequestImage(IMGCAT_FLAVOR_GFX, 0, ra));
  osthread::vpfnCreate = pthread_create;
  images::CancelRequest(rb);
  sem_post(&vGate);
  images::CancelRequest(ra);
  images::Tick();
  EXPECT_EQ(ra.bDone, 0);
  EXPECT_EQ(a.GetWidth(), 0u);
  ASSERT_TRUE(images::RequestImage(IMGCAT_FLAVOR_GFX, 0, rb));
  ASSERT_TRUE(WaitDone(rb));
  EXPECT_EQ(b.GetWidth(), 30u);
  EXPECT_EQ(ra.bDone, 0);
}

// Shut-down waits for a job in flight and drops its result: the requester
// may be gone by then.
TEST_F(ImagesTest, ShutdownWaitsForTheLoader) {
  ASSERT_TRUE(images::CreateSets(1));
  Start();
  images::SetSetImageFile(IMGCAT_FLAVOR_GFX, 0, 0, widestr(L"lime.png"));
  gfxdc target;
  imgrequest req;
  req.pTarget = &target;
  ASSERT_TRUE(images::RequestImage(IMGCAT_FLAVOR_GFX, 0, req));
  images::Shutdown();
  EXPECT_EQ(req.bDone, 0);
  EXPECT_EQ(target.GetWidth(), 0u);
  images::Init();
}

TEST_F(ImagesTest, SlideshowWrapsAndSkipsOtherFiles) {
  Start();
  Put("/var/quorlo/ss/show/one.png", "images/rgba-4x3.png");
  Put("/var/quorlo/ss/show/two.TGA", "images/truecolor32-4x3.tga");
  ASSERT_TRUE(m_root.WriteFile("/var/quorlo/ss/show/notes.txt", "text"));
  ASSERT_TRUE(m_root.MakeDir("/var/quorlo/ss/show/dir.png"));
  ASSERT_TRUE(m_root.WriteFile("/var/quorlo/ss/empty/notes.txt", "text"));
  images::SetBackgroundDir(widestr(L"show"));
  std::vector<uint32_t> vWidths;
  for (int i = 0; i < 4; ++i) vWidths.push_back(images::NextBackground().GetWidth());
  EXPECT_EQ(std::set<uint32_t>(vWidths.begin(), vWidths.begin() + 2), (std::set<uint32_t>{3, 4}));
  EXPECT_EQ(vWidths[2], vWidths[0]);  // past the last image: the first again
  EXPECT_EQ(vWidths[3], vWidths[1]);
  EXPECT_EQ(images::GetImage(IMGCAT_BACKGROUND, 0).GetWidth(), vWidths[3]);
  // A prefetched image is kept until it is shown.
  images::PrefetchBackground();
  images::PrefetchBackground();
  EXPECT_EQ(images::NextBackground().GetWidth(), vWidths[0]);
  for (const wchar_t* pszDir : {L"empty", L"missing", L"..", L"show/.."}) {
    images::SetBackgroundDir(widestr(pszDir));
    EXPECT_EQ(images::NextBackground().GetWidth(), 0u);
  }
}

}  // namespace
