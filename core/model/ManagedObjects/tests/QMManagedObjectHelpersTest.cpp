// Managed object updates reject nil and write only new values.
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"

#include <gtest/gtest.h>

namespace {

// An object whose setters count the writes they get.
struct HelperRecord {
    QDateTime date;
    QString name;
    int writes = 0;

    QDateTime getDate() const { return date; }
    void setDate(const QDateTime& value) { date = value, ++writes; }
    QString getName() const { return name; }
    void setName(const QString& value) { name = value, ++writes; }
};

TEST(QMManagedObjectHelpers, updatesRejectingNilWriteOnlyNewValues)
{
    const QDateTime monday(QDate(2026, 12, 28), QTime(9, 0), Qt::UTC);
    const QDateTime tuesday(QDate(2026, 12, 29), QTime(9, 0), Qt::UTC);
    const struct {
        const char* name;
        QDateTime stored;
        QDateTime incoming;
        bool written;
    } dateCases[] = {
        { "nil over a value", monday, QDateTime(), false },
        { "nil over nil", QDateTime(), QDateTime(), false },
        { "an equal value", monday, monday, false },
        { "the same instant in another zone", monday, monday.toTimeZone(QTimeZone("Europe/Paris")), false },
        { "a new value", monday, tuesday, true },
        { "a value over nil", QDateTime(), tuesday, true },
    };
    for (const auto& c : dateCases) {
        HelperRecord record { c.stored, {} };
        EXPECT_EQ(QMManagedObjectHelpers::updateIfNotEqualRejectingNil(
                      record, &HelperRecord::getDate, &HelperRecord::setDate, c.incoming),
            c.written)
            << c.name;
        EXPECT_EQ(record.writes, c.written ? 1 : 0) << c.name;
        EXPECT_EQ(record.date, c.written ? c.incoming : c.stored) << c.name;
    }

    const struct {
        const char* name;
        QString stored;
        QString incoming;
        bool written;
    } stringCases[] = {
        { "nil over a value", QStringLiteral("Rome"), QString(), false },
        { "nil over nil", QString(), QString(), false },
        { "an equal value", QStringLiteral("Rome"), QStringLiteral("Rome"), false },
        { "an empty text is a value", QStringLiteral("Rome"), QStringLiteral(""), true },
        { "a value over nil", QString(), QStringLiteral("Paris"), true },
    };
    for (const auto& c : stringCases) {
        HelperRecord record { {}, c.stored };
        EXPECT_EQ(QMManagedObjectHelpers::updateIfNotEqualRejectingNil(
                      record, &HelperRecord::getName, &HelperRecord::setName, c.incoming),
            c.written)
            << c.name;
        EXPECT_EQ(record.writes, c.written ? 1 : 0) << c.name;
    }
}

} // namespace
