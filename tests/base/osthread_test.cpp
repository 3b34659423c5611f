/*
 * Exercises osthread handles and osmutex with real threads. Start takes an entry, its argument and
 * an optional clean-up; the handle, its copies and the running thread share one block, and the
 * clean-up runs once, when the last of them lets go. Arguments live on the test's stack, so a test
 * that passes them has to wait or poll until the thread is finished with them.
 */
#include "base/osthread.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "base/osmutex.h"

namespace {

// Without a thread, a handle counts as done, Wait returns at once, the result is -1 and Release
// leaves it null.
TEST(OsThread, NullHandle) {
  osthread t;
  EXPECT_TRUE(t.IsDone());
  t.Wait();
  EXPECT_EQ(t.WaitResult(), -1);
  t.Release();
  EXPECT_TRUE(t.IsDone());
}

TEST(OsThread, ResultIsSeenAfterTheEntryReturns) {
  osthread t;
  ASSERT_EQ(t.Start([](void*) -> int32_t { return 42; }, nullptr, nullptr), 1);
  while (!t.IsDone()) {
  }
  EXPECT_EQ(t.WaitResult(), 42);
  t.Release();
}

// Threads report to the test through the atomics; mask is a plain field, and the test reads it
// only after Wait has returned.
struct sharedrun {
  std::atomic<bool> bGo{false};
  std::atomic<int> iCleanups{0};
  std::atomic<bool> bThreadGone{false};
  sigset_t mask;
};

// Set as a thread's last act, after its entry has returned and the thread
// has dropped its hold on the handle's block.
struct exitmark {
  std::atomic<bool>* pbGone = nullptr;
  ~exitmark() {
    if (pbGone) *pbGone = true;
  }
};
// Touching it in an entry makes its destructor run at that thread's exit; a thread that sets no
// pointer reports nothing.
thread_local exitmark tExitMark;

TEST(OsThread, ThreadRunsWithEverySignalBlocked) {
  sharedrun run;
  osthread t;
  ASSERT_EQ(t.Start(
                [](void* p) -> int32_t {
                  sharedrun* pRun = static_cast<sharedrun*>(p);
                  pthread_sigmask(SIG_SETMASK, nullptr, &pRun->mask);
                  return 0;
                },
                &run, nullptr),
            1);
  t.Wait();
  EXPECT_EQ(sigismember(&run.mask, SIGINT), 1);
  EXPECT_EQ(sigismember(&run.mask, SIGTERM), 1);
  sigset_t mine;
  pthread_sigmask(SIG_SETMASK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0) << "the caller's mask is restored";
}

TEST(OsThread, OwnerReleasesWhileTheThreadRuns) {
  sharedrun run;
  {
    osthread t;
    ASSERT_EQ(t.Start(
                  [](void* p) -> int32_t {
                    sharedrun* pRun = static_cast<sharedrun*>(p);
                    // Spinning keeps the thread inside its entry until both handles are gone, so
                    // the zero count checked below cannot race with its exit.
                    while (!pRun->bGo.load()) {
                    }
                    return 1;
                  },
                  &run, [](void* p) { static_cast<sharedrun*>(p)->iCleanups++; }),
              1);
    osthread copy(t);
    t.Release();
    copy.Release();
  }
  EXPECT_EQ(run.iCleanups.load(), 0);
  run.bGo = true;
  // Polls up to 60000 times 1 ms, about a minute, since no handle is left to wait on.
  for (int i = 0; i < 60000 && run.iCleanups.load() == 0; ++i) usleep(1000);
  EXPECT_EQ(run.iCleanups.load(), 1) << "the thread ran the clean-up once";
}

TEST(OsThread, LastHandleRunsTheCleanUp) {
  sharedrun run;
  osthread t;
  ASSERT_EQ(t.Start(
                [](void* p) -> int32_t {
                  tExitMark.pbGone = &static_cast<sharedrun*>(p)->bThreadGone;
                  return 0;
                },
                &run, [](void* p) { static_cast<sharedrun*>(p)->iCleanups++; }),
            1);
  t.Wait();
  osthread other;
  other = t;
  t.Release();
  EXPECT_EQ(run.iCleanups.load(), 0) << "a handle still holds the block";
  other.Release();
  // Whoever drops the last reference, the thread or this handle, cleans up,
  // once: counted when the thread is gone for good.
  for (int i = 0; i < 60000 && !run.bThreadGone.load(); ++i) usleep(1000);
  ASSERT_TRUE(run.bThreadGone.load());
  EXPECT_EQ(run.iCleanups.load(), 1);
}

TEST(OsThread, RefusedCreationLeavesNothingBehind) {
  osthread::createfn pfnSaved = osthread::vpfnCreate;
  // Replaces thread creation with a failure. Start must then return 0 and restore the signal mask,
  // and it must not run the clean-up for an argument that no thread received.
  osthread::vpfnCreate = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  sigset_t before, after;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  sharedrun run;
  osthread t;
  EXPECT_EQ(t.Start([](void*) -> int32_t { return 0; }, &run,
                    [](void* p) { static_cast<sharedrun*>(p)->iCleanups++; }),
            0);
  osthread::vpfnCreate = pfnSaved;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_TRUE(t.IsDone());
  EXPECT_EQ(run.iCleanups.load(), 0);
  for (int sig = 1; sig < 32; ++sig) EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << sig;
}

TEST(OsMutex, TryLockDoesNotWait) {
  osmutex m;
  ASSERT_TRUE(m.TryLock());
  // -1 means the thread never stored a result, 0 that TryLock was refused.
  std::atomic<int> iGot{-1};
  osthread t;
  struct ctx {
    osmutex* pm;
    std::atomic<int>* pGot;
  } c{&m, &iGot};
  ASSERT_EQ(t.Start(
                [](void* p) -> int32_t {
                  ctx* pc = static_cast<ctx*>(p);
                  // The main thread holds m while it sits in Wait, so a TryLock that blocked would
                  // hang the test here.
                  pc->pGot->store(pc->pm->TryLock() ? 1 : 0);
                  return 0;
                },
                &c, nullptr),
            1);
  t.Wait();
  EXPECT_EQ(iGot.load(), 0);
  m.Unlock();
  EXPECT_TRUE(m.TryLock());
  m.Unlock();
}

}  // namespace
