/*
 * Checks FqxSQLiteServer, a holder that opens one SQLite file and calls the subclass's
 * CreateTables on each open, along with the error reporting of the CppSQLite3DB wrapper.
 * CheckServer counts CreateTables calls and lets a case swap in a broken statement to force a
 * failure. ExceptionText turns a thrown CppSQLite3Exception into "code message", so texts can be
 * compared exactly.
 */
#include "libfqx/sqlite/fqx_sqlite_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

// A holder with one table, as the program's debug-check database has.
class CheckServer : public fqx::FqxSQLiteServer {
 public:
  // Counts CreateTables calls, so a case can confirm that table creation ran before the open was
  // rejected.
  int created = 0;
  // IF NOT EXISTS lets the same statement run on every open of an existing file without failing.
  const wchar_t* statement = L"CREATE TABLE IF NOT EXISTS hdx_debug_check_table (path TEXT, flag INT);";
  void CreateTables() override {
    ++created;
    Database()->ExecDML(statement);
  }
};

// Returns "no exception" when the call completes, so a missing throw shows up as a text mismatch.
std::string ExceptionText(const std::function<void()>& call) {
  try {
    call();
  } catch (const CppSQLite3Exception& e) {
    return std::to_string(e.ErrorCode()) + " " + e.ErrorMessage();
  }
  return "no exception";
}

TEST(FqxSQLiteServer, OpeningANewPathCreatesTheFileAndItsTable) {
  hdxtest::TempDir dir;
  CheckServer server;
  const std::wstring path = dir.WFile("HDXDebugCheck.db");
  ASSERT_TRUE(server.OpenFile(path));
  EXPECT_TRUE(server.IsOpen());
  EXPECT_EQ(0, access(dir.File("HDXDebugCheck.db").c_str(), F_OK));
  EXPECT_TRUE(server.Database()->TableExists(L"hdx_debug_check_table"));
  // The stored schema is the plain statement.
  EXPECT_EQ(1, server.Database()->ExecScalar(
                   L"SELECT count(*) FROM sqlite_master WHERE sql = "
                   L"'CREATE TABLE hdx_debug_check_table (path TEXT, flag INT)'"));

  // Opening again opens nothing new.
  CppSQLite3DB* db = server.Database();
  // A second OpenFile on an open server returns true but keeps the first database and never
  // creates other.db.
  EXPECT_TRUE(server.OpenFile(dir.WFile("other.db")));
  EXPECT_EQ(db, server.Database());
  EXPECT_NE(0, access(dir.File("other.db").c_str(), F_OK));

  // Close both detaches the database and succeeds again when nothing is open.
  EXPECT_TRUE(server.Close());
  EXPECT_FALSE(server.IsOpen());
  EXPECT_EQ(nullptr, server.Database());
  EXPECT_TRUE(server.Close());
}

TEST(FqxSQLiteServer, ClosingANeverOpenedServerSucceeds) {
  fqx::FqxSQLiteServer server;
  EXPECT_TRUE(server.Close());
  // Open with no path fails even though Close on the same never-opened server succeeds.
  EXPECT_FALSE(server.Open());
}

TEST(FqxSQLiteServer, AFileWithoutItsTableGetsItOnOpen) {
  hdxtest::TempDir dir;
  // An empty file, as a run that stopped before making the table leaves it.
  dir.Write("half.db", "");
  // An empty file is accepted as a new database, and CreateTables fills it.
  CheckServer server;
  ASSERT_TRUE(server.OpenFile(dir.WFile("half.db")));
  EXPECT_TRUE(server.Database()->TableExists(L"hdx_debug_check_table"));
  server.Database()->ExecDML(L"INSERT INTO hdx_debug_check_table VALUES ('/a', 1);");
  ASSERT_TRUE(server.Close());

  // An existing table keeps its rows.
  CheckServer again;
  // The reopen runs CreateTables again; IF NOT EXISTS leaves the table and its row in place.
  ASSERT_TRUE(again.OpenFile(dir.WFile("half.db")));
  EXPECT_EQ(1, again.Database()->ExecScalar(L"SELECT flag FROM hdx_debug_check_table WHERE path = '/a'"));
}

