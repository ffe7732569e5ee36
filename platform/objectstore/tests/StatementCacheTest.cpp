// Prepared statements are reused across leases, stay usable when the same
// text is borrowed twice at once, and come back reset with no bindings.

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/store/StatementCache.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = SQLiteConnection::open(QStringLiteral(":memory:"));
        ASSERT_TRUE(opened.ok());
        connection = std::move(*opened);
    }

    // The value `lease` answers for "SELECT ?1".
    static QVariant echoed(StatementLease& lease)
    {
        QMResult<bool> row = lease->step();
        EXPECT_TRUE(row.ok() && *row);
        return row.ok() && *row ? lease->column(0) : QVariant();
    }

    std::unique_ptr<SQLiteConnection> connection;
};

TEST_F(StatementCacheTest, a_returned_statement_is_reused_reset_and_without_bindings)
{
    StatementCache cache(*connection);
    const QString sql = QStringLiteral("SELECT ?1");
    {
        QMResult<StatementLease> lease = cache.borrow(sql);
        ASSERT_TRUE(lease.ok());
        ASSERT_TRUE((*lease)->bind(1, 7).ok());
        EXPECT_EQ(echoed(*lease).toLongLong(), 7);
        // Given back mid-result: the next lease starts from the top.
    }
    QMResult<StatementLease> again = cache.borrow(sql);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(cache.prepareCount(), 1);
    EXPECT_FALSE(echoed(*again).isValid()); // the old binding is gone
    again = StatementLease();

    // The same text in a string of its own finds the same statement.
    const QString copy(sql.constData(), sql.size());
    ASSERT_NE(copy.constData(), sql.constData());
    QMResult<StatementLease> byCopy = cache.borrow(copy);
    ASSERT_TRUE(byCopy.ok());
    EXPECT_EQ(cache.prepareCount(), 1);
}

TEST_F(StatementCacheTest, the_same_text_borrowed_twice_at_once_gets_two_statements)
{
    StatementCache cache(*connection);
    const QString sql = QStringLiteral("SELECT ?1");
    QMResult<StatementLease> outer = cache.borrow(sql);
    ASSERT_TRUE(outer.ok());
    ASSERT_TRUE((*outer)->bind(1, 1).ok());
    {
        QMResult<StatementLease> inner = cache.borrow(sql);
        ASSERT_TRUE(inner.ok());
        ASSERT_TRUE((*inner)->bind(1, 2).ok());
        EXPECT_EQ(echoed(*inner).toLongLong(), 2);
    }
    EXPECT_EQ(echoed(*outer).toLongLong(), 1);
    EXPECT_EQ(cache.prepareCount(), 2);

    // Moving a lease hands its statement on; the cached one is lent once.
    StatementLease moved = std::move(*outer);
    QMResult<StatementLease> third = cache.borrow(sql);
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(cache.prepareCount(), 3);
}

TEST_F(StatementCacheTest, beyond_its_capacity_and_after_clear_statements_still_run)
{
    StatementCache cache(*connection, 2);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) {
            QMResult<StatementLease> lease = cache.borrow(QStringLiteral("SELECT %1").arg(i));
            ASSERT_TRUE(lease.ok());
            EXPECT_EQ(echoed(*lease).toLongLong(), i);
        }
    }
    // Two texts are kept; the other two are prepared each time.
    EXPECT_EQ(cache.prepareCount(), 2 + 2 * 2);

    QMResult<StatementLease> lent = cache.borrow(QStringLiteral("SELECT 0"));
    ASSERT_TRUE(lent.ok());
    cache.clear();
    EXPECT_EQ(echoed(*lent).toLongLong(), 0); // a lent statement survives clear
    lent = StatementLease();
    QMResult<StatementLease> after = cache.borrow(QStringLiteral("SELECT 1"));
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(echoed(*after).toLongLong(), 1);
}

} // namespace
