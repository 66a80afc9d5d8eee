// Feeds arbitrary bytes to the structured-text reader from memory. The reader
// must stop within its bounds, close only sections it opened, and a clean
// load must have closed them all. Whatever labels and values it collected
// are then written out and read again: they must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "libfqx/cst/fqx_cst_writer.h"
#include "libfqx/text/fqx_convert.h"
#include "support/cst_recorder.h"
#include "support/memory_output_stream.h"

namespace {

using hdxtest::CstEvent;
using hdxtest::CstRecorder;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Events reduced to what the writer keeps: labels and values, in order.
std::vector<std::wstring> Flatten(const std::vector<CstEvent>& events) {
  std::vector<std::wstring> flat;
  for (const CstEvent& e : events) {
    if (e.kind == CstEvent::Kind::kBegin) flat.push_back(L"<" + e.label);
    if (e.kind == CstEvent::Kind::kEnd) flat.push_back(L">");
    if (e.kind == CstEvent::Kind::kValue) {
      flat.push_back(L"=" + std::to_wstring(e.values.size()));
      flat.insert(flat.end(), e.values.begin(), e.values.end());
    }
  }
  return flat;
}

std::string Narrow(const std::wstring& text, int encoding) {
  return fqx::ToStdString(encoding == fqx::CST_ENCODING_ANSI ? fqx::WideToAnsi(text.c_str())
                                                             : fqx::WideToUtf8(text.c_str()));
}

// Whether the encoding gives this text back as it was (stand-ins do not).
bool Survives(const std::wstring& text, int encoding) {
  if (text.empty()) return true;
  const std::string narrow = Narrow(text, encoding);
  fqx::SharedPtr<wchar_t> back =
      encoding == fqx::CST_ENCODING_ANSI ? fqx::AnsiToWide(narrow) : fqx::Utf8ToWide(narrow);
  return back && text == back.get();
}

void RoundTrip(const CstRecorder& first, int encoding) {
  std::vector<CstEvent> kept;
  for (const CstEvent& e : first.events) {
    if (e.kind == CstEvent::Kind::kBegin && !Survives(e.label, encoding)) return;
    for (const std::wstring& v : e.values)
      if (!Survives(v, encoding)) return;
  }
  fqx::FqxPtr<fqx::FqxCstWriter> writer = fqx::FqxAdopt(fqx::CreateFqxCstWriter(FQX_HERE));
  fqx::FqxPtr<hdxtest::MemoryOutputStream> sink = hdxtest::MemorySink();
  writer->SetStream(sink.get());
  writer->WriteHeader(encoding);
  size_t open = 0;
  for (const CstEvent& e : first.events) {
    if (e.kind == CstEvent::Kind::kBegin) {
      // A refused section has no end and nothing inside: leave it out.
      if (e.name == L"Skip") continue;
      writer->BeginSection("S", Narrow(e.label, encoding).c_str());
      kept.push_back(e);
      ++open;
    } else if (e.kind == CstEvent::Kind::kEnd) {
      writer->EndSection();
      kept.push_back(e);
      --open;
    } else {
      std::string values;
      for (const std::wstring& v : e.values)
        values += (values.empty() ? "" : ", ") + fqx::QuoteCstText(Narrow(v, encoding), encoding);
      writer->SetValue("K", values.c_str());
      kept.push_back(e);
    }
  }
  for (; open > 0; --open) {
    writer->EndSection();
    kept.push_back({CstEvent::Kind::kEnd, L"", L"", {}, L""});
  }
  Check(writer->IsGood());

  fqx::FqxPtr<CstRecorder> second = fqx::FqxAdopt(fqx::FqxCreate<CstRecorder>(FQX_HERE));
  Check(hdxtest::LoadCst(second.get(), sink->Bytes()));
  Check(Flatten(second->events) == Flatten(kept));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fqx::FqxPtr<CstRecorder> reader = fqx::FqxAdopt(fqx::FqxCreate<CstRecorder>(FQX_HERE));
  reader->refused = {L"Skip"};
  const bool ok = hdxtest::LoadCst(reader.get(), bytes, 1 + size % 13);

  std::vector<std::wstring> open;
  for (const CstEvent& e : reader->events) {
    Check(e.values.size() <= fqx::kCstMaxValues);
    if (e.kind == CstEvent::Kind::kBegin && e.name != L"Skip") {
      open.push_back(e.name);
      Check(open.size() <= fqx::kCstMaxDepth);
    } else if (e.kind == CstEvent::Kind::kEnd) {
      Check(!open.empty() && open.back() == e.name);
      open.pop_back();
    }
  }
  Check(ok == reader->GetLoadStatus().ok());
  if (ok) Check(open.empty());

  const uint16_t encoding = reader->GetHeader().encoding;
  if (encoding == fqx::CST_ENCODING_ANSI || encoding == fqx::CST_ENCODING_UTF8)
    RoundTrip(*reader, encoding);
  return 0;
}
