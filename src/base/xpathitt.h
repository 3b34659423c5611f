// Walks the node set of a selection. While valid, the iterator's current node
// is the set's node at its index, so it is itself a context for relative
// expressions:
//   for (xpathitt* p = ctx->Select(L"valve"); p && p->IsValid(); p->Next()) ...
// On an iterator that is not valid only IsValid, GetCount, Next, Rewind and
// destruction may be used.
#pragma once

#include <libxml/xpath.h>

#include "base/xpathcontext.h"

class xpathitt : public xpathcontext {
 public:
  ~xpathitt() override;

  bool IsValid() const;
  void Next();
  void Rewind();
  int GetCount() const;

 protected:
  void ForgetNode(xmlNodePtr pNode) override;

 private:
  friend class xpathcontext;
  // Takes ownership of the node-set result; makes its own XPath context on
  // the document when the set is not empty.
  xpathitt(xmlDocPtr pDoc, xmlXPathObjectPtr pResult);

  xmlXPathObjectPtr m_pResult;
  int m_iIndex;
};
