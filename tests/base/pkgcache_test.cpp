#include "base/pkgcache.h"

#include <gtest/gtest.h>

#include "support/pkgarchive.h"

#include <string>
#include <vector>

#include "support/tmproot.h"

namespace {

class PkgCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pkgcache::Init();
    for (int i = 0; i < 8; ++i) m_root.WriteFile(Rel(i), MakeArchiveV1({"item of " + std::to_string(i)}));
  }
  void TearDown() override { pkgcache::CloseAll(); }
  static std::string Rel(int i) { return "/pkg" + std::to_string(i) + ".pkg"; }
  std::string Path(int i) const { return m_root.Path(Rel(i)); }
  std::string Read(int i, uint32_t uIndex = 0) const { return ReadPath(Path(i), uIndex); }
  static std::string ReadPath(const std::string& sPath, uint32_t uIndex = 0) {
    uint8_t* p = nullptr;
    uint32_t uSize = 0;
    if (!pkgcache::ReadItem(sPath.c_str(), uIndex, p, uSize)) return "<fail>";
    std::string s(reinterpret_cast<char*>(p), uSize);
    delete[] p;
    return s;
  }
  // The package index each slot holds, -1 for a free slot.
  std::vector<int> Slots() const {
    std::vector<int> v;
    for (const pkgslot& slot : vPkgSlots) {
      int iFound = -1;
      for (int i = 0; i < 8 && slot.m_bInUse; ++i)
        if (slot.m_sPath == Path(i).c_str()) iFound = i;
      v.push_back(iFound);
    }
    return v;
  }
  tmproot m_root;
};

