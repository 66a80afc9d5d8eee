// Our thin wrapper over SQLite 3: a connection and the exception every
// failure arrives as, its text "%s[%d]: %s" (the code's name, the code,
// SQLite's message). One thread at a time per connection.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

// The wrapper's own code, for a call without an open connection.
inline constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Exception {
 public:
  CppSQLite3Exception(int code, const char* message);

  int ErrorCode() const { return m_code; }
  // "SQLITE_ERROR[1]: no such table: t".
  const char* ErrorMessage() const { return m_message.c_str(); }

  // "SQLITE_BUSY", "CPPSQLITE_ERROR", ...; "UNKNOWN_ERROR" for other codes.
  static const char* ErrorCodeAsString(int code);

 private:
  int m_code;
  std::string m_message;
};

class CppSQLite3DB {
 public:
  // Busy time-out set on each connection this object opens.
  static constexpr int kDefaultBusyTimeoutMs = 60000;

  CppSQLite3DB() = default;
  // Closes the connection, ignoring a failure.
  ~CppSQLite3DB();
  CppSQLite3DB(const CppSQLite3DB&) = delete;
  CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

  // Opens (creating when missing) the database at `path`, closing any held
  // before. Throws CppSQLite3Exception; nothing stays open then.
  void Open(const std::wstring& path);
  // Throws when SQLite refuses (a statement still alive); stays open then.
  void Close();
  bool IsOpen() const { return m_db != nullptr; }

  // Runs one statement to its end: 0, or throws. Without a connection
  // throws CPPSQLITE_ERROR "Database not open".
  int ExecDML(const std::wstring& sql);
  // The first column of the first row as an integer (0 without rows).
  int64_t ExecScalar(const std::wstring& sql);
  bool TableExists(const std::wstring& table);

  void SetBusyTimeout(int ms);

 private:
  void CheckOpen() const;
  [[noreturn]] void Throw(int code) const;

  sqlite3* m_db = nullptr;
  int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
};
