// The database interfaces through a small implementing class: defaults of the optional members, the omitted query
// value, the result's weak link to its database, equality and overwrite.
#include "API/Root/system/Database.h"
#include "API/Root/system/DatabaseResult.h"

#include <gtest/gtest.h>

namespace {

// Two small in-memory classes stand behind the abstract database interfaces, so the tests need no
// server. A query on MemoryDatabase records its arguments and returns a new MemoryResult linked
// back to the database that made it. The tests then look at interface defaults, at the lifetime of
// that link and at what equality and Overwrite take into account.
class MemoryResult : public Root::DatabaseResult {
    QEN_OBJECT(MemoryResult)
public:
    // Each call gives the same row of one column, so there is no end of rows to loop towards.
    Root::MapStringVariant FetchRow() override
    {
        Root::MapStringVariant row;
        row.Set("id", Root::Variant(int32_t(1)));
        return row;
    }

protected:
    MemoryResult() = default;
    MemoryResult(const MemoryResult&) = default;
};

// Implements only what every database must; Error and AffectedRows keep the interface's defaults.
class MemoryDatabase : public Root::Database {
    QEN_OBJECT(MemoryDatabase)
public:
    // Just the server name decides. A failed attempt also clears Connected, even after an earlier
    // success.
    bool Connect(const String& server, const String&, const String&, const String&) override
    {
        Connected = server == "127.0.0.1";
        return Connected;
    }
    String EscapeString(const String& text) override { return text; }
    QEN::StrongPtr<Root::DatabaseResult> Query(const String& query, const String& value) override
    {
        lastQuery = query;
        lastValue = value;
        QEN::StrongPtr<MemoryResult> result = QEN::NewPtr<MemoryResult>();
        // The link does not keep the database alive: once the caller drops its last strong
        // pointer, the result's reference is empty.
        result->Database = GetThis();
        return result;
    }
    void Close() override { Connected = false; }

    String lastQuery;
    // Starts as a text no test passes, so an empty value handed to Query can be told from Query
    // not being called.
    String lastValue = "unset";

protected:
    MemoryDatabase() = default;
    MemoryDatabase(const MemoryDatabase&) = default;
};

TEST(Database, OptionalMembersReportNoErrorAndNoRows)
{
    QEN::StrongPtr<Root::Database> database = QEN::NewPtr<MemoryDatabase>();
    EXPECT_EQ(database->Get_Error(), "");
    EXPECT_EQ(database->Get_AffectedRows(), 0);
    EXPECT_FALSE(database->Connected);
    EXPECT_TRUE(database->Connect("127.0.0.1", "user", "secret", "game"));
    EXPECT_TRUE(database->Connected);
}

TEST(Database, QueryWithoutAValuePassesTheEmptyText)
{
    QEN::StrongPtr<MemoryDatabase> database = QEN::NewPtr<MemoryDatabase>();
    // Default arguments belong to the static type of the call. The override declares none, so
    // leaving out the value works just through the interface.
    Root::Database& interface = *database;
    QEN::StrongPtr<Root::DatabaseResult> result = interface.Query("SELECT 1");
    EXPECT_EQ(database->lastQuery, "SELECT 1");
    EXPECT_EQ(database->lastValue, "");
    ASSERT_TRUE(result);
    // The row count is the interface's default, since MemoryResult does not supply one; it stays 0
    // although FetchRow returns a row.
    EXPECT_EQ(result->Get_NumRows(), 0);
    EXPECT_EQ(result->FetchRow().Get_Size(), 1);
}

TEST(Database, AResultOutlivingItsDatabaseHasAnEmptyReference)
{
    QEN::StrongPtr<MemoryDatabase> database = QEN::NewPtr<MemoryDatabase>();
    QEN::StrongPtr<Root::DatabaseResult> result = database->Query("SELECT 1", "x");
    EXPECT_EQ(result->Database.lock().Ptr(), database.Ptr());
    // Drops the one strong pointer to the database while the result lives on.
    database.reset();
    EXPECT_FALSE(result->Database);
    EXPECT_EQ(result->Database.lock(), nullptr);
}

TEST(Database, EqualityComparesConnectedAndOverwriteCopiesIt)
{
    QEN::StrongPtr<MemoryDatabase> a = QEN::NewPtr<MemoryDatabase>();
    QEN::StrongPtr<MemoryDatabase> b = QEN::NewPtr<MemoryDatabase>();
    // Two fresh databases are equal although they are separate objects; connecting one of them is
    // enough to make them differ.
    EXPECT_TRUE(*a == *b);
    a->Connect("127.0.0.1", "", "", "");
    EXPECT_TRUE(*a != *b);
    b->Overwrite(a);
    EXPECT_TRUE(b->Connected);
    EXPECT_TRUE(*a == *b);
}

TEST(DatabaseResult, EqualityComparesTheDatabaseObject)
{
    QEN::StrongPtr<MemoryDatabase> first = QEN::NewPtr<MemoryDatabase>();
    QEN::StrongPtr<MemoryDatabase> second = QEN::NewPtr<MemoryDatabase>();
    QEN::StrongPtr<Root::DatabaseResult> a = first->Query("SELECT 1", "");
    QEN::StrongPtr<Root::DatabaseResult> b = first->Query("SELECT 2", "");
    QEN::StrongPtr<Root::DatabaseResult> c = second->Query("SELECT 1", "");
    // The query texts differ but the database is the same object, so the results are equal. The
    // two databases have equal contents, yet c differs from a until Overwrite copies the link.
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(*a != *c);
    c->Overwrite(a);
    EXPECT_TRUE(*a == *c);
}

} // namespace
