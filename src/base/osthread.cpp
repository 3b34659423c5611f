/*
 * Runs an entry function on a detached thread and shares one heap block between that thread and
 * the handles that refer to it. Start fills the block and passes it to the trampoline, which
 * stores the result, raises the done flag and then drops its reference. The block's mutex guards
 * the reference count alone.
 */
#include "base/osthread.h"

#include <signal.h>

#include "base/os.h"

osthread::createfn osthread::vpfnCreate = pthread_create;

osthread::osthread() : m_pBlock(nullptr) {}

osthread::osthread(const osthread& other) : m_pBlock(other.m_pBlock) {
  if (m_pBlock) {
    pthread_mutex_lock(&m_pBlock->m_mutex);
    ++m_pBlock->m_uRefCnt;
    pthread_mutex_unlock(&m_pBlock->m_mutex);
  }
}

osthread& osthread::operator=(const osthread& other) {
  if (this == &other) return *this;
  Release();
  m_pBlock = other.m_pBlock;
  if (m_pBlock) {
    pthread_mutex_lock(&m_pBlock->m_mutex);
    ++m_pBlock->m_uRefCnt;
    pthread_mutex_unlock(&m_pBlock->m_mutex);
  }
  return *this;
}

osthread::~osthread() { Release(); }

void osthread::Drop(osthreadblock* pBlock) {
  pthread_mutex_lock(&pBlock->m_mutex);
  // The count is copied under the lock because another holder may free the block once the lock is
  // released; only the dropper that sees 0 may touch it further.
  uint32_t uLeft = --pBlock->m_uRefCnt;
  pthread_mutex_unlock(&pBlock->m_mutex);
  if (uLeft != 0) return;
  if (pBlock->m_pfnCleanup && pBlock->m_pArg) pBlock->m_pfnCleanup(pBlock->m_pArg);
  os::MutexDestroy(&pBlock->m_mutex);
  delete pBlock;
}

int osthread::Start(entryfn pfnEntry, void* pArg, cleanupfn pfnCleanup) {
  osthreadblock* pBlock = new osthreadblock;
  pBlock->m_pArg = nullptr;
  pBlock->m_pfnCleanup = nullptr;
  pBlock->m_pfnEntry = nullptr;
  pBlock->m_iResult = -1;
  pBlock->m_bDone.store(0, std::memory_order_relaxed);
  pBlock->m_uRefCnt = 0;
  os::MutexInit(&pBlock->m_mutex);

  pBlock->m_uRefCnt = 1;  // the handle's reference
  pBlock->m_pArg = pArg;
  pBlock->m_pfnCleanup = pfnCleanup;
  pBlock->m_pfnEntry = pfnEntry;
  m_pBlock = pBlock;
  // Counted before the creation call, since the new thread may finish and drop its reference
  // before that call returns.
  pBlock->m_uRefCnt = 2;  // the thread's reference

  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits its creator's signal mask, so the block-all mask must be in place across
  // the creation.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t tid;
  int iErr = vpfnCreate(&tid, nullptr, Trampoline, pBlock);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (iErr == 0) return 1;

  // No thread runs, so the block is freed without the clean-up: pArg stays with the caller.
  pBlock->m_pfnCleanup = nullptr;
  os::MutexDestroy(&pBlock->m_mutex);
  delete pBlock;
  m_pBlock = nullptr;
  return 0;
}

void* osthread::Trampoline(void* pv) {
  osthreadblock* pBlock = static_cast<osthreadblock*>(pv);
  pthread_detach(pthread_self());
  pBlock->m_iResult = pBlock->m_pfnEntry(pBlock->m_pArg);
  // This release store pairs with the acquire load in IsDone: a poller that sees 1 also sees
  // m_iResult.
  pBlock->m_bDone.store(1, std::memory_order_release);
  Drop(pBlock);
  return nullptr;
}

bool osthread::IsDone() const {
  return !m_pBlock || m_pBlock->m_bDone.load(std::memory_order_acquire) != 0;
}

void osthread::Wait() const {
  while (!IsDone()) {
  }
}

int32_t osthread::WaitResult() const {
  if (!m_pBlock) return -1;
  Wait();
  return m_pBlock->m_iResult;
}

void osthread::Release() {
  if (!m_pBlock) return;
  osthreadblock* pBlock = m_pBlock;
  m_pBlock = nullptr;
  Drop(pBlock);
}
