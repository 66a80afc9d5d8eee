// The base of the program's SQLite database holders: one database file,
// created with its tables when missing. A subclass names its file (Open)
// and its tables (CreateTables). One thread at a time.
#pragma once

#include <memory>
#include <string>

#include "libfqx/sqlite/fqx_cpp_sqlite3.h"

namespace fqx {

class FqxSQLiteServer {
 public:
  FqxSQLiteServer() = default;
  // Closes a connection still open.
  virtual ~FqxSQLiteServer();
  FqxSQLiteServer(const FqxSQLiteServer&) = delete;
  FqxSQLiteServer& operator=(const FqxSQLiteServer&) = delete;

  // False here; a subclass opens its own file through OpenFile.
  virtual bool Open();
  // True at once when not open; otherwise closes the connection, false (and
  // still open) when SQLite refuses.
  virtual bool Close();
  // Makes the subclass's tables. It runs on every open, also of a file that
  // exists, so a file whose tables were never made gets them: write each as
  // CREATE TABLE IF NOT EXISTS (SQLite stores the same schema text).
  virtual void CreateTables();

  // True when open already. Otherwise opens `path`, creating the file when
  // missing, and calls CreateTables. Any failure gives false and leaves
  // nothing open.
  bool OpenFile(const std::wstring& path);

  bool IsOpen() const { return m_open; }
  // The connection, also inside CreateTables; null when there is none.
  CppSQLite3DB* Database() const { return m_db.get(); }

 private:
  std::unique_ptr<CppSQLite3DB> m_db;
  bool m_open = false;
};

}  // namespace fqx
