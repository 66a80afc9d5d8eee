// The custom CSV import over arbitrary bytes; the first four bytes choose
// the columns of the roles and the options.
#include "SaveLoad/ImportCsvCustom.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  hdx::ImportCsvCustomThread worker({}, nullptr, L"");
  hdx::CsvCustomColumns columns;
  for (int role = 0; role < hdx::kCsvRoleCount; ++role)
    columns[role] = static_cast<int>((data[role / 2] >> ((role % 2) * 4)) & 0xF) - 4;
  worker.SetColumns(columns);
  worker.m_removeQuotes = data[3] & 1;
  worker.m_skipFirstLine = (data[3] >> 1) & 1;
  worker.m_separator = (data[3] & 4) ? L'\t' : L',';
  RunImportFuzz(worker, data + 4, size - 4);
  return 0;
}
