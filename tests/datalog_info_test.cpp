// The information and status documents of the data logger: the phrase
// dictionary, text evaluation in the locale's languages, the logger list
// and the walk over a logger's status.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/xpathdoc.h"
#include "datalog.h"
#include "dloglink.h"

namespace {

const std::string FIXTURES = std::string(QUORLO_FIXTURES) + "/datalog/";

// Returns a raw pointer. The tests pass it straight to OnDocument() and do not delete it, unlike
// Eval(), which keeps its document in a unique_ptr.
xpathdoc* Fixture(const char* pszName) { return xpathdoc::Open((FIXTURES + pszName).c_str()); }

xpathdoc* Doc(const std::string& sText) {
  return xpathdoc::FromMemory(sText.data(), static_cast<unsigned>(sText.size()));
}

std::string Utf8(const widestr& ws) { return ws.ToUtf8().c_str(); }

// Evaluates the root element of the text in the given locale languages.
std::string Eval(const std::string& sXml, const std::vector<const wchar_t*>& langs) {
  // The new language list takes effect through RefreshLanguage(), so the two calls belong together
  // and must come before EvalText().
  datalog::SetLocaleLanguages(langs.data(), static_cast<uint32_t>(langs.size()));
  datalog::RefreshLanguage();
  std::unique_ptr<xpathdoc> pDoc(Doc(sXml));
  // A marker distinct from the empty string, since several cases expect empty text and would
  // otherwise pass on malformed XML.
  if (!pDoc) return "<unparsed>";
  // Declared after pDoc and so destroyed before it: the context refers to a node inside the
  // document and must not outlive it.
  std::unique_ptr<xpathcontext> pRoot(xpathcontext::FromNode(xmlDocGetRootElement(pDoc->GetDoc())));
  return Utf8(datalog::EvalText(*pRoot));
}

class DatalogInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    datalog::Init();
    xpathdoc* pInfo = Fixture("dloginfo-three-languages.xml");
    // Stops a missing fixture here, before a null pointer is handed to OnDocument().
    ASSERT_NE(pInfo, nullptr);
    datalog::OnDocument(pInfo);
  }
  void TearDown() override { datalog::SetLocaleLanguages(nullptr, 0); }
};

struct evalcase {
  const char* pszName;
  std::vector<const wchar_t*> langs;
  std::string sXml;
  std::string sExpected;
};

void PrintTo(const evalcase& c, std::ostream* os) { *os << c.pszName; }

// Deriving from DatalogInfo loads the three-language dictionary before each case;
// WithParamInterface adds the parameter to that existing fixture.
class EvalText : public DatalogInfo, public ::testing::WithParamInterface<evalcase> {};

TEST_P(EvalText, GivesTheTextOfTheMostPreferredLanguage) {
  const evalcase& c = GetParam();
  EXPECT_EQ(Eval(c.sXml, c.langs), c.sExpected);
}

// The Swedish entry carries def="no" on purpose: for these inline texts the presence of the
// attribute counts, not its value, so a Korean locale gets "Vatten".
const std::string TEXT_EN_DE_DEF =
    "<x><text><trans lang=\"en\">Water</trans><trans lang=\"de\">Wasser</trans>"
    "<trans lang=\"sv\" def=\"no\">Vatten</trans></text></x>";

