// Music records: legacy album years kept only as non-zero numbers, and the global identifier
// following the entry.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMMusic.h"

#include <gtest/gtest.h>

namespace {

// Checks how a music record is built from the dictionary of an old entry file and how its global
// identifier comes from the entry it belongs to. Both tests work on records in a temporary store's
// main context.
TEST(QMMusic, a_legacy_album_year_is_kept_only_as_a_number_other_than_zero)
{
    QMTestStore store;
    const struct {
        const char* name;
        QVariant year;
        std::optional<qint16> kept;
    } cases[] = {
        { "a year", QStringLiteral("1999"), 1999 },
        { "zero", QStringLiteral("0"), std::nullopt },
        { "not a number", QStringLiteral("ninety-nine"), std::nullopt },
        { "missing", QVariant(), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap legacy { { "Album", "Album" }, { "Artist", "Band" }, { "Track", "Song" } };
        // The "missing" row leaves the key out altogether instead of storing an invalid value
        // under it.
        if (c.year.isValid())
            legacy.insert(QStringLiteral("Album Year"), c.year);
        QMMusic* music = QMMusic::musicFromEntryFileMusic(legacy, store.mainContext());
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->track(), QStringLiteral("Song"));
        // Years arrive as text: "1999" becomes 1999, while "0" and words give no value, so 0 never
        // stands for a year.
        EXPECT_EQ(music->albumYear(), c.kept);
    }
    // Without a dictionary no record is made.
    EXPECT_EQ(QMMusic::musicFromEntryFileMusic(std::nullopt, store.mainContext()), nullptr);
}

TEST(QMMusic, the_global_identifier_follows_the_entry)
{
    QMTestStore store;
    QMMusic* music = QMMusic::insertInManagedObjectContext(&store.mainContext());
    // There is no identifier until an entry is set; after that it is the entry's identifier plus
    // "-music".
    EXPECT_FALSE(music->globalIdentifier().has_value());
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("ABC"));
    music->setEntry(entry);
    EXPECT_EQ(music->globalIdentifier(), QStringLiteral("ABC-music"));
}

} // namespace
