/*
 * FqxSQLiteServer owns a CppSQLite3DB through m_db and tracks whether it is open in m_open.
 * OpenFile and Close turn SQLite exceptions into false, and each returns true at once when already
 * in the state it would reach.
 */
#include "libfqx/sqlite/fqx_sqlite_server.h"

#include <new>

namespace fqx {

FqxSQLiteServer::~FqxSQLiteServer() = default;  // the connection closes with m_db

bool FqxSQLiteServer::Open() { return false; }

void FqxSQLiteServer::CreateTables() {}

bool FqxSQLiteServer::OpenFile(const std::wstring& path) {
  if (m_open) return true;
  try {
    m_db = std::make_unique<CppSQLite3DB>();
    m_db->Open(path);
    CreateTables();
  } catch (const CppSQLite3Exception&) {
    // A connection that opened but failed in CreateTables is dropped too, so m_db is never kept
    // while m_open is false.
    m_db.reset();
    return false;
  } catch (const std::bad_alloc&) {
    m_db.reset();
    return false;
  }
  m_open = true;
  return true;
}

bool FqxSQLiteServer::Close() {
  if (!m_open) return true;
  try {
    m_db->Close();
  } catch (const CppSQLite3Exception&) {
    // m_db and m_open stay as they were, so Close can be retried.
    return false;
  }
  m_db.reset();
  m_open = false;
  return true;
}

}  // namespace fqx