// The two kinds of text treat def differently. Inline, any value marks the fallback, even an empty
// one; in the dictionary, a value other than true does not fill the default column, so phrase 1 is
// empty in Swedish yet "Sciroppo" in Italian. A phrase number is read past leading blanks, text
// without digits counts as 0, and 99999999999, too large for 32 bits, must give nothing instead of
// wrapping to some valid phrase.
INSTANTIATE_TEST_SUITE_P(
    Datalog, EvalText,
    ::testing::Values(
        evalcase{"FirstLocaleLanguageWins", {L"de", L"en"}, TEXT_EN_DE_DEF, "Wasser"},
        evalcase{"SecondLanguageWhenFirstIsMissing", {L"ko", L"en"}, TEXT_EN_DE_DEF, "Water"},
        evalcase{"AnyDefMarksTheFallback", {L"ko"}, TEXT_EN_DE_DEF, "Vatten"},
        evalcase{"OnlyADefTranslation",
                 {L"de", L"en"},
                 "<x><text><trans lang=\"fr\" def=\"\">Eau</trans></text></x>",
                 "Eau"},
        evalcase{"NoMatchNoDefIsEmpty", {L"de"}, "<x><text><trans lang=\"fr\">Eau</trans></text></x>", ""},
        evalcase{"PlainText", {L"de"}, "<x>plain <b>bold</b></x>", "plain bold"},
        evalcase{"PhraseInTheLocaleLanguage", {L"de"}, "<x><phrase>0</phrase></x>", "Wasser"},
        evalcase{"PhraseFallsBackToTheDefaultColumn", {L"sv"}, "<x><phrase>0</phrase></x>", "Eau"},
        evalcase{"DefOtherThanTrueIsNotTheDefaultColumn", {L"sv"}, "<x><phrase>1</phrase></x>", ""},
        evalcase{"DefYesStillTheLanguageColumn", {L"it"}, "<x><phrase>1</phrase></x>", "Sciroppo"},
        evalcase{"LaterTransOfALanguageOverwrites", {L"de"}, "<x><phrase>2</phrase></x>", "Neu"},
        evalcase{"DefaultColumnOfThatPhrase", {L"en"}, "<x><phrase>2</phrase></x>", "Alt"},
        evalcase{"PhraseNumberBetweenBlanksWithNestedArgument",
                 {L"de"},
                 "<x><phrase> 12 <arg1><text><trans lang=\"fr\">eau</trans><trans lang=\"de\">Wasser</trans>"
                 "</text></arg1></phrase></x>",
                 "Filter Wasser f\xC3\xA4llig"},
        evalcase{"PhraseWithoutDigitsIsPhraseZero", {L"de"}, "<x><phrase>abc</phrase></x>", "Wasser"},
        evalcase{"PhraseOutOfRangeIsEmpty", {L"de"}, "<x><phrase>99999999999</phrase></x>", ""},
        evalcase{"SecondDictionaryIsIgnored", {L"sv"}, "<x><phrase>3</phrase></x>", ""}),
    [](const ::testing::TestParamInfo<evalcase>& i) { return std::string(i.param.pszName); });

TEST_F(DatalogInfo, DictionaryColumnsAreDefaultThenTheLanguagesInDocumentOrder) {
  const wchar_t* apszIt[] = {L"it"};
  const wchar_t* apszFr[] = {L"fr"};
  const wchar_t* apszNone[] = {L"ko"};
  datalog::SetLocaleLanguages(apszIt, 1);
  datalog::RefreshLanguage();
  datalog::SetLocaleLanguages(apszFr, 1);
  // The result is the column that was in use before the call. French has just been chosen, but 3
  // is the Italian column picked by the previous refresh.
  EXPECT_EQ(datalog::RefreshLanguage(), 3u);  // Default, de, fr, it
  datalog::SetLocaleLanguages(apszNone, 1);
  // Now the French column, 2, comes back while the unknown language falls to column 0. The next
  // call returns that 0.
  EXPECT_EQ(datalog::RefreshLanguage(), 2u);
  EXPECT_EQ(datalog::RefreshLanguage(), 0u);
}

