/*
 * Reports a broken invariant to syslog, then leaves through _exit, so no static destructors run.
 */
#include "base/dbg.h"

#include <syslog.h>
#include <unistd.h>

namespace dbg {

void AssertFail(const char* pszExpr, const char* pszFile, unsigned long uLine) {
  syslog(LOG_ERR, "%s:%lu Assertion failure %s\n", pszFile, uLine, pszExpr);
  _exit(-1);
}

}  // namespace dbg
