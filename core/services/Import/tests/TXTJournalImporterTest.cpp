// The plain-text importer: the header and date forms it reads (a table of
// files and the entries they give), the records it refuses, and the
// two-step import of the journal importer base (parse into a child
// context, then save), with a cancel between the two saves.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Import/Quillmark1xImporter.h"
#include "core/services/Import/TXTJournalImporter.h"
#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"

#include "platform/objectstore/store/SaveNotification.h"

#include <QTimeZone>

#include <atomic>

namespace txt_import_test {

// Gives a date in this computer's own zone, as no zone is passed to QDateTime. Seconds are zero,
// so an expected date equals one read from a form that ends at the minute.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// What one record must give. The text is the entry's whole body, so a topic is part of it: a topic
// of Trip and a body are expected as "Trip", an empty line, then the body.
struct ExpectedEntry {
    QDateTime date;
    QString text;
    bool starred = false;
};

// Writes the bytes as they are, with no text mode, so line ends and encodings reach the importer
// unchanged. The file is closed when the function returns, which puts the bytes on disk before the
// caller parses the path. A file of the same name is overwritten.
QString writeFile(const importtest::ImportStore& store, const QString& name, const QByteArray& bytes)
{
    const QString path = store.path(name);
    QFile file(path);
    // An expectation rather than an assertion, since googletest's ASSERT macros return without a
    // value and this function returns one.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Runs the parse step alone. The importer is returned even when the parse fails, with the outcome
// in the status, so that a caller can still count the entries made before the failure.
std::shared_ptr<TXTJournalImporter> parsedImporter(const QString& path, QMStatus& status)
{
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(path));
    status = importer->parseFiles();
    return importer;
}

// Reads the one part of an import error that tells its cause. Where it is streamed after an
// ASSERT, googletest evaluates it only if the assertion fails, so the error is asked for only when
// there is one.
QString suggestionOf(const QMError& error)
{
    return error.userInfo().value(QStringLiteral("NSLocalizedRecoverySuggestion")).toString();
}

// The export's own date forms on this computer.
QString longDate(const QDateTime& date, QMLocalizedDateFormatter::Style time)
{
    // The date style is fixed and the time style is the caller's. With the style none the text
    // holds a day and no time.
    QMLocalizedDateFormatter formatter;
    formatter.setDateStyle(QMLocalizedDateFormatter::Style::longStyle);
    formatter.setTimeStyle(time);
    return formatter.stringFromDate(date);
}

// Spells UTF-16 text as bytes, low byte first, whatever the byte order of the computer: U+00E9
// becomes E9 00. It stops at the terminating zero unit and adds no byte order mark, so the caller
// puts FF FE in front.
QByteArray utf16LE(const char16_t* text)
{
    QByteArray bytes;
    for (; *text; ++text) {
        bytes.append(char(*text & 0xFF));
        bytes.append(char(*text >> 8));
    }
    return bytes;
}

// One file and the entries it must give. The name becomes part of a googletest name, so it has to
// be unique in the table and made of letters, digits and underscores.
struct ParseCase {
    const char* name;
    // Raw bytes, not a QString, so that a row can hold text that is not valid UTF-8, such as the
    // lone byte E9 of the Windows-1252 row.
    QByteArray file;
    // In file order. An empty list means that the file is accepted and gives nothing, which
    // differs from being refused.
    std::vector<ExpectedEntry> entries;
};

// The table behind both the whole-file and the in-pieces tests, so a row added here runs once
// whole and once for each piece size.
std::vector<ParseCase> parseCases()
{
    // Most rows spell this date differently and expect the same value: "04-05-2023" fits month
    // first and so is 5 April, while "25-04-2023" has no month 25 and falls to day first.
    const QDateTime apr5 = local(2023, 4, 5, 14, 30);
    const QDateTime apr6 = local(2023, 4, 6, 8, 0);
    // Some rows work as pairs. A plain "Date:" line stays in the text when the file's separators
    // are tabbed, but splits records when they are not. An empty line ends the header, while a
    // line of spaces does not, so the Starred line after it still counts. A file of spaces gives
    // no entries without an error, while one of line ends alone is refused in the other table.
    return {
        { "date_blank_line_text", "Date: 2023-04-05 14:30\n\nHello", { { apr5, "Hello" } } },
        { "numeric_date_fitting_both_orders_is_month_first", "Date: 04-05-2023 14:30\n\nHi", { { apr5, "Hi" } } },
        { "day_first_when_no_month_fits", "Date: 25-04-2023 09:15\n\nHi", { { local(2023, 4, 25, 9, 15), "Hi" } } },
        { "trailing_blanks_after_the_date", "Date: 2023-04-05 14:30   \n\nHi", { { apr5, "Hi" } } },
        { "topic_heads_the_text", "Date: 2023-04-05 14:30\nTopic: Trip\n\nFirst morning at the coast",
            { { apr5, "Trip\n\nFirst morning at the coast" } } },
        { "empty_topic_leaves_the_text", "Date: 2023-04-05 14:30\nTopic:\n\nBody", { { apr5, "Body" } } },
        { "bare_starred_line", "Date: 2023-04-05 14:30\nStarred\n\nX", { { apr5, "X", true } } },
        { "starred_no_still_stars", "Date: 2023-04-05 14:30\nStarred: No\n\nX", { { apr5, "X", true } } },
        { "other_keys_ignored", "Date: 2023-04-05 14:30\nTags: a, b\nLocation: Home\nWeather: 20 C\n\nBody",
            { { apr5, "Body" } } },
        { "line_of_spaces_does_not_end_the_header", "Date: 2023-04-05 14:30\n   \nStarred\n\nX",
            { { apr5, "X", true } } },
        { "later_key_replaces_earlier", "Date: 2001-01-01 00:00\nDate: 2023-04-05 14:30\n\nX", { { apr5, "X" } } },
        { "tabbed_separators_keep_plain_ones_in_text",
            "\tDate:\t2023-04-05 14:30\n\nOne\n\nDate: is a word here\n\n\tDate:\t2023-04-06 08:00\n\nTwo",
            { { apr5, "One\n\nDate: is a word here" }, { apr6, "Two" } } },
        { "plain_separators_split_without_tabs", "Date: 2023-04-05 14:30\n\nOne\n\nDate: 2023-04-06 08:00\n\nTwo",
            { { apr5, "One" }, { apr6, "Two" } } },
        { "crlf_header_lines_and_records",
            "Date: 2023-04-05 14:30\r\nTopic: Trip\r\nStarred\r\n\r\nLine one\r\nLine two\r\n\r\n"
            "Date: 2023-04-06 08:00\r\n\r\nSecond",
            { { apr5, "Trip\n\nLine one\nLine two", true }, { apr6, "Second" } } },
        { "empty_text", "Date: 2023-04-05 14:30\n\n", { { apr5, "" } } },
        { "repeated_record_imported_twice", "Date: 2023-04-05 14:30\n\nSame\n\nDate: 2023-04-05 14:30\n\nSame",
            { { apr5, "Same" }, { apr5, "Same" } } },
        { "utf8_text", "Date: 2023-04-05 14:30\n\nCaf\xC3\xA9 \xF0\x9F\x98\x80",
            { { apr5, QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80") } } },
        { "windows_1252_text", "Date: 2023-04-05 14:30\n\nCaf\xE9", { { apr5, QString::fromUtf8("Caf\xC3\xA9") } } },
        { "utf16_marked_with_crlf", "\xFF\xFE" + utf16LE(u"Date: 2023-04-05 14:30\r\n\r\nCaf\u00E9\r\nend"),
            { { apr5, QString::fromUtf8("Caf\xC3\xA9\nend") } } },
        { "empty_file", "", {} },
        { "spaces_only", "    ", {} },
    };
}

class TXTParse : public ::testing::TestWithParam<ParseCase> { };

// Parses the whole file with the default piece size and checks each entry against its row, in file
// order.
TEST_P(TXTParse, gives_the_entries_of_the_file)
{
    importtest::ImportStore store(QStringLiteral("txt-parse"));
    const ParseCase& c = GetParam();
    QMStatus status;
    auto importer = parsedImporter(writeFile(store, QStringLiteral("journal.txt"), c.file), status);
    ASSERT_TRUE(status.ok()) << suggestionOf(status.error()).toStdString();
    // An assertion, because the loop below indexes the importer by the expected count and must not
    // run past the entries it has.
    ASSERT_EQ(importer->numberOfEntries(), qsizetype(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
        QMEntry* entry = importer->entryAtIndex(qsizetype(i));
        EXPECT_EQ(entry->creationDate(), c.entries[i].date) << "entry " << i;
        EXPECT_EQ(entry->markdownText(), c.entries[i].text) << "entry " << i;
        EXPECT_EQ(entry->starredValue(), c.entries[i].starred) << "entry " << i;
        // The parsed entries live in the importer's own context, and the importer is kept alive
        // through the loop that reads them.
        EXPECT_EQ(entry->managedObjectContext(), importer->importingContext());
    }
    // Parsed, not imported.
    EXPECT_TRUE(store.entriesOf(QMJournal::defaultJournalName()).isEmpty());
}

// Names each test after its row instead of its index, so that a failure tells which file broke and
// adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(
    Files, TXTParse, ::testing::ValuesIn(parseCases()), [](const auto& info) { return std::string(info.param.name); });

// The same files read in pieces that cut them at every place: in a line
// end, in a character, in a separator.
class TXTParseInPieces : public ::testing::TestWithParam<std::tuple<ParseCase, int>> { };

// Holds the result to the same table as the whole-file test, so the size of a piece may not change
// an entry's date, text or star.
TEST_P(TXTParseInPieces, gives_the_same_entries_wherever_the_pieces_end)
{
    importtest::ImportStore store(QStringLiteral("txt-pieces"));
    const auto& [c, pieceBytes] = GetParam();
    auto importer = std::make_shared<TXTJournalImporter>();
    // Set before parseFiles, which does the reading.
    importer->setReadPieceBytes(pieceBytes);
    importer->setFileURL(QUrl::fromLocalFile(writeFile(store, QStringLiteral("journal.txt"), c.file)));
    const QMStatus status = importer->parseFiles();
    ASSERT_TRUE(status.ok()) << suggestionOf(status.error()).toStdString();
    ASSERT_EQ(importer->numberOfEntries(), qsizetype(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
        QMEntry* entry = importer->entryAtIndex(qsizetype(i));
        EXPECT_EQ(entry->creationDate(), c.entries[i].date) << "entry " << i;
        EXPECT_EQ(entry->markdownText(), c.entries[i].text) << "entry " << i;
        EXPECT_EQ(entry->starredValue(), c.entries[i].starred) << "entry " << i;
    }
}

// A size of 1 ends a piece after every byte, and the others move the cuts. In the UTF-8 row the
// header and its empty line take 24 bytes, so the two bytes of the accented letter are at offsets
// 27 and 28. Pieces of 7 counted from the file's start end after byte 28, between those two.
INSTANTIATE_TEST_SUITE_P(Files, TXTParseInPieces,
    ::testing::Combine(::testing::ValuesIn(parseCases()), ::testing::Values(1, 2, 3, 7)), [](const auto& info) {
        // The size is added because each row runs once per size and googletest needs distinct
        // names, as in empty_file_1 and empty_file_7.
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
    });

// The date texts come from the formatter at run time, so the test follows the language and region
// of the computer it runs on instead of fixed strings.
TEST(TXTDates, the_exports_long_forms_of_this_computer_are_read)
{
    importtest::ImportStore store(QStringLiteral("txt-long-dates"));
    const QDateTime date = local(2022, 11, 3, 7, 45);
    const QString shortTime = longDate(date, QMLocalizedDateFormatter::Style::shortStyle);
    const QString longTime = longDate(date, QMLocalizedDateFormatter::Style::longStyle);
    const QString noTime = longDate(date, QMLocalizedDateFormatter::Style::none);
    // Without this, a formatter that gives nothing would show up as a header with no date, and the
    // failure would point at the importer.
    ASSERT_FALSE(shortTime.isEmpty());
    // All three texts are passed to a single arg call, which replaces the markers in one pass, so
    // nothing inside a date text can be taken for a marker.
    const QString file = QStringLiteral("\tDate:\t%1\n\nShort\n\n\tDate:\t%2\n\nLong\n\n\tDate:\t%3\n\nDay")
                             .arg(shortTime, longTime, noTime);
    QMStatus status;
    auto importer = parsedImporter(writeFile(store, QStringLiteral("export.txt"), file.toUtf8()), status);
    ASSERT_TRUE(status.ok()) << suggestionOf(status.error()).toStdString();
    ASSERT_EQ(importer->numberOfEntries(), 3);
    EXPECT_EQ(importer->entryAtIndex(0)->creationDate(), date);
    EXPECT_EQ(importer->entryAtIndex(0)->markdownText(), QStringLiteral("Short"));
    EXPECT_EQ(importer->entryAtIndex(1)->creationDate(), date);
    // A date without a time is read as the start of that day in local time.
    EXPECT_EQ(importer->entryAtIndex(2)->creationDate(), QDateTime(date.date(), QTime(0, 0)));
}

// Parses each date inside an insertion batch that carries a zone, then checks both the instant and
// the zone of the entry.
TEST(TXTDates, numeric_dates_are_read_in_the_zone_the_new_entries_take)
{
    importtest::ImportStore store(QStringLiteral("txt-batch-zone"));
    const QDate day(2023, 4, 5);
    // A zone away from this computer's on that day, so that a date read in
    // local time would show.
    QTimeZone away(QByteArray("Asia/Kolkata"));
    // Compares the two offsets at noon of the tested day. On a computer at +5:30 both are 19800
    // seconds and the test could not tell the zones apart, so it takes Honolulu, which is far from
    // that offset.
    if (away.offsetFromUtc(QDateTime(day, QTime(12, 0), away)) == QDateTime(day, QTime(12, 0)).offsetFromUtc())
        away = QTimeZone(QByteArray("Pacific/Honolulu"));
    const QTimeZone berlin(QByteArray("Europe/Berlin"));
    // A zone missing from the system's zone data is invalid, and the expected dates built on it
    // would mean nothing.
    ASSERT_TRUE(away.isValid() && berlin.isValid());
    // Builds the expected instants in UTC, which has no repeated hour, so they are unambiguous
    // even on the night of the change. The year is fixed, and the parameter called date is the day
    // of the month.
    const auto utc = [](int month, int date, int hour, int minute) {
        return QDateTime(QDate(2015, month, date), QTime(hour, minute), QTimeZone::utc());
    };
    // The Berlin rows can be worked out by hand. Summer time is UTC+2, so 01:30 on 25 October is
    // 23:30 UTC the day before, and 02:59 at its first passing is 00:59 UTC. By 03:00 the clocks
    // are at UTC+1, which gives 02:00 UTC. The hour from 01:00 UTC is the second passing, which no
    // written time reaches.
    const struct {
        const char* text;
        QTimeZone zone;
        QDateTime expected;
    } cases[] = {
        { "2023-04-05 14:30", away, QDateTime(day, QTime(14, 30), away) },
        { "05-04-2023 09:15", away, QDateTime(QDate(2023, 5, 4), QTime(9, 15), away) },
        { "04-13-2023 23:59", away, QDateTime(QDate(2023, 4, 13), QTime(23, 59), away) },
        // Around the night the clocks go back: the hour passed twice is read
        // as its first passing, in summer time.
        { "2015-10-25 01:30", berlin, utc(10, 24, 23, 30) },
        { "2015-10-25 02:00", berlin, utc(10, 25, 0, 0) },
        { "2015-10-25 02:59", berlin, utc(10, 25, 0, 59) },
        { "2015-10-25 03:00", berlin, utc(10, 25, 2, 0) },
        { "2015-07-14 12:00", berlin, utc(7, 14, 10, 0) },
        { "2015-01-14 12:00", berlin, utc(1, 14, 11, 0) },
    };
    for (const auto& c : cases) {
        // Names the row in failures, since all rows share the checks below.
        SCOPED_TRACE(std::string(c.text) + " in " + c.zone.id().toStdString());
        const QString path
            = writeFile(store, QStringLiteral("zone.txt"), QByteArray("\tDate:\t") + c.text + "\n\nText");
        QMStatus status;
        std::shared_ptr<TXTJournalImporter> importer;
        {
            // The batch covers the parse, where the entries are made, and its block closes before
            // the checks. What they see is therefore held by the entry and does not depend on a
            // batch still being open.
            const QMEntry::InsertionBatch batch(c.zone);
            importer = parsedImporter(path, status);
        }
        ASSERT_TRUE(status.ok()) << suggestionOf(status.error()).toStdString();
        ASSERT_EQ(importer->numberOfEntries(), 1);
        QMEntry* entry = importer->entryAtIndex(0);
        // QDateTime compares instants, so an expected date in UTC can equal one in Berlin time.
        // For the same reason this check says nothing about the zone, which needs its own below.
        EXPECT_EQ(entry->creationDate(), c.expected)
            << "read " << entry->creationDate().toUTC().toString(Qt::ISODate).toStdString() << " for "
            << c.expected.toUTC().toString(Qt::ISODate).toStdString();
        EXPECT_EQ(entry->timeZone(), c.zone);
        // Its day is the one written in the file.
        EXPECT_EQ(entry->gregorianDayValue(), c.expected.toTimeZone(c.zone).date().day());
    }
}

// Checks readDateFromString directly, with no file set, against fixed answers and against QLocale
// as a reference.
TEST(TXTDates, numeric_dates_read_as_the_locale_reader_reads_them)
{
    importtest::ImportStore store(QStringLiteral("txt-numeric-dates"));
    const TXTJournalImporter importer;
    // What QLocale reads in the first numeric form that fits, as the
    // importer has always read these dates.
    const auto localeReading = [](const QString& text) -> std::optional<QDateTime> {
        // A fixed locale, so the reference does not change with the settings of the computer.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The order decides dates that fit two forms: "12-11-2023" matches month first and returns
        // 11 December before day first is tried.
        for (const char* format : { "yyyy-MM-dd HH:mm", "MM-dd-yyyy HH:mm", "dd-MM-yyyy HH:mm" }) {
            const QDateTime read = english.toDateTime(text, QString::fromLatin1(format));
            if (read.isValid())
                return read;
        }
        return std::nullopt;
    };
    // An empty expectation means that the text must be turned down. 29 February is read in 2024
    // but not in 2023, and "31-31-2023" fits neither order as there is no month 31. Year 0099 must
    // stay the year 99.
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "2023-04-05 14:30", local(2023, 4, 5, 14, 30) },
        { "2024-02-29 23:59", local(2024, 2, 29, 23, 59) },
        { "0099-01-01 00:00", local(99, 1, 1, 0, 0) },
        { "04-05-2023 14:30", local(2023, 4, 5, 14, 30) },
        { "12-11-2023 01:02", local(2023, 12, 11, 1, 2) },
        { "25-04-2023 09:15", local(2023, 4, 25, 9, 15) },
        { "31-12-1999 23:59", local(1999, 12, 31, 23, 59) },
        { "2023-02-29 10:00", std::nullopt },
        { "2023-13-01 10:00", std::nullopt },
        { "2023-04-05 24:00", std::nullopt },
        { "2023-04-05 14:60", std::nullopt },
        { "31-31-2023 10:00", std::nullopt },
        { "2023-04-05T14:30", std::nullopt },
        { "2023-04-05 14-30", std::nullopt },
        { "2023-0a-05 14:30", std::nullopt },
        // Other digits, or shorter fields than the forms have: whatever QLocale
        // makes of them.
        { "\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA3-04-05 14:30",
            localeReading(QString::fromUtf8("\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA3-04-05 14:30")) },
        { "2023-4-5 14:30", localeReading(QStringLiteral("2023-4-5 14:30")) },
        { "4-5-2023 9:05", localeReading(QStringLiteral("4-5-2023 9:05")) },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<QDateTime> read = importer.readDateFromString(text);
        EXPECT_EQ(read, c.expected);
        // Runs only where the reference reads the text. Where it reads nothing, the expectation
        // above alone decides.
        if (const std::optional<QDateTime> reference = localeReading(text)) {
            EXPECT_EQ(read, reference);
        }
    }
}

// A file that must stop the parse, with the exact suggestion shown for it. The whole text is
// compared, including the date text quoted inside it.
struct RefusedCase {
    const char* name;
    QByteArray file;
    QString suggestion;
    // Records that were read before the bad one. They stay counted after the failure, so it is 1
    // where the second record is at fault.
    qsizetype entriesBefore;
};

// The reasons fall into three groups: no header found, a header without a date, and a date text
// that cannot be read. The long rows are 3 MB of one letter, a date line with 2 MB of digits, and
// a second header with 2000 digits. They show that a header line past the length allowed is
// refused as no header, even if it starts with a readable date.
std::vector<RefusedCase> refusedCases()
{
    return {
        { "blank_lines_only", "\n\n\n", "The file did not contain the proper metadata header for an entry.", 0 },
        // One long line is no header, whatever it starts with.
        { "one_long_line", QByteArray(3 << 20, 'x'),
            "The file did not contain the proper metadata header for an entry.", 0 },
        { "date_line_past_any_header_length", "Date: 2023-04-05 14:30 " + QByteArray(2 << 20, '5') + "\n\nBody",
            "The file did not contain the proper metadata header for an entry.", 0 },
        { "second_header_too_long", "Date: 2023-04-05 14:30\n\nOne\n\nDate: " + QByteArray(2000, '1') + "\n\nTwo",
            "The file did not contain the proper metadata header for an entry.", 1 },
        { "no_date_key", "Topic: Trip\n\nBody", "The file did not contain a date for the entry.", 0 },
        { "date_key_without_value", "Date:\n\nBody", "The file did not contain a date for the entry.", 0 },
        { "unknown_date_text", "Date: someday\n\nBody",
            "Could not parse date string: someday. Ensure that the exported file uses the same date format as this "
            "computer.",
            0 },
        { "second_record_bad", "Date: 2023-04-05 14:30\n\nOne\n\nDate: 31-31-2023 10:00\n\nTwo",
            "Could not parse date string: 31-31-2023 10:00. Ensure that the exported file uses the same date format "
            "as this computer.",
            1 },
    };
}

class TXTRefused : public ::testing::TestWithParam<RefusedCase> { };

// Failure leaves the importer idle and the store untouched, even where earlier records were
// already parsed.
TEST_P(TXTRefused, stops_with_the_reason_and_imports_nothing)
{
    importtest::ImportStore store(QStringLiteral("txt-refused"));
    const RefusedCase& c = GetParam();
    QMStatus status;
    auto importer = parsedImporter(writeFile(store, QStringLiteral("bad.txt"), c.file), status);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain(), QMErrorDomain);
    EXPECT_EQ(status.error().code(), 0);
    // Domain, code and description are the same for every row, so the suggestion checked next is
    // what tells the causes apart.
    EXPECT_EQ(status.error().localizedDescription(), QStringLiteral("Unable to import file"));
    EXPECT_EQ(suggestionOf(status.error()), c.suggestion);
    EXPECT_EQ(importer->numberOfEntries(), c.entriesBefore);
    EXPECT_FALSE(importer->isImportInProgress());
    EXPECT_TRUE(store.entriesOf(QMJournal::defaultJournalName()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, TXTRefused, ::testing::ValuesIn(refusedCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TXTBounds, a_text_longer_than_an_entry_holds_is_cut_and_a_file_past_the_ceiling_is_refused_unread)
{
    importtest::ImportStore store(QStringLiteral("txt-bounds"));
    // Counted in QString units. The test text is plain ASCII, where one byte gives one unit, so
    // the limit can be used as a byte count too.
    const qsizetype limit = QMEditorEditingDelegate::maximumTextLength;
    QMStatus status;
    // The first text is 5000 letters too long. The excess has to be passed over without losing the
    // record after it, so two entries are expected.
    auto importer = parsedImporter(
        writeFile(store, QStringLiteral("long.txt"),
            "Date: 2023-04-05 14:30\n\n" + QByteArray(limit + 5000, 'y') + "\n\nDate: 2023-04-06 08:00\n\nNext"),
        status);
    ASSERT_TRUE(status.ok()) << suggestionOf(status.error()).toStdString();
    ASSERT_EQ(importer->numberOfEntries(), 2);
    EXPECT_EQ(importer->entryAtIndex(0)->markdownText(), QString(limit, u'y'));
    EXPECT_EQ(importer->entryAtIndex(1)->markdownText(), QStringLiteral("Next"));

    // A sparse file: past the ceiling, yet no room taken on disk.
    const QString huge = store.path(QStringLiteral("huge.txt"));
    // Starts with a good record, so a refusal can come only from the size, and the entry count of
    // zero at the end shows that this record was not parsed first.
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Date: 2023-04-05 14:30\n\nBody");
    // One byte past the ceiling is the smallest size that must be refused. Growing the file this
    // way adds zeros after the text without writing them.
    ASSERT_TRUE(file.resize(TXTJournalImporter::maximumFileBytes + 1));
    file.close();
    auto refused = std::make_shared<TXTJournalImporter>();
    refused->setFileURL(QUrl::fromLocalFile(huge));
    const QMStatus parsed = refused->parseFiles();
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(suggestionOf(parsed.error()),
        QStringLiteral("The file is larger than 128 MB, the most a text file import reads."));
    EXPECT_EQ(refused->numberOfEntries(), 0);
}

// A large file is read in pieces: what the reading holds at once stays far
// below the file's size, and each record still comes out whole or cut.
TEST(TXTBounds, a_large_file_is_read_in_pieces_that_do_not_grow_with_it)
{
    // Builds a file of about 24 MB, parses it with the default piece size and then asks the
    // importer for the most units it held at once.
    importtest::ImportStore store(QStringLiteral("txt-large"));
    const qsizetype limit = QMEditorEditingDelegate::maximumTextLength;
    const QString path = store.path(QStringLiteral("large.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One record far longer than an entry, in lines, then many short ones.
    file.write("Date: 2023-04-05 14:30\n\n");
    // 100 bytes with its line end, so the 240000 lines below make 24,000,000 bytes in a single
    // record.
    const QByteArray line = QByteArray(99, 'w') + '\n';
    constexpr int longLines = 240000;
    for (int i = 0; i < longLines; ++i)
        file.write(line);
    constexpr int shortRecords = 2000;
    // Each record begins with a line end. Together with the one that closes the text before it,
    // this makes the empty line in front of its Date line.
    for (int i = 0; i < shortRecords; ++i)
        file.write(QStringLiteral("\nDate: 2023-04-06 08:00\n\nRecord %1\n").arg(i).toUtf8());
    const qint64 size = file.size();
    file.close();
    // Shows that the long record really reached the file. If writes had failed, the memory check
    // at the end would pass on a small file and prove nothing.
    ASSERT_GT(size, qint64(longLines) * line.size());

    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(path));
    const QMStatus status = importer->parseFiles();
    ASSERT_TRUE(status.ok()) << suggestionOf(status.error()).toStdString();
    ASSERT_EQ(importer->numberOfEntries(), 1 + shortRecords);
    const QString first = importer->entryAtIndex(0)->markdownText();
    EXPECT_EQ(first.size(), limit);
    EXPECT_TRUE(first.startsWith(QString::fromLatin1(line)));
    // The line end after the record's text and the empty line before the next header are not part
    // of the entry.
    EXPECT_EQ(importer->entryAtIndex(1)->markdownText(), QStringLiteral("Record 0"));
    // Index 0 is the long record, so short record n is at index n + 1: index 1999 holds Record
    // 1998.
    EXPECT_EQ(
        importer->entryAtIndex(shortRecords - 1)->markdownText(), QStringLiteral("Record %1").arg(shortRecords - 2));
    // A count of zero would pass the upper bound below without measuring anything.
    EXPECT_GT(importer->peakUnitsHeld(), 0);
    // The bound is 262144 units, about a ninetieth of the file's size in bytes, so a reader that
    // loaded the whole file would fail it.
    EXPECT_LT(importer->peakUnitsHeld(), qsizetype(256) << 10)
        << "units held while reading a file of " << size << " bytes";
}

// A file that cannot be opened fails with the Cocoa error domain, unlike refused content, which
// comes under QMErrorDomain.
TEST(TXTRefusedFile, an_unreadable_file_gives_the_read_error)
{
    importtest::ImportStore store(QStringLiteral("txt-unreadable"));
    QMStatus status;
    auto importer = parsedImporter(store.path(QStringLiteral("missing.txt")), status);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain(), QMCocoaErrorDomain);
    EXPECT_EQ(importer->numberOfEntries(), 0);
}

// ---- The journal importer base ----

class RecordingDelegate : public JournalImporterDelegate {
public:
    // Counts each kind of outcome instead of setting a flag, so that a second call for the same
    // import would show.
    void importerDidFinish(JournalImporter&) override { ++finished; }
    void importerDidFailWithError(JournalImporter&, const QMError& error) override
    {
        // Stored before the count goes up, so a waiting test that sees outcomes() rise can also
        // read the error.
        lastError = error;
        ++failed;
    }
    void importWasCancelled(JournalImporter&) override { ++cancelled; }
    int outcomes() const { return finished + failed + cancelled; }

    std::atomic<int> finished = 0;
    std::atomic<int> failed = 0;
    std::atomic<int> cancelled = 0;
    std::optional<QMError> lastError;
};

// Imports and waits for the delegate's outcome.
void importAndWait(const std::shared_ptr<JournalImporter>& importer, const std::shared_ptr<RecordingDelegate>& delegate)
{
    // The caller must have parsed already; this runs only the second step. It serves cancelled
    // imports as well, since it waits for any of the three outcomes.
    importer->beginImportWithDelegate(delegate);
    EXPECT_TRUE(importer->isImportInProgress());
    // The wait runs the main queue while it checks the count. The time limit turns an import that
    // never reports into a failed check instead of a hang.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return delegate->outcomes() > 0; }, std::chrono::seconds(30)));
    // Exactly one outcome, even after the queues ran dry.
    platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_FALSE(importer->isImportInProgress());
}

// Keeps the order in which the store lists the entries, as one test compares the whole list.
QStringList storedTexts(const importtest::ImportStore& store)
{
    QStringList texts;
    for (QMEntry* entry : store.entriesOf(QMJournal::defaultJournalName()))
        texts.append(entry->markdownText());
    return texts;
}

// Checks names alone; no file is opened. A dot in a folder name does not count as an extension,
// and a name that ends in a dot gets the type without a second dot.
TEST(JournalImporterFileURL, a_name_without_extension_takes_the_file_type)
{
    const struct {
        const char* given;
        const char* read;
    } cases[] = {
        { "/tmp/notes", "/tmp/notes.txt" },
        { "/tmp/notes.", "/tmp/notes.txt" },
        { "/tmp/notes.md", "/tmp/notes.md" },
        { "/tmp/my.folder/notes", "/tmp/my.folder/notes.txt" },
    };
    TXTJournalImporter importer;
    for (const auto& c : cases) {
        importer.setFileURL(QUrl::fromLocalFile(QString::fromUtf8(c.given)));
        EXPECT_EQ(importer.fileURL().toLocalFile(), QString::fromUtf8(c.read)) << c.given;
    }
    EXPECT_EQ(importer.fileType(), QStringLiteral("txt"));
    EXPECT_EQ(importer.title(), QStringLiteral("Text Format (.txt)"));
    EXPECT_EQ(TXTJournalImporter(QStringLiteral("Notes")).title(), QStringLiteral("Notes"));
}

// Parses two files with one importer and then imports, so entries left over from the first parse
// would reach the store.
TEST(JournalImporterRun, an_import_writes_exactly_the_last_parse)
{
    importtest::ImportStore store(QStringLiteral("txt-reparse"));
    const QString first = writeFile(store, QStringLiteral("first.txt"), "Date: 2023-04-05 14:30\n\nFirst parse");
    const QString second = writeFile(store, QStringLiteral("second.txt"),
        "Date: 2023-04-06 08:00\nStarred\n\nKept\n\nDate: 2023-04-07 09:00\n\nAlso kept");
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(first));
    ASSERT_TRUE(importer->parseFiles().ok());
    importer->setFileURL(QUrl::fromLocalFile(second));
    ASSERT_TRUE(importer->parseFiles().ok());
    // The first parse's entry went with its context: the parsing context
    // holds the second parse's two entries only. (The context's address
    // tells nothing: a new one may be made where the old one was.)
    EXPECT_EQ(importer->importingContext()->countForFetchRequest(QMEntry::fetchRequest()).valueOr(-1), 2);
    ASSERT_EQ(importer->numberOfEntries(), 2);
    // This link makes the import two-step: saving the parsing context moves the entries into the
    // saving context, and that one's save takes them on to the store.
    EXPECT_EQ(importer->importingContext()->parentContext(), importer->savingContext());

    auto delegate = std::make_shared<RecordingDelegate>();
    importAndWait(importer, delegate);
    EXPECT_EQ(delegate->finished, 1);

    const QList<QMEntry*> stored = store.entriesOf(QMJournal::defaultJournalName());
    // Two and not three: the entry of the first file must not be here.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0]->markdownText(), QStringLiteral("Kept"));
    EXPECT_EQ(stored[0]->creationDate(), local(2023, 4, 6, 8, 0));
    EXPECT_TRUE(stored[0]->starredValue());
    EXPECT_EQ(stored[1]->markdownText(), QStringLiteral("Also kept"));
    EXPECT_FALSE(stored[1]->starredValue());
}

// The parse sets each entry's flags as it makes it; neither the parsing
// context's save nor the saving context's works them out again.
TEST(JournalImporterRun, the_entries_flags_are_worked_out_once_from_the_parse_to_the_store)
{
    importtest::ImportStore store(QStringLiteral("txt-flags"));
    const QString file = writeFile(store, QStringLiteral("flags.txt"),
        "Date: 2023-04-05 14:30\n\nOne\n\nDate: 2023-04-06 08:00\nStarred\n\nTwo\n\n"
        "Date: 2023-04-07 09:00\nTopic: A walk\n\nThree");
    // The count is shared by the whole process and other tests may have raised it, so the checks
    // below use the difference from this start.
    const quint64 start = QMEntryFeatureFlags::workedOutCount();
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(file));
    ASSERT_TRUE(importer->parseFiles().ok());
    ASSERT_EQ(importer->numberOfEntries(), 3);
    // One per entry, reached by the end of the parse. The same figure after the import shows that
    // neither save added to it.
    EXPECT_EQ(QMEntryFeatureFlags::workedOutCount() - start, 3u);

    auto delegate = std::make_shared<RecordingDelegate>();
    importAndWait(importer, delegate);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(QMEntryFeatureFlags::workedOutCount() - start, 3u);
    const QList<QMEntry*> stored = store.entriesOf(QMJournal::defaultJournalName());
    ASSERT_EQ(stored.size(), 3);
    // Markdown bodies with no other feature: the empty set.
    for (QMEntry* entry : stored)
        EXPECT_EQ(entry->featureFlagsString(), QString()) << entry->markdownText().toStdString();
}

// Cancels from inside the notification of the first save, the point where the entries have left
// the parsing context but are not yet in the store.
TEST(JournalImporterRun, a_cancel_between_the_saves_writes_nothing)
{
    importtest::ImportStore store(QStringLiteral("txt-cancel"));
    const QString file = writeFile(
        store, QStringLiteral("cancel.txt"), "Date: 2023-04-05 14:30\n\nOne\n\nDate: 2023-04-06 08:00\n\nTwo");
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(file));
    ASSERT_TRUE(importer->parseFiles().ok());
    // The user cancels once the entries have reached the saving context.
    std::atomic<int> childSaves = 0;
    // The callback uses the counter and the importer by reference. Both are declared before the
    // token and so outlive it.
    platform::ObserverToken token = importer->importingContext()->notificationCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, importer->importingContext(), {},
        [&](const platform::Notification&) {
            ++childSaves;
            importer->cancelImport();
        });
    auto delegate = std::make_shared<RecordingDelegate>();
    importAndWait(importer, delegate);
    // The cancel did not come too early: the first of the two saves took place.
    EXPECT_EQ(childSaves, 1);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(delegate->finished, 0);
    // The entries are still waiting in the saving context, which shows that its own save was
    // skipped and not that there was nothing to save.
    EXPECT_TRUE(importer->savingContext()->hasChanges());
    EXPECT_TRUE(storedTexts(store).isEmpty());
}

TEST(JournalImporterRun, a_cancel_before_the_import_also_writes_nothing)
{
    importtest::ImportStore store(QStringLiteral("txt-cancel-early"));
    const QString file = writeFile(store, QStringLiteral("cancel.txt"), "Date: 2023-04-05 14:30\n\nOne");
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(file));
    ASSERT_TRUE(importer->parseFiles().ok());
    // Called before the import begins. The request has to last until then, so
    // beginImportWithDelegate must not clear it; the delegate is told of a cancel and not of a
    // finish.
    importer->cancelImport();
    auto delegate = std::make_shared<RecordingDelegate>();
    importAndWait(importer, delegate);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_TRUE(storedTexts(store).isEmpty());
}

