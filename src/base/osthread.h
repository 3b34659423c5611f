// Handle of a detached worker thread that its owner polls for completion.
//
// The thread starts with every signal blocked, so SIGINT and SIGTERM always
// reach the main thread. Whoever drops the last reference to the thread's
// block, the owner or the thread itself, runs the clean-up and frees it, so
// an owner may release its handle while the thread still runs.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include <atomic>

struct osthreadblock {
  void* m_pArg;
  void (*m_pfnCleanup)(void*);
  int32_t (*m_pfnEntry)(void*);
  int32_t m_iResult;
  std::atomic<uint8_t> m_bDone;
  pthread_mutex_t m_mutex;
  uint32_t m_uRefCnt;
};

class osthread {
 public:
  using entryfn = int32_t (*)(void*);
  using cleanupfn = void (*)(void*);

  osthread();
  osthread(const osthread& other);
  osthread& operator=(const osthread& other);
  ~osthread();

  // 1 when the thread was created, 0 when not. The handle must be null.
  int Start(entryfn pfnEntry, void* pArg, cleanupfn pfnCleanup);
  bool IsDone() const;
  // Both spin until the entry has returned; only used when the end is near.
  void Wait() const;
  int32_t WaitResult() const;
  void Release();

  // The thread-creation call; tests replace it to refuse creation.
  using createfn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static createfn vpfnCreate;

 private:
  static void* Trampoline(void* pBlock);
  static void Drop(osthreadblock* pBlock);

  osthreadblock* m_pBlock;
};
