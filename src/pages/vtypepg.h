// The valve type page of the current valve: its function and technology
// and, for a water valve, its water kind, offering only what the machine
// model accepts for that valve. The choice is applied when the page is
// left through the navigation trail.
#pragma once

#include <stdint.h>

#include "cmnctl/radio.h"
#include "cmnctl/txtlabel.h"
#include "winman/control.h"

class myscrnman;

constexpr int32_t VTYPE_FUNCTION_ID = 1, VTYPE_TECH_ID = 2, VTYPE_WATER_ID = 3;

class vtypepg : public controlstack {
 public:
  explicit vtypepg(myscrnman* pMan);
  ~vtypepg() override;

  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  cmnctl::radio& GetFunction() { return m_function; }
  cmnctl::radio& GetTech() { return m_tech; }
  cmnctl::radio& GetWater() { return m_water; }
  const cmnctl::txtlabel& GetMessage() const { return m_message; }
  // What the radios offer, by position.
  uint32_t GetFunctionCount() const { return m_uFunctions; }
  int32_t GetOfferedFunction(uint32_t i) const { return m_aiFunction[i]; }
  uint32_t GetTechCount() const { return m_uTechs; }
  int32_t GetOfferedTech(uint32_t i) const { return m_aiTech[i]; }

 private:
  void OnShown();
  void FillTech(int32_t iFunction);
  void CheckWater(int32_t iFunction);
  void Apply();
  int32_t SelectedFunction() const;
  int32_t SelectedTech() const;

  cmnctl::txtlabel m_message;
  cmnctl::txtlabel m_functionCaption;
  cmnctl::txtlabel m_techCaption;
  cmnctl::txtlabel m_waterCaption;
  cmnctl::radio m_function;
  cmnctl::radio m_tech;
  cmnctl::radio m_water;
  int32_t m_aiFunction[4];
  int32_t m_aiTech[4];
  uint32_t m_uFunctions;
  uint32_t m_uTechs;
  int32_t m_iValve;
};
