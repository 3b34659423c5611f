// The pourers of the measured calibration methods and their descriptors:
// a QZK brand or flavour module (two test pours, the volume per stroke), a
// QZK water module (a six-second pour, the controller's count per ounce)
// and the flow meter of an FCV valve (a six-second pour watched by the
// meter, counts per ml). Every test pour runs on controller slot 0; the
// flow meter is watched on slot 3.
#pragma once

#include <stdint.h>

#include "pages/calmeasprsubpg.h"

namespace calpgclasses {

// QZK brand or flavour module: the value is the volume of one stroke in US
// fluid ounces (80 strokes over the two pours).
class vvsmpourer : public calmeasprsubpg::pourer {
 public:
  void Start() override;
  void Stop() override;
  bool Poll() override;
  bool CheckResult(widestr& wsMessage) override;
  float Compute(float fMl) override;

  int32_t m_iValve = -1;
  uint8_t m_bSecondPending = 0;
  uint8_t m_bRunning = 0;
};

// A six-second calibration dispense that keeps the controller's amount.
class sixsecpourer : public calmeasprsubpg::pourer {
 public:
  void Start() override;
  void Stop() override;
  bool Poll() override;
  bool CheckResult(widestr& wsMessage) override;

  int32_t m_iValve = -1;
  float m_fAmount = 0.0f;
  uint8_t m_bRunning = 0;
};

// QZK water module: the controller's count per US fluid ounce.
class vvwmpourer : public sixsecpourer {
 public:
  bool CheckResult(widestr& wsMessage) override;
  float Compute(float fMl) override;
};

// Flow meter of an FCV valve: meter counts per ml.
class fcvfmpourer : public calmeasprsubpg::pourer {
 public:
  void Start() override;
  void Stop() override;
  bool Poll() override;
  bool CheckResult(widestr& wsMessage) override;
  float Compute(float fMl) override;

  int32_t m_iValve = 0;
  int32_t m_iFlowMeter = 0;
  float m_fCount = 0.0f;
  uint8_t m_bRunning = 0;
};

extern vvsmpourer vVvsmPourer;
extern vvwmpourer vVvwmPourer;
extern fcvfmpourer vFcvfmPourer;
extern const calmeasdesc VVSM_DESC;
extern const calmeasdesc VVWM_DESC;
extern const calmeasdesc FCVFM_DESC;

}  // namespace calpgclasses
