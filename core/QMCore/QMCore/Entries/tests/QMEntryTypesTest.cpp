/*
 * Pins the raw values that name entry and journal types and checks that lookups refuse everything
 * else. Both enums are tested in both directions, from raw value to type and back.
 */
#include "QMCore/Entries/QMEntryType.h"
#include "QMCore/Entries/QMJournalType.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(QMEntryType, only_the_exact_raw_value_names_the_welcome_entry)
{
    EXPECT_EQ(rawValue(QMEntryType::welcomeEntry), QStringLiteral("welcome-entry"));
    EXPECT_EQ(QMEntryTypeFromRawValue(QStringLiteral("welcome-entry")), QMEntryType::welcomeEntry);
    // Each text is a near miss in wording, case, trailing space or separator, or is empty, so
    // trimming or case folding in the lookup would fail here.
    for (const char* raw : { "welcome", "Welcome-Entry", "welcome-entry ", "welcome_entry", "" })
        EXPECT_FALSE(QMEntryTypeFromRawValue(QString::fromLatin1(raw)).has_value()) << raw;
    EXPECT_TRUE(QSet<QMEntryType>{ QMEntryType::welcomeEntry }.contains(QMEntryType::welcomeEntry));
}

TEST(QMJournalType, raw_values_positions_and_refusals)
{
    ASSERT_EQ(QMJournalTypeAllCases.size(), 2u);
    EXPECT_EQ(QMJournalTypeAllCases[0], QMJournalType::personal);
    EXPECT_EQ(QMJournalTypeAllCases[1], QMJournalType::shared);
    EXPECT_EQ(QMJournalTypeNumberOfTypes, 2);
    const struct {
        int raw;
        std::optional<QMJournalType> type;
    } cases[] = {
        { 0, QMJournalType::personal },
        { 1, QMJournalType::shared },
        { 2, std::nullopt },
        { -1, std::nullopt },
    };
    // Raw value and position coincide, so one table serves both lookups; 2 and -1 lie just outside
    // the range and must give none.
    for (const auto& c : cases) {
        EXPECT_EQ(QMJournalTypeFromRawValue(c.raw), c.type) << c.raw;
        EXPECT_EQ(QMJournalTypeAt(c.raw), c.type) << c.raw;
        if (c.type) {
            EXPECT_EQ(rawValue(*c.type), c.raw);
        }
    }
}
