/*
 * Brings the shared GPU library objects up for one test and tears them down in reverse.
 */
#include "support/galharness.h"

#include "gfx/gfxdc_vivante.h"
#include "linux/galsim.h"

galharness::galharness() : m_bValid(false) {
  galsim::Reset();
  // Later calls use the objects of earlier ones, so the first failure ends the chain.
  m_bValid = gcoOS_Construct(nullptr, &vOs) == GAL_OK && gcoHAL_Construct(nullptr, vOs, &vHal) == GAL_OK &&
             gcoHAL_SetHardwareType(vHal, GAL_HARDWARE_2D) == GAL_OK && gcoHAL_Get2DEngine(vHal, &v2D) == GAL_OK;
}

galharness::~galharness() {
  galsim::Reset();
  if (v2D) gco2D_Destroy(v2D);
  if (vHal) gcoHAL_Destroy(vHal);
  if (vOs) gcoOS_Destroy(vOs);
  v2D = nullptr;
  vHal = nullptr;
  vOs = nullptr;
}
