// The entry source's text form: parsing, the kinds older journals stored that
// have no name now, equality by text, and the entry's stored source text.

#include "core/entities/EntryContext/QMEntrySource.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

using Type = QMEntrySource::Type;

// Checks an entry source in both directions: from text to type and identifier, and back to the
// text an entry stores. Equality, hash and the entry's setter all rest on that text form, and a
// source of type None has none. An unknown kind still parses, but with type None and a sync log
// warning.
TEST(QMEntrySource, a_stored_text_gives_its_type_identifier_and_text_form)
{
    // The text is cut at the first hyphen, so "visit-5F2C-AA" keeps "5F2C-AA" as its identifier. A
    // hyphen is all that parsing needs: "visit" fails, "visit-" and "-1" pass. The match on the
    // type is case-sensitive, so "Visit-1" has type None and no text form.
    const struct {
        const char* text;
        bool parses;
        Type type;
        const char* identifier;
        std::optional<QString> textForm;
    } cases[] = {
        { "visit-5F2C-AA", true, Type::Visit, "5F2C-AA", QStringLiteral("visit-5F2C-AA") },
        { "visit-", true, Type::Visit, "", QStringLiteral("visit-") },
        { "visit", false, Type::None, "", std::nullopt },
        { "instagram-x", true, Type::Instagram, "x", QStringLiteral("instagram-x") },
        { "Visit-1", true, Type::None, "1", std::nullopt },
        { "-1", true, Type::None, "1", std::nullopt },
        { "none-1", true, Type::None, "1", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QMEntrySource> source = QMEntrySource::fromString(QString::fromLatin1(c.text));
        ASSERT_EQ(source.has_value(), c.parses);
        if (!source)
            continue;
        EXPECT_EQ(source->type(), c.type);
        EXPECT_EQ(source->identifier(), QString::fromLatin1(c.identifier));
        EXPECT_EQ(source->stringValue(), c.textForm);
    }
}

TEST(QMEntrySource, an_unknown_type_is_a_sync_log_warning_only_while_sync_logging_is_on)
{
    for (const bool on : { true, false }) {
        SCOPED_TRACE(on ? "on" : "off");
        // Made anew for each pass, so the message count starts from nothing.
        QMSyncLogCapture capture(on);
        ASSERT_TRUE(QMEntrySource::fromString(QStringLiteral("foursquare-9")));
        EXPECT_EQ(capture.logged(QStringLiteral("Found unexpected entry source type: foursquare")), on);
        ASSERT_TRUE(QMEntrySource::fromString(QStringLiteral("checkin-9")));
        // The one message while logging is on is the foursquare warning from above; "checkin" must
        // not add a second.
        EXPECT_EQ(capture.syncMessages().size(), on ? 1u : 0u) << "a known type logs nothing";
    }
}

TEST(QMEntrySource, sources_are_equal_by_their_text_form)
{
    // Two sources without a text form are equal whatever their identifiers, so "a" and "b" do not
    // tell them apart, and their hash is 0.
    EXPECT_EQ(QMEntrySource(Type::None, QStringLiteral("a")), QMEntrySource(Type::None, QStringLiteral("b")));
    EXPECT_EQ(QMEntrySource(Type::None, QStringLiteral("a")).hash(), 0u);
    EXPECT_NE(QMEntrySource(Type::None, QStringLiteral("a")), QMEntrySource(Type::Visit, QStringLiteral("a")));
    EXPECT_NE(QMEntrySource(Type::Visit, QStringLiteral("a")), QMEntrySource(Type::Calendar, QStringLiteral("a")));
    EXPECT_EQ(
        QMEntrySource(Type::Visit, QStringLiteral("a")).hash(), QMEntrySource(Type::Visit, QStringLiteral("a")).hash());
    // Raw values come from outside the enum, so both edges are tried: 7 is the last one with a
    // type, 8 and -1 give no value.
    EXPECT_EQ(QMEntrySource::typeFromRawValue(7), Type::Instagram);
    EXPECT_EQ(QMEntrySource::typeFromRawValue(8), std::nullopt);
    EXPECT_EQ(QMEntrySource::typeFromRawValue(-1), std::nullopt);
}

TEST(QMEntrySource, an_entry_keeps_its_source_as_text_and_a_source_without_one_clears_it)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setSource(QMEntrySource(Type::Calendar, QStringLiteral("E-1")));
    EXPECT_EQ(entry->sourceString(), QStringLiteral("calendar-E-1"));
    EXPECT_EQ(entry->source(), QMEntrySource(Type::Calendar, QStringLiteral("E-1")));
    // The identifier alone is not stored: without a text form the entry's earlier "calendar-E-1"
    // is wiped and no source is left.
    entry->setSource(QMEntrySource(Type::None, QStringLiteral("E-1")));
    EXPECT_TRUE(entry->sourceString().isEmpty());
    EXPECT_FALSE(entry->source());
    // Writing the text directly keeps a kind that has no type. Passing the parsed source back
    // through setSource would lose it, because a source of type None clears the text.
    entry->setSourceString(QStringLiteral("foursquare-old"));
    ASSERT_TRUE(entry->source());
    EXPECT_EQ(entry->source()->type(), Type::None) << "an old kind is kept as text but has no type";
    EXPECT_EQ(entry->sourceString(), QStringLiteral("foursquare-old"));
}
