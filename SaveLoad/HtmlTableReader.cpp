#include "SaveLoad/HtmlTableReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <cstring>
#include <mutex>

#include "platform/codepage.h"

namespace hdx {

namespace {

// Elements nested deeper than this inside a table are left out of its tree,
// so a hostile document cannot grow the stack without bound.
constexpr size_t kMaxTableDepth = 256;

std::wstring Wide(const xmlChar* text, int length) {
  return platform::Utf8ToWideLossy(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
}

}  // namespace

struct HtmlTableReader::Parser {
  TableSink sink;
  htmlParserCtxtPtr ctxt = nullptr;
  std::vector<HtmlTagNode*> stack;  // open elements of the current table
  HtmlTagNodePtr root;
  size_t skipped = 0;  // open elements below the depth limit
  std::string run;     // character data since the last tag, UTF-8
  bool going = true;

  void FlushRun() {
    if (stack.empty()) {
      run.clear();
      return;
    }
    std::string text;
    text.reserve(run.size());
    for (char c : run)
      if (c != '\n' && c != '\r') text += c;
    run.clear();
    if (!text.empty() && skipped == 0) stack.back()->m_text = platform::Utf8ToWideLossy(text);
  }

  // The line the parser is on: that of the tag it just read.
  uint64_t Line() const {
    const int line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
    return line > 0 ? static_cast<uint64_t>(line) : 0;
  }

  void Start(const xmlChar* name) {
    if (!going) return;
    FlushRun();
    std::wstring tag = Wide(name, static_cast<int>(strlen(reinterpret_cast<const char*>(name))));
    if (stack.empty()) {
      if (tag != L"table") return;
      root = std::make_shared<HtmlTagNode>();
      root->m_name = tag;
      root->m_line = Line();
      stack.push_back(root.get());
      return;
    }
    if (skipped || stack.size() >= kMaxTableDepth) {
      ++skipped;
      return;
    }
    auto node = std::make_shared<HtmlTagNode>();
    node->m_name = std::move(tag);
    node->m_line = Line();
    stack.back()->m_children.push_back(node);
    stack.push_back(node.get());
  }

  void End() {
    if (!going || stack.empty()) return;
    FlushRun();
    if (skipped) {
      --skipped;
      return;
    }
    stack.pop_back();
    if (!stack.empty()) return;
    HtmlTagNodePtr table = std::move(root);
    if (!sink(*table)) Stop();
  }

  void Stop() {
    going = false;
    if (ctxt) xmlStopParser(ctxt);
  }

  static void OnStart(void* self, const xmlChar* name, const xmlChar**) { static_cast<Parser*>(self)->Start(name); }
  static void OnEnd(void* self, const xmlChar*) { static_cast<Parser*>(self)->End(); }
  static void OnCharacters(void* self, const xmlChar* text, int length) {
    auto* p = static_cast<Parser*>(self);
    if (p->going && !p->stack.empty()) p->run.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  }
};

HtmlTableReader::HtmlTableReader(TableSink sink) : m_parser(std::make_unique<Parser>()) {
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  m_parser->sink = std::move(sink);
  htmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.startElement = &Parser::OnStart;
  sax.endElement = &Parser::OnEnd;
  sax.characters = &Parser::OnCharacters;
  sax.cdataBlock = &Parser::OnCharacters;
  m_parser->ctxt = htmlCreatePushParserCtxt(&sax, m_parser.get(), nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
  if (m_parser->ctxt)
    // The text arrives as UTF-8 whatever a meta element claims.
    htmlCtxtUseOptions(m_parser->ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                           HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_NOIMPLIED);
  else
    m_parser->going = false;
}

HtmlTableReader::~HtmlTableReader() {
  if (m_parser->ctxt) {
    if (m_parser->ctxt->myDoc) xmlFreeDoc(m_parser->ctxt->myDoc);
    htmlFreeParserCtxt(m_parser->ctxt);
  }
}

bool HtmlTableReader::Going() const { return m_parser->going; }

void HtmlTableReader::FeedLine(const std::wstring& line) {
  if (!m_parser->going) return;
  // A line end is white space to HTML; the cell texts drop it again.
  std::string bytes = platform::WideToUtf8Lossy(line);
  bytes += '\n';
  htmlParseChunk(m_parser->ctxt, bytes.data(), static_cast<int>(bytes.size()), 0);
}

void HtmlTableReader::Finish() {
  if (!m_parser->going) return;
  htmlParseChunk(m_parser->ctxt, nullptr, 0, 1);
  // libxml2 closes what is open at the end; a table it left open still
  // counts as far as it got.
  if (m_parser->going && m_parser->root) {
    m_parser->FlushRun();
    m_parser->stack.clear();
    HtmlTagNodePtr table = std::move(m_parser->root);
    m_parser->sink(*table);
  }
}

}  // namespace hdx
