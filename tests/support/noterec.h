// A stack that records every notification reaching it (as a parent of the
// controls under test), and handles them all unless told otherwise.
#pragma once

#include <vector>

#include "winman/control.h"

class noterec : public controlstack {
 public:
  explicit noterec(const rect& r = {0, 0, 1024, 768}, control* pParent = nullptr)
      : controlstack(pParent, false, r) {}
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override {
    vNotes.push_back({pSender, iCode, iArg1, iArg2});
    return m_iResult;
  }
  void SetResult(int iResult) { m_iResult = iResult; }

  struct note {
    control* pSender;
    int iCode;
    int iArg1;
    int iArg2;
    bool operator==(const note& o) const {
      return pSender == o.pSender && iCode == o.iCode && iArg1 == o.iArg1 && iArg2 == o.iArg2;
    }
  };
  std::vector<note> vNotes;
  // The notifications of one code, in order.
  std::vector<note> Of(int iCode) const {
    std::vector<note> v;
    for (const note& n : vNotes)
      if (n.iCode == iCode) v.push_back(n);
    return v;
  }

 private:
  int m_iResult = 1;
};
