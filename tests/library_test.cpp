/*
 * Checks how vppArray grows, owns and deletes the objects behind its pointers. Heap objects that
 * bump a shared counter on destruction go in by Append, Replace or a write through operator[], and
 * the counter then shows who was deleted and when. Indexing is itself a mutation: touching a slot
 * past the end raises the count, and if needed the capacity.
 */
#include "library.h"

#include <gtest/gtest.h>
#include <syslog.h>

namespace {

// Counts its destructions so the tests see each object deleted exactly once.
struct tracked {
  explicit tracked(int* piDeleted) : m_piDeleted(piDeleted) {}
  ~tracked() { ++*m_piDeleted; }
  int* m_piDeleted;
};

}  // namespace

// The expected capacities follow doubling from 10 until the index fits: 25 needs 10, 20, 40, and
// 100 ends at 160.
TEST(PtrArray, GrowthByIndexing) {
  struct {
    uint32_t uIndex;
    uint32_t uCapacity;
  } const aCase[] = {{0, 10}, {9, 10}, {10, 20}, {19, 20}, {25, 40}, {100, 160}};
  for (const auto& c : aCase) {
    vppArray<tracked> a;
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.GetCapacity(), 10u);
    EXPECT_EQ(a[c.uIndex], nullptr);
    EXPECT_EQ(a.Count(), c.uIndex + 1);
    EXPECT_EQ(a.GetCapacity(), c.uCapacity) << c.uIndex;
    for (uint32_t u = 0; u <= c.uIndex; ++u) EXPECT_EQ(a[u], nullptr);
    EXPECT_EQ(a.Count(), c.uIndex + 1);
  }
}

TEST(PtrArray, ElementsKeepTheirIndexAcrossGrowth) {
  int iDeleted = 0;
  {
    vppArray<tracked> a;
    tracked* p0 = new tracked(&iDeleted);
    tracked* p7 = new tracked(&iDeleted);
    a.Append(p0);
    // Filling slot 7 makes the count 8, so the next Append lands in slot 8.
    a[7] = p7;
    a.Append(new tracked(&iDeleted));
    EXPECT_EQ(a.Count(), 9u);
    EXPECT_EQ(a[30], nullptr);
    EXPECT_EQ(a[0], p0);
    EXPECT_EQ(a[7], p7);
    EXPECT_NE(a[8], nullptr);
    EXPECT_EQ(a[3], nullptr);
    EXPECT_EQ(iDeleted, 0);
  }
  EXPECT_EQ(iDeleted, 3);
}

TEST(PtrArray, ReplaceRemoveAndDeleteAll) {
  int iDeleted = 0;
  vppArray<tracked> a;
  tracked* p = new tracked(&iDeleted);
  a.Replace(4, p);  // grows to reach the slot
  EXPECT_EQ(a.Count(), 5u);
  a.Replace(4, p);  // the same object stays and stays alive
  EXPECT_EQ(iDeleted, 0);
  EXPECT_EQ(a[4], p);
  a.Replace(4, new tracked(&iDeleted));
  EXPECT_EQ(iDeleted, 1);
  a.Remove(4);
  EXPECT_EQ(iDeleted, 2);
  EXPECT_EQ(a[4], nullptr);
  EXPECT_EQ(a.Count(), 5u);
  a.Remove(2);   // null slot: nothing to delete
  a.Remove(50);  // past the end: nothing happens
  EXPECT_EQ(a.Count(), 5u);

  a.Append(new tracked(&iDeleted));
  a[12] = new tracked(&iDeleted);
  a.DeleteAll();
  EXPECT_EQ(iDeleted, 4);
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(a.GetCapacity(), 20u);
  EXPECT_EQ(a[12], nullptr);  // the slot was cleared, not left dangling
  a.Append(new tracked(&iDeleted));
  // Reading slot 12 raised the count from 0 to 13, so this object went to slot 13.
  EXPECT_EQ(a.Count(), 14u);
}

// LOG_PERROR copies the log to stderr, where EXPECT_EXIT looks for the assertion text.
TEST(PtrArrayDeathTest, SlotsBeyondAnyCapacityEndTheProcess) {
  EXPECT_EXIT(
      {
        openlog("UI", LOG_PERROR, LOG_USER);
        vppArray<tracked> a;
        a[0xFFFFFFFFu] = nullptr;
      },
      testing::ExitedWithCode(255), "library.h:[0-9]+ Assertion failure vppArray");
}
