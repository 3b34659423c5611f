/*
 * Owns a heap-allocated pthread mutex whose lock attempt returns at once, true when the caller now
 * holds it.
 */
#include "base/osmutex.h"

#include "base/os.h"

osmutex::osmutex() : m_pMutex(new pthread_mutex_t) { os::MutexInit(m_pMutex); }

osmutex::~osmutex() {
  if (!m_pMutex) return;
  os::MutexDestroy(m_pMutex);
  delete m_pMutex;
}

bool osmutex::TryLock() { return pthread_mutex_trylock(m_pMutex) == 0; }

void osmutex::Unlock() { pthread_mutex_unlock(m_pMutex); }