// Detecting a duplicate and importing are separate: isDuplicateEntry reports the match, and the
// import still writes every record.
TEST(JournalImporterRun, repeated_records_are_all_imported_though_seen_as_duplicates)
{
    importtest::ImportStore store(QStringLiteral("txt-duplicates"));
    const QString file = writeFile(store, QStringLiteral("twice.txt"),
        "Date: 2023-04-05 14:30\n\nSame\n\nDate: 2023-04-05 14:30\n\nSame\n\n"
        "Date: 2023-04-05 14:31\n\nLater");
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(file));
    ASSERT_TRUE(importer->parseFiles().ok());
    ASSERT_EQ(importer->numberOfEntries(), 3);

    // Probes from another context against the parsed, unsaved entries: the
    // same text within the minute of one of them (start inclusive, end
    // exclusive).
    const struct {
        QDateTime date;
        const char* text;
        bool duplicate;
    } probes[] = {
        { QDateTime(QDate(2023, 4, 5), QTime(14, 30, 45)), "Same", true },
        { local(2023, 4, 5, 14, 30), "Same", true },
        { QDateTime(QDate(2023, 4, 5), QTime(14, 29, 59)), "Same", false },
        { local(2023, 4, 5, 14, 30), "Other", false },
        { QDateTime(QDate(2023, 4, 5), QTime(14, 31, 30)), "Later", true },
        { local(2023, 4, 5, 14, 32), "Later", false },
    };
    // One probe is changed for each row, so both its date and its text must be set every time.
    QMEntry* probe = QMEntry::insertInManagedObjectContext(&store.context());
    for (const auto& p : probes) {
        probe->setCreationDate(p.date);
        probe->setMarkdownText(QString::fromUtf8(p.text));
        EXPECT_EQ(importer->isDuplicateEntry(probe), p.duplicate) << p.date.toString().toStdString() << " " << p.text;
    }
    // Drops the unsaved probe, so that the store's context holds no entry but those the import
    // brings.
    store.context().rollback();

    auto delegate = std::make_shared<RecordingDelegate>();
    importAndWait(importer, delegate);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(
        storedTexts(store), (QStringList { QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("Later") }));
}

