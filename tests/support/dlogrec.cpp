/*
 * Turns the data logger's queued documents into one text line each, which tests compare or count.
 * Reading leaves the queue as it is, so repeated calls return the same lines until Clear.
 */
#include "support/dlogrec.h"

#include "base/xpathdoc.h"
#include "datalog.h"

namespace dlogrec {

namespace {
std::string Text(const xpathdoc& doc, const wchar_t* pszPath) {
  widestr s;
  doc.GetText(xpathstr(pszPath), s);
  return s.ToUtf8().c_str();
}
}  // namespace

std::vector<std::string> Calls() {
  std::vector<std::string> v;
  uint32_t uKind = 0;
  // Walks the queue by index until GetQueued returns null.
  for (uint32_t n = 0; const xpathdoc* pDoc = datalog::GetQueued(n, &uKind); ++n) {
    if (uKind == DLOGDOC_DISPCONF)
      v.push_back("SendConfiguration");
    else if (uKind == DLOGDOC_EVENT)
      v.push_back("LogEvent " + Text(*pDoc, L"/event/subsystem") + " " + Text(*pDoc, L"/event/type") + " " +
                  Text(*pDoc, L"/event/details"));
    else
      v.push_back("LogDispense " + Text(*pDoc, L"/dispense/type"));
  }
  return v;
}

void Clear() { datalog::Shutdown(); }

unsigned Count(const std::string& sLine) {
  // Counts whole-line matches, so an event needs its subsystem, type and details.
  unsigned n = 0;
  for (const std::string& s : Calls())
    if (s == sLine) ++n;
  return n;
}

}  // namespace dlogrec
