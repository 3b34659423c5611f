/*
 * Runs the start-up load through a table of function pointers, so one control flow serves both the
 * system's loaders and substitutes. A failed model or settings step releases the parser and ends
 * the load, while a failed locale step falls back to a reset list and goes on. After success the
 * parser stays initialised until UnloadConfiguration.
 */
#include "cfgload.h"

#include <libxml/parser.h>
#include <syslog.h>

#include "cfglocale.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "datalog.h"
#include "so.h"

namespace cfg {
namespace {

const loadsteps SYSTEM_STEPS = {
    [] { xmlInitParser(); },
    [] { return vCfgModel.Load(); },
    [] { return vCfgLocale.Load(); },
    [] { vCfgLocale.Reset(); },
    [] { cfgbranddb::LoadAll(); },
    [] { cfgflavordb::LoadAll(); },
    [] { return vCfgSetting.Load(); },
    [] { so::UpdateSoldOut(); },
    [] { datalog::SendConfiguration(); },
    [] { xmlCleanupParser(); },
};

// A copy, so SYSTEM_STEPS stays intact for putting the original steps back.
loadsteps vSteps = SYSTEM_STEPS;

}  // namespace

bool LoadConfiguration() {
  vSteps.pfnInitParser();
  if (!vSteps.pfnLoadModel()) {
    syslog(LOG_CRIT, "Error reading model configuration\n");
    vSteps.pfnCleanupParser();
    return false;
  }
  // The reset also resets the brand database, so it has to come before the brands are loaded.
  if (!vSteps.pfnLoadLocales()) vSteps.pfnResetLocales();
  vSteps.pfnLoadBrands();
  vSteps.pfnLoadFlavors();
  if (!vSteps.pfnLoadSettings()) {
    syslog(LOG_CRIT, "Error initializing settings\n");
    vSteps.pfnCleanupParser();
    return false;
  }
  // The settings loader sent the configuration before any sold-out state
  // existed; it goes again with the monitored sensors worked out.
  vSteps.pfnUpdateSoldOut();
  vSteps.pfnSendConfiguration();
  return true;
}

void UnloadConfiguration() { vSteps.pfnCleanupParser(); }

// Every pointer must be filled in: LoadConfiguration calls them without a null test.
void SetLoadSteps(const loadsteps& steps) { vSteps = steps; }

const loadsteps& GetSystemLoadSteps() { return SYSTEM_STEPS; }

}  // namespace cfg
