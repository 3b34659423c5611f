#include "base/xpathcontext.h"

#include <string>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "base/xpathitt.h"

namespace {

const xmlChar* Xml(const char* psz) { return reinterpret_cast<const xmlChar*>(psz); }

// True for the UTF-8 sequence at p when it encodes a character that an XML
// document cannot hold: C0 controls other than tab, line feed and carriage
// return, surrogates, U+FFFE and U+FFFF. Written out, they would make the
// saved file unreadable.
bool IsNonXmlChar(const unsigned char* p) {
  if (p[0] < 0x20) return p[0] != 0x09 && p[0] != 0x0A && p[0] != 0x0D;
  if (p[0] == 0xED) return p[1] >= 0xA0;
  return p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF);
}

// The value as text a document can hold: every character XML forbids
// becomes U+FFFD, the system's replacement for text it cannot represent.
std::string XmlValue(const char* psz) {
  std::string s;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(psz);
  while (*p) {
    unsigned uLen = *p < 0x80 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
    bool bBad = IsNonXmlChar(p);
    unsigned i = 0;
    while (i < uLen && p[i]) ++i;  // never past the terminator
    if (bBad)
      s += "\xEF\xBF\xBD";
    else
      s.append(reinterpret_cast<const char*>(p), i);
    p += i;
  }
  return s;
}

// Evaluates on the given context with pNode as current node and puts the
// context's own current node back afterwards.
xmlXPathObjectPtr Evaluate(xmlXPathContextPtr pContext, xmlNodePtr pNode, const char* pszExpr) {
  if (pContext == nullptr) return nullptr;
  xmlNodePtr pSaved = pContext->node;
  pContext->node = pNode;
  xmlXPathObjectPtr pResult = xmlXPathEvalExpression(Xml(pszExpr), pContext);
  pContext->node = pSaved;
  return pResult;
}

// A node-set result, or null after "expr fail" / "expr type".
xmlXPathObjectPtr EvaluateNodeSet(xmlXPathContextPtr pContext, xmlNodePtr pNode, const char* pszExpr) {
  xmlXPathObjectPtr pResult = Evaluate(pContext, pNode, pszExpr);
  if (pResult == nullptr) {
    puts("expr fail");
    return nullptr;
  }
  if (pResult->type != XPATH_NODESET) {
    puts("expr type");
    xmlXPathFreeObject(pResult);
    return nullptr;
  }
  return pResult;
}

int NodeCount(xmlXPathObjectPtr pResult) {
  return pResult->nodesetval == nullptr ? 0 : pResult->nodesetval->nodeNr;
}

bool IsDocument(xmlNodePtr pNode) {
  return pNode->type == XML_DOCUMENT_NODE || pNode->type == XML_HTML_DOCUMENT_NODE;
}

// A name the path creation may give a new element or attribute: an XML name
// (letters, digits, "_", "-", ".", ":" and any non-ASCII byte, not starting
// with a digit, "-" or "."). Anything else would be written out as markup
// that the next load of the saved file cannot parse.
bool IsPlainName(const char* psz) {
  if (psz[0] == 0) return false;
  for (const char* p = psz; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool bLead = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    bool bFollow = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!bLead && !(bFollow && p != psz)) return false;
  }
  return true;
}

// Appends an empty element under an element, or makes it the root of a
// document that has none; a second root would make the document unreadable.
xmlNodePtr AppendElement(xmlNodePtr pParent, const char* pszName) {
  if (pParent->type == XML_ELEMENT_NODE) return xmlNewTextChild(pParent, nullptr, Xml(pszName), nullptr);
  if (!IsDocument(pParent)) return nullptr;
  xmlDocPtr pDoc = reinterpret_cast<xmlDocPtr>(pParent);
  for (xmlNodePtr p = pDoc->children; p != nullptr; p = p->next) {
    if (p->type == XML_ELEMENT_NODE) return nullptr;
  }
  xmlNodePtr pNode = xmlNewNode(nullptr, Xml(pszName));
  if (pNode != nullptr) xmlDocSetRootElement(pDoc, pNode);
  return pNode;
}

bool IsStepBreaker(char c) { return c == '|' || c == '(' || c == ')' || c == '*'; }

