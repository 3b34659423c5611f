// The payment session: one session at a time on a payment processor that
// grants credit. The session prices what is poured, stops a pour that the
// credit cannot cover, records the spending per valve and ends the session.
// Nothing in the machine creates a processor or starts a session yet, so the
// unit is present but idle. Main thread only.
#pragma once

#include <stdint.h>
#include <time.h>

#include <map>

#include "base/latin1str.h"
#include "price.h"

// A payment processor; the session does not own it.
class paymentprocessor {
 public:
  virtual ~paymentprocessor() {}
  // Starts a session on this processor; false refuses it.
  virtual bool Begin() = 0;
  virtual void End(uint32_t uArg1, uint32_t uArg2) = 0;
  virtual price GetCredit() = 0;
  virtual bool CanAfford(const price& p) = 0;
};

// A simulated card reader: a session is granted while it is enabled, and it
// pays anything up to its credit.
class paymentprocessorsim : public paymentprocessor {
 public:
  paymentprocessorsim(bool bEnabled, const price& credit) : m_bEnabled(bEnabled ? 1 : 0), m_Credit(credit) {}

  bool Begin() override { return m_bEnabled != 0; }
  void End(uint32_t, uint32_t) override { m_bEnabled = 0; }
  price GetCredit() override { return m_Credit; }
  bool CanAfford(const price& p) override { return !m_Credit.Less(p); }

 private:
  uint8_t m_bEnabled;
  price m_Credit;
};

// What the pour tracker reports of a pour: its start, its progress and its end,
// each with the volume poured so far.
struct paymentpour {
  uint32_t m_uKind;  // PAYPOUR_START, PAYPOUR_FLOW, PAYPOUR_END
  int32_t m_iValve;
  float m_fVolumeMl;
};
enum : uint32_t { PAYPOUR_START = 0, PAYPOUR_FLOW = 1, PAYPOUR_END = 2 };

// Reasons of the session-end event.
enum : uint32_t { PAYEND_SWITCHED = 0, PAYEND_CREDIT_USED = 1, PAYEND_REFUSED = 4 };

namespace payment {

// Ends an active session first (its processor's End with the two arguments).
void StartSession(paymentprocessor* pProcessor, uint32_t uArg1, uint32_t uArg2);
// Only for the active processor; its End is not called here.
void EndSession(paymentprocessor* pProcessor, uint32_t uReason);
// Carries the amount spent over to the new processor.
void SwitchProcessor(paymentprocessor* pProcessor);
void ResetSession();

price GetRemainingCredit();
const std::map<int32_t, price>& GetSpendingMap();
latin1str GetTransactionId();
price GetSpent();
float GetLargestVolume();
time_t GetStartTime();

// The pour callback.
void OnPour(const paymentpour& rec);

}  // namespace payment
