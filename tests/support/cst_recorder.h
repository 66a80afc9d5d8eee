// A structured-text reader that records every call it gets, for tests and
// the fuzz harness. Sections whose name is listed in `refused` are skipped.
#pragma once

#include <string>
#include <vector>

#include "libfqx/cst/fqx_cst_reader.h"
#include "support/memory_stream.h"

namespace hdxtest {

struct CstEvent {
  enum class Kind { kBegin, kEnd, kValue };
  Kind kind;
  std::wstring name;  // section name or key
  std::wstring label;
  std::vector<std::wstring> values;
  std::wstring section;  // GetCurrentSection during the call
};

class CstRecorder : public fqx::FqxCstReader {
 public:
  std::vector<std::wstring> refused;
  bool takeHeaders = true;
  std::vector<CstEvent> events;
  int headerChecks = 0;

  bool CheckHeader(const fqx::CstHeader&) override {
    ++headerChecks;
    return takeHeaders;
  }
  bool BeginSection(const std::wstring& name, const std::wstring& label) override {
    events.push_back({CstEvent::Kind::kBegin, name, label, {}, GetCurrentSection()});
    for (const std::wstring& r : refused)
      if (r == name) return false;
    return true;
  }
  void EndSection(const std::wstring& name) override {
    events.push_back({CstEvent::Kind::kEnd, name, {}, {}, GetCurrentSection()});
  }
  void SetValue(const std::wstring& key, const std::vector<std::wstring>& values) override {
    events.push_back({CstEvent::Kind::kValue, key, {}, values, GetCurrentSection()});
  }

  // One line per call: `begin Name <label>`, `set key [v1] [v2]`, `end Name`.
  std::vector<std::wstring> Lines() const {
    std::vector<std::wstring> lines;
    for (const CstEvent& e : events) {
      switch (e.kind) {
        case CstEvent::Kind::kBegin: lines.push_back(L"begin " + e.name + L" <" + e.label + L">"); break;
        case CstEvent::Kind::kEnd: lines.push_back(L"end " + e.name); break;
        case CstEvent::Kind::kValue: {
          std::wstring line = L"set " + e.name;
          for (const std::wstring& v : e.values) line += L" [" + v + L"]";
          lines.push_back(line);
          break;
        }
      }
    }
    return lines;
  }
};

inline fqx::FqxPtr<CstRecorder> NewCstRecorder() {
  return fqx::FqxAdopt(fqx::FqxCreate<CstRecorder>(FQX_HERE));
}

// Loads `bytes` from memory, handed out `chunk` bytes per read.
inline bool LoadCst(CstRecorder* reader, const std::string& bytes, uint32_t chunk = UINT32_MAX) {
  return reader->Load(MemoryStream(bytes, chunk).get());
}

}  // namespace hdxtest