// Finds or creates the node at pszPath (a buffer of uLength bytes that this
// cuts short as it goes) relative to pStart, on pContext's document.
xmlNodePtr CreatePath(xmlXPathContextPtr pContext, xmlNodePtr pStart, char* pszPath, unsigned uLength,
                      bool bAllowAttribute) {
  // A trailing numeric index [k] names the k-th node of the path.
  long lIndex = 1;
  if (uLength > 0 && pszPath[uLength - 1] == ']') {
    unsigned uOpen = uLength - 1;
    while (uOpen > 0 && pszPath[uOpen - 1] != '[') --uOpen;
    if (uOpen == 0) return nullptr;
    unsigned uDigits = uLength - 1 - uOpen;
    if (uDigits == 0 || uDigits > 9) return nullptr;
    lIndex = 0;
    for (unsigned u = uOpen; u < uLength - 1; ++u) {
      if (pszPath[u] < '0' || pszPath[u] > '9') return nullptr;
      lIndex = lIndex * 10 + (pszPath[u] - '0');
    }
    if (lIndex < 1) return nullptr;
    uLength = uOpen - 1;
    if (uLength > 0 && pszPath[uLength - 1] == ']') return nullptr;
  }
  if (uLength == 0) return nullptr;
  pszPath[uLength] = 0;

  xmlXPathObjectPtr pFound = EvaluateNodeSet(pContext, pStart, pszPath);
  if (pFound == nullptr) return nullptr;
  int iFound = NodeCount(pFound);
  if (iFound >= lIndex) {
    xmlNodePtr pNode = pFound->nodesetval->nodeTab[lIndex - 1];
    xmlXPathFreeObject(pFound);
    return pNode;
  }
  xmlXPathFreeObject(pFound);
  long lCreate = lIndex - iFound;

  // The last step: back to the nearest "/" or "::" or the start.
  char cLast = pszPath[uLength - 1];
  if (IsStepBreaker(cLast) || cLast == '/') return nullptr;
  unsigned uStep = uLength;
  bool bAxis = false;
  while (uStep > 0) {
    char c = pszPath[uStep - 1];
    if (c == '/') break;
    if (c == ':' && uStep >= 2 && pszPath[uStep - 2] == ':') {
      bAxis = true;
      break;
    }
    if (IsStepBreaker(c)) return nullptr;
    --uStep;
  }

  const char* pszName = pszPath + uStep;
  bool bAttribute = false;
  xmlDocPtr pDoc = pContext->doc;
  xmlNodePtr pParent = pStart;
  if (bAxis) {
    unsigned uSep = uStep - 2;
    if (uSep == 0) return nullptr;
    unsigned uAxis = uSep;
    while (uAxis > 0 && pszPath[uAxis - 1] != '/') {
      char c = pszPath[uAxis - 1];
      if (!((c >= 'a' && c <= 'z') || c == '-')) return nullptr;
      --uAxis;
    }
    unsigned uAxisLength = uSep - uAxis;
    if (uAxisLength == 9 && strncmp(pszPath + uAxis, "attribute", 9) == 0) {
      bAttribute = true;
    } else if (uAxisLength == 5 && strncmp(pszPath + uAxis, "child", 5) == 0) {
      if (pszName[0] == '@') {
        bAttribute = true;
        ++pszName;
      }
    } else {
      return nullptr;
    }
    if (uAxis == 0) {
      pParent = pStart;
    } else if (uAxis == 1) {
      pParent = reinterpret_cast<xmlNodePtr>(pDoc);
    } else {
      pParent = CreatePath(pContext, pStart, pszPath, uAxis - 1, false);
    }
  } else {
    if (pszName[0] == '@') {
      bAttribute = true;
      ++pszName;
    }
    if (uStep == 1) {
      pParent = reinterpret_cast<xmlNodePtr>(pDoc);
    } else if (uStep > 1) {
      pParent = CreatePath(pContext, pStart, pszPath, uStep - 1, false);
    }
  }
  if (pParent == nullptr || !IsPlainName(pszName)) return nullptr;

  if (bAttribute) {
    if (!bAllowAttribute || lCreate != 1) return nullptr;
    if (pParent->type != XML_ELEMENT_NODE) return nullptr;
    return reinterpret_cast<xmlNodePtr>(xmlNewProp(pParent, Xml(pszName), Xml("")));
  }
  // Elements go only under elements or a root-less document.
  xmlNodePtr pNode = nullptr;
  for (long l = 0; l < lCreate; ++l) {
    pNode = AppendElement(pParent, pszName);
    if (pNode == nullptr) return nullptr;
  }
  return pNode;
}

