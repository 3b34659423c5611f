// The message centre: up to three status icons at a point of the screen
// (touch screen not working, dispense controller in trouble, CO2 sold out).
// Every frame it polls the three conditions, shows exactly the icons whose
// condition holds, packed in rows around its anchor point, and logs when
// the touch or the controller condition changes. The owner positions it;
// the icons are its dependants.
#pragma once

#include <stdint.h>

#include "library.h"
#include "winman/control.h"

class scaleimg;

class msgcenter : public control {
 public:
  // Condition bits, also the icon order.
  enum : uint32_t { TOUCH_ERROR = 1, CONTROLLER_ERROR = 2, CO2_SOLDOUT = 4 };

  // Icons per row at least 1; only whether the orientation is 0 matters.
  msgcenter(control* pParent, int32_t iAnchor, uint32_t uOrient, uint32_t uPerRow);
  ~msgcenter() override;

  void Tick() override;

  uint32_t GetFlags() const { return m_uFlags; }
  scaleimg* GetIcon(uint32_t i) { return m_vpIcons[i]; }

 private:
  void Arrange();

  uint32_t m_uOrient;
  uint32_t m_uPerRow;
  uint32_t m_uFlags;
  int32_t m_iAnchor;
  vppArray<scaleimg> m_vpIcons;
};
