// A mutex that is only ever tried, never waited on: its user goes on without
// the guarded resource when the lock is busy.
#pragma once

#include <pthread.h>

class osmutex {
 public:
  osmutex();
  ~osmutex();
  osmutex(const osmutex&) = delete;
  osmutex& operator=(const osmutex&) = delete;

  bool TryLock();
  void Unlock();

 private:
  pthread_mutex_t* m_pMutex;
};
