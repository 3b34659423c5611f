// The live settings record of one valve: its function and technology (one of
// the configurations the machine model accepts for its position), its
// calibration, the brand or flavour it pours and at what ratio, its water,
// its manual sold-out state, its drink price and the flavour valves that may
// be added to it. Each record is bound to its own /settings/valves/valve
// element: the loaders read and repair it, and every setter writes its change
// into it at once.
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "bitfield.h"
#include "cfgmodel.h"
#include "price.h"

class xpathcontext;

// Image sets holding a brand's and a flavour's pictures.
constexpr uint32_t CFG_BRAND_IMAGE_MASK = 0x23C1;
constexpr uint32_t CFG_FLAVOR_IMAGE_MASK = 0x5C10;

class cfgvalve {
 public:
  enum : int32_t { NONE = 0, WATER = 1, BRAND = 2, FLAVOR = 3 };
  enum : int32_t { SO_AUTO = 0, SO_READY = 1, SO_OUT = 2 };
  enum : int32_t { PRICE_GLOBAL = 0, PRICE_FREE = 1, PRICE_INDEPENDENT = 2 };

  cfgvalve();
  ~cfgvalve();
  cfgvalve(const cfgvalve&) = delete;
  cfgvalve& operator=(const cfgvalve&) = delete;

  // Binds the record to its element (the context passes to the record).
  void Attach(xpathcontext* pContext, int32_t iIndex);
  void Detach();
  int32_t GetIndex() const { return m_iIndex; }

  // Function, technology, calibration and controller module; every record
  // runs this before any record runs LoadFunction.
  void LoadHardware();
  // Syrup, ratio, water, xcarb, manual sold-out state, price, flavours.
  void LoadFunction();

  int32_t GetFunction() const { return m_eFunction; }
  int32_t GetTech() const { return m_eTech; }
  int32_t GetSyrup() const { return m_iSyrup; }
  float GetCalibration(uint32_t uIdx) const;
  float GetFlowMeterCal() const { return m_fFmCal; }
  float GetRatio() const { return m_fRatio; }
  int32_t GetWater() const;
  uint8_t GetXcarb() const { return m_eFunction == BRAND ? m_bXcarb : 0; }
  bool HasFlowMeter() const { return m_bHasFm != 0; }
  bool HasFlavorValve(uint32_t uIdx) const;
  uint32_t GetSolenoidCount() const;
  int32_t GetManagerSO() const { return m_eManagerSO; }
  int32_t GetDrinkPriceMode() const { return m_eDrinkPriceMode; }
  price GetDrinkPrice() const { return m_DrinkPrice; }

  // False, with nothing changed, for a configuration the position refuses.
  bool SetConfig(int32_t iFunction, int32_t iTech);
  // False, with nothing stored or sent, for a value the model calls invalid.
  bool SetCalibration(uint32_t uIdx, float fValue);
  bool SetFlowMeterCal(float fValue);
  void SetRatio(float fValue);
  void ResetRatio();
  void SetWater(int32_t iKind);
  void SetXcarb(bool bOn);
  void SetFlavorValve(uint32_t uIdx, bool bOn);
  void ApplyFlavorCombos();
  void ApplyFlavorCombo(uint32_t uFlavorValve);
  void SetSyrup(int32_t iSyrup);
  void SetManagerSO(int32_t iState);
  void SetDrinkPriceMode(int32_t iMode);
  void SetDrinkPrice(const price& p);

  // "%.7g" in at most 15 characters, the form of every stored float.
  static widestr FloatText(float fValue);

 private:
  bool IsFlavorAllowed(uint32_t uFlavorValve) const;
  void DeleteStaleCalibration();
  void WriteCalibrationConfig();
  bool Write(const wchar_t* pszPath, const widestr& value);
  void Delete(const wchar_t* pszPath);

  xpathcontext* m_pContext;
  const cfgmodelvalve* m_pModelValve;
  int32_t m_iIndex;
  int32_t m_iSyrup;
  float m_afCal[CFG_CAL_CNT];
  float m_fFmCal;
  float m_fRatio;
  int32_t m_eWater;
  uint8_t m_bXcarb;
  uint8_t m_bHasFm;
  int32_t m_eManagerSO;
  int32_t m_eFunction;
  int32_t m_eTech;
  bitfield m_bfFlavors;
  int32_t m_eDrinkPriceMode;
  price m_DrinkPrice;
};
