// Shared pieces of the archiver tests: a manager with the real libraries,
// and listing through the record's entry points as the archive browser does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "libfqx/arc/fqx_arc_mgr.h"

namespace arctest {

struct MgrDeleter {
  void operator()(fqx::FqxArcMgr* mgr) const { mgr->Release(); }
};
using MgrPtr = std::unique_ptr<fqx::FqxArcMgr, MgrDeleter>;

inline MgrPtr DefaultMgr() {
  MgrPtr mgr(fqx::CreateFqxArcMgr(FQX_HERE));
  mgr->RegisterDefaultArchivers();
  return mgr;
}

struct Listed {
  fqx::INDIVIDUALINFO info;
  int attributes;
};

struct Listing {
  bool opened = false;
  std::vector<Listed> members;
  int end = 0;  // the find result that ended the list
};

// Opens, walks FindFirst/FindNext with GetAttribute, closes.
inline Listing ListArchive(fqx::FqxArcMgr& mgr, const std::wstring& path) {
  Listing out;
  const int index = mgr.FindArchiver(path);
  if (index < 0 || !mgr.OpenArchive(index, path)) return out;
  out.opened = true;
  fqx::FqxArcMgr::Archiver& record = *mgr.GetArchiver(index);
  const fqx::FqxArcEntryPoints& e = record.Entries();
  fqx::INDIVIDUALINFO info;
  int r = e.findFirst(record.m_archiveHandle, L"*", &info);
  while (r == 0) {
    out.members.push_back({info, e.getAttribute(record.m_archiveHandle)});
    r = e.findNext(record.m_archiveHandle, &info);
  }
  out.end = r;
  e.closeArchive(record.m_archiveHandle);
  record.m_archiveHandle = 0;
  return out;
}

constexpr uint16_t DosDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace arctest