TEST_F(DatalogInfo, LoggersVersionAndActivity) {
  const wchar_t* apszDe[] = {L"de"};
  datalog::SetLocaleLanguages(apszDe, 1);
  datalog::RefreshLanguage();
  ASSERT_EQ(datalog::GetLoggerCount(), 3u);
  EXPECT_EQ(Utf8(datalog::GetVersion()), "4.2.7");
  EXPECT_EQ(Utf8(datalog::GetLoggerId(0)), "usage");
  EXPECT_EQ(Utf8(datalog::GetLoggerId(1)), "temp\"s");
  // With three loggers the last index is 2, so 3 checks that an index past the end gives an empty
  // text.
  EXPECT_EQ(Utf8(datalog::GetLoggerId(3)), "");
  EXPECT_EQ(Utf8(datalog::GetLoggerName(0)), "Verbrauch");
  EXPECT_EQ(Utf8(datalog::GetLoggerName(1)), "Wasser");
  // Logger 2 exists but has no name to show; the result is the same empty text as for the index
  // past the end in the next line.
  EXPECT_EQ(Utf8(datalog::GetLoggerName(2)), "");
  EXPECT_EQ(Utf8(datalog::GetLoggerName(3)), "");

  EXPECT_FALSE(datalog::IsLoggerActive(0));  // no status yet
  // Information and status documents enter through the same call, and the status leaves the logger
  // list in place.
  datalog::OnDocument(Fixture("dlogstatus-sections.xml"));
  EXPECT_TRUE(datalog::IsLoggerActive(0));   // active="" still counts
  EXPECT_FALSE(datalog::IsLoggerActive(1));  // an id with a quote, not active
  EXPECT_TRUE(datalog::IsLoggerActive(2));
  EXPECT_FALSE(datalog::IsLoggerActive(3));

  // A later information document without a version keeps the old one and
  // replaces the loggers; the names outlive the document they came from.
  datalog::OnDocument(Doc("<dloginfo><loggers><logger><id>x</id><name>X</name></logger></loggers></dloginfo>"));
  EXPECT_EQ(Utf8(datalog::GetVersion()), "4.2.7");
  // Unlike the version, the list is not merged: one logger remains of the earlier three.
  ASSERT_EQ(datalog::GetLoggerCount(), 1u);
  EXPECT_EQ(Utf8(datalog::GetLoggerName(0)), "X");
  EXPECT_EQ(Eval("<x><phrase>0</phrase></x>", {L"de"}), "");  // its dictionary is empty
}

// One stop of the walk. Kind 1 opens a section, 0 is a single info and 2 closes a section, with
// both texts empty.
struct step {
  uint32_t uKind;
  std::string sHeading;
  std::string sPValue;
};

// Takes the iterator by value, so the caller's own position does not move. The limit of 50 steps,
// far above the seven of the longest expected walk, turns an iterator that never ends into a
// failed comparison instead of a hang.
std::vector<step> Walk(dlogstatusitt itt) {
  std::vector<step> v;
  for (int i = 0; itt.IsValid() && i < 50; itt.Next(), ++i)
    v.push_back({itt.GetKind(), Utf8(itt.GetHeading()), Utf8(itt.GetPValue())});
  return v;
}

// Comparing two vectors of steps needs this operator; it sits in the namespace of step so that the
// standard library can find it.
bool operator==(const step& a, const step& b) {
  return a.uKind == b.uKind && a.sHeading == b.sHeading && a.sPValue == b.sPValue;
}

void PrintTo(const step& s, std::ostream* os) { *os << s.uKind << ":" << s.sHeading << ":" << s.sPValue; }

