/*
 * Wraps one SQLite connection in CppSQLite3DB, whose failures throw CppSQLite3Exception carrying
 * the code's name, number and SQLite's message. Open must succeed before ExecDML, ExecScalar or
 * TableExists, each of which checks it first and converts its wide SQL text to UTF-8. Statement
 * owns each prepared statement, so it is finalised on normal return and when an exception leaves
 * the method.
 */
#include "libfqx/sqlite/fqx_cpp_sqlite3.h"

#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "platform/codepage.h"

namespace {

// A statement finalised on every path.
class Statement {
 public:
  // Out gives sqlite3_prepare_v2 the slot to fill; Finalize may be called early to read its
  // result, after which the destructor does nothing.
  Statement() = default;
  ~Statement() { Finalize(); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt** Out() { return &m_stmt; }
  sqlite3_stmt* Get() const { return m_stmt; }
  int Finalize() {
    // sqlite3_finalize reports the error of the statement's last step, so this result doubles as
    // the run's outcome.
    const int result = m_stmt ? sqlite3_finalize(m_stmt) : SQLITE_OK;
    m_stmt = nullptr;
    return result;
  }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

// A prepared statement that changed schema under it is prepared again, a
// few times at most.
constexpr int kSchemaRetries = 16;

}  // namespace

// The first snprintf on a null buffer only measures; the second formats. Code 5 with "database is
// locked" gives "SQLITE_BUSY[5]: database is locked", and a null message becomes empty text.
CppSQLite3Exception::CppSQLite3Exception(int code, const char* message) : m_code(code) {
  const char* name = ErrorCodeAsString(code);
  const char* text = message ? message : "";
  std::vector<char> buffer(std::snprintf(nullptr, 0, "%s[%d]: %s", name, code, text) + 1);
  std::snprintf(buffer.data(), buffer.size(), "%s[%d]: %s", name, code, text);
  m_message = buffer.data();
}

// Only primary result codes and CPPSQLITE_ERROR have names; extended codes and any other value
// give "UNKNOWN_ERROR".
const char* CppSQLite3Exception::ErrorCodeAsString(int code) {
  switch (code) {
    case SQLITE_OK: return "SQLITE_OK";
    case SQLITE_ERROR: return "SQLITE_ERROR";
    case SQLITE_INTERNAL: return "SQLITE_INTERNAL";
    case SQLITE_PERM: return "SQLITE_PERM";
    case SQLITE_ABORT: return "SQLITE_ABORT";
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_NOMEM: return "SQLITE_NOMEM";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_INTERRUPT: return "SQLITE_INTERRUPT";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND: return "SQLITE_NOTFOUND";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY: return "SQLITE_EMPTY";
    case SQLITE_SCHEMA: return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG: return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH: return "SQLITE_MISMATCH";
    case SQLITE_MISUSE: return "SQLITE_MISUSE";
    case SQLITE_NOLFS: return "SQLITE_NOLFS";
    case SQLITE_AUTH: return "SQLITE_AUTH";
    case SQLITE_FORMAT: return "SQLITE_FORMAT";
    case SQLITE_RANGE: return "SQLITE_RANGE";
    case SQLITE_NOTADB: return "SQLITE_NOTADB";
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
    case CPPSQLITE_ERROR: return "CPPSQLITE_ERROR";
    default: return "UNKNOWN_ERROR";
  }
}

// sqlite3_close_v2 is used and its result ignored, so destruction never throws.
CppSQLite3DB::~CppSQLite3DB() {
  if (m_db) sqlite3_close_v2(m_db);
}

// Any earlier connection is closed first. The file is opened read-write and created if absent. The
// stored busy timeout is applied afterwards, so a SetBusyTimeout made before Open still takes
// effect.
void CppSQLite3DB::Open(const std::wstring& path) {
  if (m_db) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
  sqlite3* db = nullptr;
  const std::string native = platform::EncodeOsName(path);
  const int result = sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    // SQLite hands back a connection even on failure, for its message.
    CppSQLite3Exception error(result, db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
    // The message is already copied into error, so the handle can be released before throwing.
    sqlite3_close_v2(db);
    throw error;
  }
  m_db = db;
  SetBusyTimeout(m_busyTimeoutMs);
}

void CppSQLite3DB::Close() {
  if (!m_db) return;
  // sqlite3_close fails, for example with SQLITE_BUSY, while statements remain unfinalised; m_db
  // then stays set, so Close can be called again.
  if (sqlite3_close(m_db) != SQLITE_OK) Throw(sqlite3_errcode(m_db));
  m_db = nullptr;
}

void CppSQLite3DB::SetBusyTimeout(int ms) {
  // Stored even with no connection, for the next Open.
  m_busyTimeoutMs = ms;
  if (m_db) sqlite3_busy_timeout(m_db, ms);
}

void CppSQLite3DB::CheckOpen() const {
  if (!m_db) throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
}

// Reads the message from m_db, so it is called only while a connection is open.
void CppSQLite3DB::Throw(int code) const { throw CppSQLite3Exception(code, sqlite3_errmsg(m_db)); }

// Prepares only the first statement of sql, since the tail is not asked for. Text that prepares to
// no statement, such as an empty string, counts as SQLITE_DONE. A step error throws. The return
// value is finalize's code, normally SQLITE_OK. On SQLITE_SCHEMA the statement is prepared and run
// again, at most kSchemaRetries attempts in all, after which SQLITE_SCHEMA is returned.
int CppSQLite3DB::ExecDML(const std::wstring& sql) {
  CheckOpen();
  const std::string text = platform::WideToUtf8Lossy(sql);
  for (int attempt = 0;; ++attempt) {
    Statement statement;
    int result = sqlite3_prepare_v2(m_db, text.c_str(), -1, statement.Out(), nullptr);
    if (result != SQLITE_OK) Throw(result);
    result = statement.Get() ? sqlite3_step(statement.Get()) : SQLITE_DONE;
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
      // The message belongs to the failed step; read it before finalising.
      CppSQLite3Exception error(result, sqlite3_errmsg(m_db));
      throw error;
    }
    result = statement.Finalize();
    if (result != SQLITE_SCHEMA || attempt + 1 >= kSchemaRetries) return result;
  }
}

// Returns the first column of the first row as a 64-bit integer, or 0 when there is no statement
// or no row; later rows are never stepped.
int64_t CppSQLite3DB::ExecScalar(const std::wstring& sql) {
  CheckOpen();
  const std::string text = platform::WideToUtf8Lossy(sql);
  Statement statement;
  int result = sqlite3_prepare_v2(m_db, text.c_str(), -1, statement.Out(), nullptr);
  if (result != SQLITE_OK) Throw(result);
  if (!statement.Get()) return 0;
  result = sqlite3_step(statement.Get());
  if (result == SQLITE_ROW) return sqlite3_column_int64(statement.Get(), 0);
  if (result != SQLITE_DONE) Throw(result);
  return 0;
}

// Doubling each single quote keeps the name one literal: O'Brien becomes name='O''Brien'.
bool CppSQLite3DB::TableExists(const std::wstring& table) {
  std::wstring quoted;
  for (wchar_t c : table) {
    if (c == L'\'') quoted += L'\'';
    quoted += c;
  }
  return ExecScalar(L"SELECT count(*) FROM sqlite_master WHERE type='table' AND name='" + quoted + L"'") > 0;
}