// There are three failure routes: a missing folder, a file that is not a database, and a
// CreateTables that throws. Each must return false with no database held.
TEST(FqxSQLiteServer, FailuresGiveFalseAndLeaveNothingOpen) {
  hdxtest::TempDir dir;
  {
    CheckServer server;
    EXPECT_FALSE(server.OpenFile(dir.WFile("missing/folder/x.db")));
    EXPECT_FALSE(server.IsOpen());
    EXPECT_EQ(nullptr, server.Database());
  }
  {
    dir.Write("garbage.db", std::string(4096, 'g'));
    CheckServer server;
    EXPECT_FALSE(server.OpenFile(dir.WFile("garbage.db")));
    EXPECT_FALSE(server.IsOpen());
    EXPECT_EQ(nullptr, server.Database());
  }
  {
    CheckServer server;
    server.statement = L"CREATE TABLE broken (";
    EXPECT_FALSE(server.OpenFile(dir.WFile("broken.db")));
    // A count of 1 shows that CreateTables ran once and that its exception became a false return.
    EXPECT_EQ(1, server.created);
    EXPECT_EQ(nullptr, server.Database());
    // The same file opens once the statement is right.
    server.statement = L"CREATE TABLE IF NOT EXISTS t (x);";
    // A failed open leaves nothing held, so the same server can open the same file again.
    EXPECT_TRUE(server.OpenFile(dir.WFile("broken.db")));
  }
}

// Messages take the form "NAME[code]: text". Code 1000 is the wrapper's own "not open" error, and
// codes the wrapper does not know map to UNKNOWN_ERROR.
TEST(CppSQLite3DB, ErrorTextsNameTheCode) {
  hdxtest::TempDir dir;
  CppSQLite3DB db;
  EXPECT_EQ("1000 CPPSQLITE_ERROR[1000]: Database not open", ExceptionText([&] { db.ExecDML(L"SELECT 1;"); }));
  db.Open(dir.WFile("t.db"));
  db.ExecDML(L"CREATE TABLE t (x INTEGER PRIMARY KEY, name TEXT NOT NULL);");
  EXPECT_EQ(0, db.ExecDML(L"INSERT INTO t VALUES (1, 'ア');"));
  EXPECT_EQ(1, db.ExecScalar(L"SELECT count(*) FROM t WHERE name = 'ア'"));

  EXPECT_EQ("1 SQLITE_ERROR[1]: near \"FOO\": syntax error", ExceptionText([&] { db.ExecDML(L"FOO;"); }));
  EXPECT_EQ("1 SQLITE_ERROR[1]: no such table: missing",
            ExceptionText([&] { db.ExecDML(L"INSERT INTO missing VALUES (1);"); }));
  EXPECT_EQ("19 SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.x",
            ExceptionText([&] { db.ExecDML(L"INSERT INTO t VALUES (1, 'b');"); }));
  EXPECT_EQ("19 SQLITE_CONSTRAINT[19]: NOT NULL constraint failed: t.name",
            ExceptionText([&] { db.ExecDML(L"INSERT INTO t VALUES (2, NULL);"); }));
  db.Close();
  EXPECT_FALSE(db.IsOpen());

  EXPECT_EQ("UNKNOWN_ERROR", std::string(CppSQLite3Exception::ErrorCodeAsString(4242)));
  // With a null message the text after the colon is empty.
  EXPECT_EQ("SQLITE_BUSY[5]: ", std::string(CppSQLite3Exception(5, nullptr).ErrorMessage()));
}

TEST(CppSQLite3DB, ALockedDatabaseGivesBusyAfterTheTimeOut) {
  hdxtest::TempDir dir;
  CppSQLite3DB holder, waiter;
  holder.Open(dir.WFile("lock.db"));
  holder.ExecDML(L"CREATE TABLE t (x);");
  // The holder's exclusive transaction locks the file. With a 1 ms busy timeout, the waiter's
  // insert gives up quickly with SQLITE_BUSY, and the same insert succeeds once the holder
  // commits.
  holder.ExecDML(L"BEGIN EXCLUSIVE;");
  waiter.Open(dir.WFile("lock.db"));
  waiter.SetBusyTimeout(1);
  EXPECT_EQ("5 SQLITE_BUSY[5]: database is locked", ExceptionText([&] { waiter.ExecDML(L"INSERT INTO t VALUES (1);"); }));
  holder.ExecDML(L"COMMIT;");
  EXPECT_EQ(0, waiter.ExecDML(L"INSERT INTO t VALUES (1);"));
}

TEST(CppSQLite3DB, OpeningWhereNoFileCanBeMadeThrows) {
  hdxtest::TempDir dir;
  CppSQLite3DB db;
  // The folder does not exist, so SQLite cannot create the file; Open throws and leaves the
  // database closed.
  EXPECT_EQ("14 SQLITE_CANTOPEN[14]: unable to open database file",
            ExceptionText([&] { db.Open(dir.WFile("no/such/folder.db")); }));
  EXPECT_FALSE(db.IsOpen());
}

}  // namespace
