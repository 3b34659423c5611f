// A context node of an XML document: every document of the system is read and
// written through typed text get and set at an XPath expression relative to
// the current node. Set creates the missing elements or attribute of a
// simple path first.
//
// Evaluation errors are printed on standard output ("expr fail",
// "expr type", "expr2 fail", "expr2 type"); the caller sees only false or
// null. Failure to make an XPath context throws std::bad_alloc.
#pragma once

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "base/utf8str.h"
#include "base/widestr.h"
#include "base/xpathstr.h"

class xpathitt;

class xpathcontext {
 public:
  virtual ~xpathcontext();
  xpathcontext(const xpathcontext&) = delete;
  xpathcontext& operator=(const xpathcontext&) = delete;

  // New context on a node of a document; null gives null.
  static xpathcontext* FromNode(xmlNodePtr pNode);

  // True and the string value of the expression when its boolean value is
  // true; else false and the empty text. An element that exists with empty
  // text gives true and "".
  bool GetText(const xpathstr& expr, widestr& sText) const;
  bool GetTextUtf8(const xpathstr& expr, utf8str& sText) const;

  // Sets the text (element content, stored literally) or attribute value at
  // the expression, creating a missing simple path first. The expression is
  // taken by value: path creation uses its buffer as working space.
  bool SetText(xpathstr expr, const xpathstr& value);

  // Iterator over the selected nodes, positioned on the first; null when the
  // expression fails or is not a node set. The caller deletes it.
  xpathitt* Select(const xpathstr& expr) const;

  // New context on the first selected element, created when missing; null on
  // failure or when the first node selected is not an element.
  xpathcontext* GetOrCreateElement(xpathstr expr);

  // Unlinks and frees every selected node, innermost first; true also when
  // nothing is selected.
  bool DeleteNodes(const xpathstr& expr);
  // Unlinks and frees the current node; on an iterator only Next may follow.
  void DeleteNode();

  xmlNodePtr GetNode() const;

  // Appends a child element with the value as its text (none when empty).
  bool AddTextChild(const xpathstr& name, const xpathstr& value);
  xpathcontext* AddChild(const xpathstr& name, const xpathstr& value);
  // Sets an attribute on the current node.
  bool SetAttribute(const xpathstr& name, const xpathstr& value);
  // A second context on the same node.
  xpathcontext* Clone() const;

 protected:
  // Called with a node about to be freed; a context that keeps other
  // pointers to it (an iterator's node set) drops them.
  virtual void ForgetNode(xmlNodePtr pNode);

  // Takes ownership of the XPath context (null only for an empty iterator).
  explicit xpathcontext(xmlXPathContextPtr pContext);
  // A new XPath context on the document with the node current; throws
  // std::bad_alloc when the library cannot make one.
  static xmlXPathContextPtr NewContext(xmlDocPtr pDoc, xmlNodePtr pNode);

  xmlXPathContextPtr m_pContext;
};