TEST_F(PkgCacheTest, EvictsTheLeastRecentlyUsedSlot) {
  struct row {
    std::vector<int> vReads;
    std::vector<int> vSlots;
  };
  const row rows[] = {
      {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {{0, 1, 2, 3, 4, 5, 6}, {6, 1, 2, 3, 4, 5}},
      {{0, 1, 2, 3, 4, 5, 6, 7}, {6, 7, 2, 3, 4, 5}},
      // A hit refreshes the stamp: 0 read again, so 1 goes first.
      {{0, 1, 0, 2, 3, 4, 5, 6}, {0, 6, 2, 3, 4, 5}},
      {{5, 4, 3, 2, 1, 0, 5, 7}, {5, 7, 3, 2, 1, 0}},
  };
  for (const row& r : rows) {
    pkgcache::CloseAll();
    pkgcache::Init();
    for (int i : r.vReads) EXPECT_EQ(Read(i), "item of " + std::to_string(i));
    EXPECT_EQ(Slots(), r.vSlots);
  }
}

TEST_F(PkgCacheTest, FailuresLeaveTheSlots) {
  m_root.WriteFile("/not-a-package", "just some text, no archive here");
  for (int i = 0; i < 3; ++i) Read(i);
  std::vector<int> vBefore = Slots();
  uint32_t uCount = 7;
  EXPECT_FALSE(pkgcache::GetItemCount(m_root.Path("/missing.pkg").c_str(), uCount));
  EXPECT_FALSE(pkgcache::GetItemCount(m_root.Path("/not-a-package").c_str(), uCount));
  EXPECT_EQ(ReadPath(m_root.Path("/not-a-package")), "<fail>");
  EXPECT_EQ(Read(0, 1), "<fail>");  // index out of range; a hit all the same
  EXPECT_EQ(uCount, 7u);
  EXPECT_EQ(Slots(), vBefore);
  // With all six in use, the slot freed for a failed open stays free.
  for (int i = 3; i < 6; ++i) Read(i);
  EXPECT_EQ(ReadPath(m_root.Path("/not-a-package")), "<fail>");
  EXPECT_EQ(Slots(), (std::vector<int>{0, -1, 2, 3, 4, 5}));
  EXPECT_TRUE(pkgcache::GetItemCount(Path(1).c_str(), uCount));
  EXPECT_EQ(uCount, 1u);
  EXPECT_TRUE(pkgcache::HasItems(Path(1).c_str()));
  m_root.WriteFile("/none.pkg", MakeArchiveV1({}));
  EXPECT_FALSE(pkgcache::HasItems(m_root.Path("/none.pkg").c_str()));
}

TEST_F(PkgCacheTest, ItemSizeLimit) {
  m_root.WriteFile("/big.pkg", MakeArchiveV1({std::string(PKG_ITEM_MAX, 'a'), std::string(PKG_ITEM_MAX + 1, 'b')}));
  EXPECT_EQ(ReadPath(m_root.Path("/big.pkg"), 0).size(), PKG_ITEM_MAX);
  EXPECT_EQ(ReadPath(m_root.Path("/big.pkg"), 1), "<fail>");
}

// While the other thread holds the cache a read goes through a private
// handle: it succeeds and no slot or stamp changes.
TEST_F(PkgCacheTest, BusyCacheUsesAPrivateHandle) {
  Read(0);
  Read(1);
  uint32_t uStamp = vPkgStamp;
  std::vector<int> vBefore = Slots();
  ASSERT_TRUE(vPkgCacheLock.TryLock());
  EXPECT_EQ(Read(1), "item of 1");
  EXPECT_EQ(Read(4), "item of 4");
  EXPECT_EQ(ReadPath(m_root.Path("/missing.pkg")), "<fail>");
  vPkgCacheLock.Unlock();
  EXPECT_EQ(vPkgStamp, uStamp);
  EXPECT_EQ(Slots(), vBefore);
  // The lock was released by every call that took it.
  ASSERT_TRUE(vPkgCacheLock.TryLock());
  vPkgCacheLock.Unlock();
}

// A package replaced while it is cached is read anew, not from the old file.
TEST_F(PkgCacheTest, ReplacedFileIsReopened) {
  EXPECT_EQ(Read(2), "item of 2");
  m_root.WriteFile(Rel(2), MakeArchiveV1({"a replaced item"}));
  EXPECT_EQ(Read(2), "a replaced item");
  std::string sTmp = m_root.Path("/new.pkg");
  m_root.WriteFile("/new.pkg", MakeArchiveV1({"same size 9"}));
  ASSERT_EQ(rename(sTmp.c_str(), Path(2).c_str()), 0);
  EXPECT_EQ(Read(2), "same size 9");
  EXPECT_EQ(Slots()[0], 2);
}

// Validate: item 0 must be a whole XML document; nothing else counts.
TEST_F(PkgCacheTest, ValidateParsesItemZero) {
  struct row {
    const char* pszName;
    std::vector<std::string> vItems;
    bool bValid;
  };
  const row rows[] = {
      {"document", {"<?xml version=\"1.0\"?><brandlist><brand/></brandlist>"}, true},
      {"document then an image", {"<flavorlist/>", "\x89PNG not xml"}, true},
      {"text", {"just some text"}, false},
      {"broken document", {"<brandlist><brand></brandlist>"}, false},
      {"empty item", {""}, false},
      {"no items", {}, false},
      {"image first", {"\x89PNG not xml", "<brandlist/>"}, false},
  };
  for (const row& r : rows) {
    m_root.WriteFile("/v.pkg", MakeArchiveV1(r.vItems));
    EXPECT_EQ(pkgcache::Validate(m_root.Path("/v.pkg").c_str()), r.bValid) << r.pszName;
  }
  m_root.WriteFile("/not-a-package", "<brandlist/>");
  EXPECT_FALSE(pkgcache::Validate(m_root.Path("/not-a-package").c_str()));
  EXPECT_FALSE(pkgcache::Validate(m_root.Path("/missing.pkg").c_str()));
  EXPECT_FALSE(pkgcache::Validate(nullptr));
  // The lock was released.
  ASSERT_TRUE(vPkgCacheLock.TryLock());
  vPkgCacheLock.Unlock();
}

}  // namespace
