// The one assertion handler of the system. A violated invariant logs
// "<file>:<line> Assertion failure <expression>" at error level and ends the
// process at once with status 255, without the shut-down sequence.
#pragma once

namespace dbg {

[[noreturn]] void AssertFail(const char* pszExpr, const char* pszFile, unsigned long uLine);

}  // namespace dbg

#define DBG_ASSERT(expr) ((expr) ? (void)0 : dbg::AssertFail(#expr, __FILE__, __LINE__))
