#include "payment.h"

#include <math.h>
#include <syslog.h>

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "pages.h"
#include "pour.h"
#include "video.h"
#include "winman/notifycode.h"

namespace {

struct paysession {
  paymentprocessor* m_pActive = nullptr;
  price m_Spent;    // priced in finished pours of the session
  price m_Carried;  // spent before the last processor switch
  float m_fLargestVolume = 0;
  std::map<int32_t, price> m_Spending;
  time_t m_tStart = 0;
  latin1str m_TransactionId;
  // The pour being priced: its volume priced so far (whole pricing ticks),
  // its amount, and the session's lowest unit price.
  float m_fPourVolume = 0;
  price m_PourPrice;
  price m_BasePrice;
};
paysession vPayment;

// The tracker hands its pour record as the callback's argument.
void PourHook(void* pRecord) {
  if (pRecord) payment::OnPour(*static_cast<const paymentpour*>(pRecord));
}

void ClearTotals() {
  vPayment.m_Spent = price();
  vPayment.m_Carried = price();
  vPayment.m_fLargestVolume = 0;
  vPayment.m_Spending.clear();
  vPayment.m_fPourVolume = 0;
  vPayment.m_PourPrice = price();
  vPayment.m_BasePrice = price();
}

void Withdraw(uint32_t uReason) {
  vPayment.m_pActive = nullptr;
  pour::SetPourCallback(nullptr);
  pages::PostEvent(-1, notifycode::PAY_END, uReason, 0);
}

// The pour's amount joins the session's spending.
void BookPour(int32_t iValve, const price& amount, float fVolume) {
  vPayment.m_Spent.Add(amount);
  vPayment.m_Spending[iValve].Add(amount);
  if (fVolume > vPayment.m_fLargestVolume) vPayment.m_fLargestVolume = fVolume;
  vPayment.m_fPourVolume = 0;
  vPayment.m_PourPrice = price();
}

// The credit does not cover the next part of the pour: the pour stops with
// what was priced so far booked, and the session ends.
void StopPour(int32_t iValve, uint32_t uReason) {
  BookPour(iValve, vPayment.m_PourPrice, vPayment.m_fPourVolume);
  pour::Release();
  vPayment.m_pActive->End(0, 0);
  Withdraw(uReason);
}

price Minus(price a, price b) {
  b.Negate();
  a.Add(b);
  return a;
}

}  // namespace

namespace payment {

void StartSession(paymentprocessor* pProcessor, uint32_t uArg1, uint32_t uArg2) {
  if (vPayment.m_pActive) {
    paymentprocessor* pOld = vPayment.m_pActive;
    pOld->End(uArg1, uArg2);
    EndSession(pOld, PAYEND_SWITCHED);
  }
  if (!pProcessor) return;
  vPayment.m_pActive = pProcessor;
  if (!pProcessor->Begin()) {
    vPayment.m_pActive = nullptr;
    return;
  }
  vPayment.m_tStart = time(nullptr);
  vPayment.m_TransactionId = netid::GetNullUuid();
  pour::SetPourCallback(PourHook);
  pour::ArmPourCallback();
  ClearTotals();
  pages::PostEvent(-1, notifycode::PAY_START, 0, 0);
}

void EndSession(paymentprocessor* pProcessor, uint32_t uReason) {
  if (!pProcessor || pProcessor != vPayment.m_pActive) return;
  Withdraw(uReason);
}

void SwitchProcessor(paymentprocessor* pProcessor) {
  if (!vPayment.m_pActive) {
    StartSession(pProcessor, 0, 0);
    return;
  }
  vPayment.m_Carried = vPayment.m_Spent;
  vPayment.m_pActive->End(0, 0);
  vPayment.m_pActive = pProcessor;
  if (!pProcessor || !pProcessor->Begin()) Withdraw(PAYEND_REFUSED);
}

void ResetSession() {
  ClearTotals();
  vPayment.m_pActive = nullptr;
  vPayment.m_tStart = time(nullptr);
}

price GetRemainingCredit() {
  if (!vPayment.m_pActive) return price();
  price p = vPayment.m_pActive->GetCredit();
  p.Add(vPayment.m_Carried);
  return p;
}

const std::map<int32_t, price>& GetSpendingMap() { return vPayment.m_Spending; }
latin1str GetTransactionId() { return vPayment.m_TransactionId; }
price GetSpent() { return vPayment.m_Spent; }
float GetLargestVolume() { return vPayment.m_fLargestVolume; }
time_t GetStartTime() { return vPayment.m_tStart; }

// Each pricing tick of volume is priced as it begins; a tick the credit no
// longer covers stops the pour, so nothing is poured that was not paid for
// beyond the part of one tick.
void OnPour(const paymentpour& rec) {
  if (!vPayment.m_pActive) return;
  if (rec.m_iValve < 0 || static_cast<uint32_t>(rec.m_iValve) >= vCfgModel.GetValveCount() || !(rec.m_fVolumeMl >= 0) ||
      rec.m_uKind > PAYPOUR_END) {
    syslog(LOG_ERR, "Payment: bad pour record\n");
    return;
  }
  if (rec.m_uKind == PAYPOUR_START) {
    vPayment.m_fPourVolume = 0;
    vPayment.m_PourPrice = price();
  }
  const double dTick = vCfgSetting.GetPricingTick();
  const float fPriced = static_cast<float>(ceil(rec.m_fVolumeMl / dTick) * dTick);
  if (fPriced > vPayment.m_fPourVolume) {
    price unit = vCfgSetting.GetValve(static_cast<uint32_t>(rec.m_iValve)).GetDrinkPrice();
    if (unit.Less(vPayment.m_BasePrice)) unit = vPayment.m_BasePrice;
    price amount = unit;
    amount.MultiplyBy(fPriced / static_cast<double>(vCfgSetting.GetDrinkUnit()));
    price before = vPayment.m_Spent;
    before.Add(vPayment.m_PourPrice);
    if (!price().Less(Minus(GetRemainingCredit(), before))) {
      StopPour(rec.m_iValve, PAYEND_CREDIT_USED);
      return;
    }
    price total = vPayment.m_Spent;
    total.Add(amount);
    if (!vPayment.m_pActive->CanAfford(Minus(total, vPayment.m_Carried))) {
      StopPour(rec.m_iValve, PAYEND_REFUSED);
      return;
    }
    vPayment.m_fPourVolume = fPriced;
    vPayment.m_PourPrice = amount;
    pages::PostEvent(-1, notifycode::PAY_POUR, 0, 0);
  }
  if (rec.m_uKind == PAYPOUR_END) BookPour(rec.m_iValve, vPayment.m_PourPrice, vPayment.m_fPourVolume);
}

}  // namespace payment