// Seconds and milliseconds are cut, not rounded: 14:30:59.999 gives 14:30, not 14:31. The same
// instant given in UTC must lead to the same result.
TEST(JournalImporterBase, seconds_are_dropped_in_the_local_calendar)
{
    const QDateTime date(QDate(2023, 4, 5), QTime(14, 30, 59, 999));
    EXPECT_EQ(JournalImporter::dateWithoutSeconds(date), local(2023, 4, 5, 14, 30));
    EXPECT_EQ(JournalImporter::dateWithoutSeconds(date.toUTC()), local(2023, 4, 5, 14, 30));
}

// Shows that the file name rule belongs to the shared base: a name without an extension takes this
// importer's own type, as the text importer's does.
TEST(JournalImporterBase, the_legacy_format_entry_reads_nothing_itself)
{
    importtest::ImportStore store(QStringLiteral("legacy-entry"));
    auto importer = std::make_shared<Quillmark1xImporter>();
    EXPECT_EQ(importer->title(), QStringLiteral("Quillmark Classic Journal"));
    EXPECT_EQ(importer->fileType(), QStringLiteral("quillmark"));
    importer->setFileURL(QUrl::fromLocalFile(store.path(QStringLiteral("Old"))));
    EXPECT_EQ(importer->fileURL().fileName(), QStringLiteral("Old.quillmark"));
    // Parsing ends in an error rather than in an empty success, so a caller cannot take it for a
    // journal without entries.
    EXPECT_FALSE(importer->parseFiles().ok());
    EXPECT_EQ(importer->numberOfEntries(), 0);
}

} // namespace txt_import_test