// The first node of the expression's set, created when the set is empty.
xmlNodePtr FindOrCreate(xmlXPathContextPtr pContext, xpathstr& expr, bool bAllowAttribute) {
  if (pContext == nullptr) return nullptr;
  xmlNodePtr pStart = pContext->node;
  xmlXPathObjectPtr pResult = EvaluateNodeSet(pContext, pStart, expr.c_str());
  if (pResult == nullptr) return nullptr;
  xmlNodePtr pNode = nullptr;
  if (NodeCount(pResult) > 0) {
    pNode = pResult->nodesetval->nodeTab[0];
    xmlXPathFreeObject(pResult);
    return pNode;
  }
  xmlXPathFreeObject(pResult);
  unsigned uLength = expr.GetLength();
  char* pszPath = expr.GetBuffer(uLength);
  pNode = CreatePath(pContext, pStart, pszPath, uLength, bAllowAttribute);
  expr.ReleaseBuffer();
  return pNode;
}

}  // namespace

xpathcontext::xpathcontext(xmlXPathContextPtr pContext) : m_pContext(pContext) {}

xpathcontext::~xpathcontext() {
  if (m_pContext != nullptr) xmlXPathFreeContext(m_pContext);
}

xmlXPathContextPtr xpathcontext::NewContext(xmlDocPtr pDoc, xmlNodePtr pNode) {
  xmlXPathContextPtr pContext = xmlXPathNewContext(pDoc);
  if (pContext == nullptr) throw std::bad_alloc();
  pContext->node = pNode;
  return pContext;
}

xpathcontext* xpathcontext::FromNode(xmlNodePtr pNode) {
  if (pNode == nullptr) return nullptr;
  xmlXPathContextPtr pContext = NewContext(pNode->doc, pNode);
  try {
    return new xpathcontext(pContext);
  } catch (...) {
    xmlXPathFreeContext(pContext);
    throw;
  }
}

bool xpathcontext::GetTextUtf8(const xpathstr& expr, utf8str& sText) const {
  sText = "";
  if (m_pContext == nullptr) return false;
  utf8str sScratch("boolean(");
  sScratch += expr.c_str();
  sScratch += ")";
  xmlXPathObjectPtr pResult = Evaluate(m_pContext, m_pContext->node, sScratch.c_str());
  if (pResult == nullptr) {
    puts("expr fail");
    return false;
  }
  if (pResult->type != XPATH_BOOLEAN) {
    puts("expr type");
    xmlXPathFreeObject(pResult);
    return false;
  }
  bool bTrue = pResult->boolval != 0;
  xmlXPathFreeObject(pResult);
  if (!bTrue) return false;

  sScratch = "string(";
  sScratch += expr.c_str();
  sScratch += ")";
  pResult = Evaluate(m_pContext, m_pContext->node, sScratch.c_str());
  if (pResult == nullptr) {
    puts("expr2 fail");
    return false;
  }
  if (pResult->type != XPATH_STRING) {
    puts("expr2 type");
    xmlXPathFreeObject(pResult);
    return false;
  }
  sText = reinterpret_cast<const char*>(pResult->stringval);
  xmlXPathFreeObject(pResult);
  return true;
}

bool xpathcontext::GetText(const xpathstr& expr, widestr& sText) const {
  utf8str sUtf8;
  bool bFound = GetTextUtf8(expr, sUtf8);
  sText = widestr::FromUtf8(sUtf8.c_str());
  return bFound;
}

bool xpathcontext::SetText(xpathstr expr, const xpathstr& value) {
  xmlNodePtr pNode = FindOrCreate(m_pContext, expr, true);
  if (pNode == nullptr) return false;
  if (pNode->type == XML_ATTRIBUTE_NODE) {
    if (pNode->parent == nullptr) return false;
    return xmlSetProp(pNode->parent, pNode->name, Xml(XmlValue(value.c_str()).c_str())) != nullptr;
  }
  // Only nodes that hold text take it; the document node or a namespace
  // node would silently keep nothing.
  if (pNode->type != XML_ELEMENT_NODE && pNode->type != XML_TEXT_NODE && pNode->type != XML_CDATA_SECTION_NODE &&
      pNode->type != XML_COMMENT_NODE && pNode->type != XML_PI_NODE) {
    return false;
  }
  // Content set empty and the value added as text: "&" and "<" stay text.
  xmlNodeSetContent(pNode, Xml(""));
  xmlNodeAddContent(pNode, Xml(XmlValue(value.c_str()).c_str()));
  return true;
}

