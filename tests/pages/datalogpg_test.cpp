// The data-logging status page over the data logger's own information and
// status documents: the version line, the status as indented text, and the
// text rebuilt when a new status arrives.
#include "pages/datalogpg.h"

#include <gtest/gtest.h>

#include <string>

#include "base/xpathdoc.h"
#include "datalog.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "support/pageharness.h"

namespace {

datalogpg& Page() { return *static_cast<datalogpg*>(pages::GetPage(pageid::DATALOG)); }
std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }
xpathdoc* Fixture(const char* pszName) {
  return xpathdoc::Open((std::string(QUORLO_FIXTURES) + "/datalog/" + pszName).c_str());
}

TEST(DatalogPage, StatusIsShownIndentedAndFollowsNewStatus) {
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  navtrail::GoTo(pageid::DATALOG);
  m.Frame();
  EXPECT_EQ(Utf8(Page().GetStatus().GetText()), "") << "nothing before a status";

  datalog::OnDocument(Fixture("dlogstatus-sections.xml"));
  m.Frame();
  const std::string s = Utf8(Page().GetStatus().GetText());
  EXPECT_EQ(s.rfind("Storage\n    Used: full\n    Free: 3 %\nUptime: 5 d\n\n", 0), 0u) << s;
  EXPECT_EQ(s.find('\t'), std::string::npos);
  EXPECT_TRUE(m.Shows("pages/datalog"));
}

}  // namespace
