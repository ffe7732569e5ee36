// Only the exact raw value names the welcome entry; journal types' raw values, positions and
// refusals.
#include "core/entities/Entries/Entry/QMEntryType.h"
#include "core/entities/Journals/QMJournalType.h"

#include <gtest/gtest.h>

TEST(QMEntryType, only_the_exact_raw_value_names_the_welcome_entry)
{
    EXPECT_EQ(rawValue(QMEntryType::welcomeEntry), QStringLiteral("welcome-entry"));
    EXPECT_EQ(QMEntryTypeFromRawValue(QStringLiteral("welcome-entry")), QMEntryType::welcomeEntry);
    for (const char* raw : { "welcome", "Welcome-Entry", "welcome-entry ", "welcome_entry", "" })
        EXPECT_FALSE(QMEntryTypeFromRawValue(QString::fromLatin1(raw)).has_value()) << raw;
    // Hashes as its raw value does, the seed passed on.
    EXPECT_EQ(qHash(QMEntryType::welcomeEntry, 7), qHash(QStringLiteral("welcome-entry"), 7));
}

TEST(QMJournalType, raw_values_positions_and_refusals)
{
    ASSERT_EQ(QMJournalTypeAllCases.size(), 2u);
    EXPECT_EQ(QMJournalTypeAllCases[0], QMJournalType::personal);
    EXPECT_EQ(QMJournalTypeAllCases[1], QMJournalType::shared);
    // A stored value reads as shared only when it is exactly 1.
    const struct {
        int raw;
        std::optional<QMJournalType> type;
        QMJournalType stored;
    } cases[] = {
        { 0, QMJournalType::personal, QMJournalType::personal },
        { 1, QMJournalType::shared, QMJournalType::shared },
        { 2, std::nullopt, QMJournalType::personal },
        { -1, std::nullopt, QMJournalType::personal },
        { 257, std::nullopt, QMJournalType::personal },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMJournalTypeFromRawValue(c.raw), c.type) << c.raw;
        EXPECT_EQ(QMJournalTypeAt(c.raw), c.type) << c.raw;
        EXPECT_EQ(QMJournalTypeFromStoredValue(c.raw), c.stored) << c.raw;
        if (c.type) {
            EXPECT_EQ(rawValue(*c.type), c.raw);
            EXPECT_EQ(qHash(*c.type, 7), qHash(c.raw, 7));
        }
    }
}