xpathitt* xpathcontext::Select(const xpathstr& expr) const {
  if (m_pContext == nullptr) return nullptr;
  xmlXPathObjectPtr pResult = EvaluateNodeSet(m_pContext, m_pContext->node, expr.c_str());
  if (pResult == nullptr) return nullptr;
  try {
    return new xpathitt(m_pContext->doc, pResult);
  } catch (...) {
    xmlXPathFreeObject(pResult);
    throw;
  }
}

xpathcontext* xpathcontext::GetOrCreateElement(xpathstr expr) {
  xmlNodePtr pNode = FindOrCreate(m_pContext, expr, false);
  if (pNode == nullptr || pNode->type != XML_ELEMENT_NODE) return nullptr;
  return FromNode(pNode);
}

bool xpathcontext::DeleteNodes(const xpathstr& expr) {
  if (m_pContext == nullptr) return false;
  xmlXPathObjectPtr pResult = EvaluateNodeSet(m_pContext, m_pContext->node, expr.c_str());
  if (pResult == nullptr) return false;
  // Last to first: a selected descendant goes before its selected ancestor.
  for (int i = NodeCount(pResult) - 1; i >= 0; --i) {
    xmlNodePtr pNode = pResult->nodesetval->nodeTab[i];
    // The document node belongs to its xpathdoc, namespace nodes of a
    // result are copies the result frees itself.
    if (IsDocument(pNode) || pNode->type == XML_NAMESPACE_DECL) continue;
    xmlUnlinkNode(pNode);
    xmlFreeNode(pNode);
    // Freeing the result looks at every entry it still holds.
    pResult->nodesetval->nodeTab[i] = nullptr;
  }
  xmlXPathFreeObject(pResult);
  return true;
}

void xpathcontext::DeleteNode() {
  if (m_pContext == nullptr || m_pContext->node == nullptr) return;
  xmlNodePtr pNode = m_pContext->node;
  if (IsDocument(pNode) || pNode->type == XML_NAMESPACE_DECL) return;
  m_pContext->node = nullptr;
  ForgetNode(pNode);
  xmlUnlinkNode(pNode);
  xmlFreeNode(pNode);
}

void xpathcontext::ForgetNode(xmlNodePtr) {}

xmlNodePtr xpathcontext::GetNode() const { return m_pContext == nullptr ? nullptr : m_pContext->node; }

bool xpathcontext::AddTextChild(const xpathstr& name, const xpathstr& value) {
  xmlNodePtr pParent = GetNode();
  if (pParent == nullptr) return false;
  xmlNodePtr pNode = AppendElement(pParent, name.c_str());
  if (pNode == nullptr) return false;
  if (value.GetLength() != 0) xmlNodeAddContent(pNode, Xml(XmlValue(value.c_str()).c_str()));
  return true;
}

xpathcontext* xpathcontext::AddChild(const xpathstr& name, const xpathstr& value) {
  xmlNodePtr pParent = GetNode();
  if (pParent == nullptr) return nullptr;
  xmlNodePtr pNode = AppendElement(pParent, name.c_str());
  if (pNode == nullptr) return nullptr;
  if (value.GetLength() != 0) xmlNodeAddContent(pNode, Xml(XmlValue(value.c_str()).c_str()));
  return FromNode(pNode);
}

bool xpathcontext::SetAttribute(const xpathstr& name, const xpathstr& value) {
  xmlNodePtr pNode = GetNode();
  if (pNode == nullptr || pNode->type != XML_ELEMENT_NODE) return false;
  return xmlSetProp(pNode, Xml(name.c_str()), Xml(XmlValue(value.c_str()).c_str())) != nullptr;
}

xpathcontext* xpathcontext::Clone() const { return FromNode(GetNode()); }