TEST_F(DatalogInfo, StatusWalkReportsSectionsInfosAndEnds) {
  const wchar_t* apszDe[] = {L"de"};
  datalog::SetLocaleLanguages(apszDe, 1);
  datalog::RefreshLanguage();
  EXPECT_FALSE(datalog::GetGeneralStatus().IsValid());
  datalog::OnDocument(Fixture("dlogstatus-sections.xml"));

  EXPECT_EQ(Walk(datalog::GetGeneralStatus()),
            (std::vector<step>{
                {1, "Storage", ""}, {0, "Used", "voll"}, {0, "Free", "3 %"}, {2, "", ""}, {0, "Uptime", "5 d"}}));
  // Nesting shows only through the order: three openings followed by three ends bring the depth
  // back to 0, so "Pours" lies outside the sections. "Empty" has no content and still yields both
  // an opening and an end.
  EXPECT_EQ(Walk(datalog::GetLoggerStatus(0)), (std::vector<step>{{1, "Wasser", ""},
                                                                  {1, "Inner", ""},
                                                                  {1, "Empty", ""},
                                                                  {2, "", ""},
                                                                  {2, "", ""},
                                                                  {2, "", ""},
                                                                  {0, "Pours", "12"}}));
  EXPECT_TRUE(Walk(datalog::GetLoggerStatus(1)).empty());
  EXPECT_TRUE(Walk(datalog::GetLoggerStatus(2)).empty());
  EXPECT_FALSE(datalog::GetLoggerStatus(7).IsValid());

  dlogstatusitt itt = datalog::GetGeneralStatus();
  // One step leads from the opening of "Storage" to its first info, "Used". GetValue() gives the
  // raw 97 there, while GetPValue() gave the readable "voll" in the walk above.
  itt.Next();
  EXPECT_EQ(Utf8(itt.GetId()), "used");
  EXPECT_EQ(Utf8(itt.GetValue()), "97");
  itt = datalog::GetGeneralStatus();
  EXPECT_EQ(Utf8(itt.GetId()), "");  // a section has no id or value
  EXPECT_EQ(Utf8(itt.GetValue()), "");
}

TEST_F(DatalogInfo, StatusNewsIsClearedByReadingButNotLost) {
  EXPECT_FALSE(datalog::HasStatus());
  datalog::OnDocument(Fixture("dlogstatus-sections.xml"));
  EXPECT_TRUE(datalog::HasStatus());
  EXPECT_TRUE(datalog::HasStatus());  // not read yet
  // Called only for its side effect: reading the status marks it as seen, which HasStatus() alone
  // did not do.
  datalog::GetGeneralStatus();
  EXPECT_FALSE(datalog::HasStatus());

  // A status arriving between the check and the read stays news.
  datalog::OnDocument(Fixture("dlogstatus-sections.xml"));
  EXPECT_TRUE(datalog::HasStatus());
  datalog::OnDocument(Fixture("dlogstatus-sections.xml"));
  // The read clears only the news that the last HasStatus() had noticed. The second document came
  // after that check, so it is still reported.
  datalog::GetLoggerStatus(0);
  EXPECT_TRUE(datalog::HasStatus());
}

TEST(DatalogInfoOverTheLink, DocumentsFromTheLoggerAreTakenInAndAcknowledged) {
  dloglink link;
  ASSERT_TRUE(link.Listen());
  // Both ends must see the connection before the documents are handed over.
  ASSERT_TRUE(link.RunUntil([&] { return link.logger.IsConnected() && datalog::IsConnected(); }, 50));
  for (const char* pszName : {"dloginfo-three-languages.xml", "dlogstatus-sections.xml"}) {
    FILE* pFile = fopen((FIXTURES + pszName).c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    std::string sText;
    char acBuf[4096];
    size_t n;
    while ((n = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0) sText.append(acBuf, n);
    fclose(pFile);
    link.logger.SendDocument(sText);
  }
  link.logger.uSplitBytes = 100;
  link.Run(100);
  // One acknowledgement per document is expected, however many pieces it may have arrived in.
  EXPECT_EQ(link.logger.Replies(), (std::vector<std::string>{"<ack/>", "<ack/>"}));
  // This test uses no fixture class, so the version, the loggers and the status checked here come
  // from the documents sent over the link.
  EXPECT_EQ(Utf8(datalog::GetVersion()), "4.2.7");
  EXPECT_EQ(datalog::GetLoggerCount(), 3u);
  EXPECT_TRUE(datalog::HasStatus());
  EXPECT_TRUE(datalog::IsLoggerActive(2));
}

}  // namespace
