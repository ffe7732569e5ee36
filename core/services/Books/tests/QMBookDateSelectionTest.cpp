// Book date selections: years, ranges and their latest date, short GMT summaries, entry and tag
// predicates, partial selections.
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/model/Transformers/QMBookDateSelection.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/predicate/PredicateSubject.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using BookDateRange = QMBookDateSelection::DateRange;

namespace {

// Hour and minute default to zero, so gmt(2020, 1, 1) is midnight at the start of that day. Fixing
// Qt::UTC keeps the expected instants the same whatever time zone the test machine is set to.
QDateTime gmt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// An entry as the predicates see it: only its normalised date.
class DatedEntry : public platform::PredicateSubject {
public:
    explicit DatedEntry(QDateTime date)
        : m_date(std::move(date))
    {
    }
    const platform::EntityDescription* entity() const override { return nullptr; }
    platform::ManagedObjectID objectID() const override { return {}; }
    // Answers for the single key normalizedGMTDate and gives an invalid QVariant for other keys. A
    // predicate that starts reading another attribute would find no value here, so this class has
    // to grow along with the predicates under test.
    platform::SubjectValue valueForKey(const QString& key) const override
    {
        return key == QStringLiteral("normalizedGMTDate") ? QVariant(m_date) : QVariant();
    }

private:
    QDateTime m_date;
};

bool matches(const QMBookDateSelection& selection, const QDateTime& date)
{
    return selection.entryPredicate().evaluateWithObject(DatedEntry(date));
}

// Dereferences the optional without a check, so the list must hold at least one year:
// withYears({}) returns nothing, as the first test asserts.
QMBookDateSelection years(const QList<qint64>& list)
{
    return *QMBookDateSelection::withYears(list);
}

// The class name is a parameter so that a test can file the same JSON under another name. If
// encoding fails, the result is an empty byte array and not an error, so callers that expect a
// value must check that reading gave one.
QByteArray archiveWithValue(const QByteArray& json, const QString& className = QMBookDateSelection::archivedClassName)
{
    // An archive written by hand, so the reading rules meet shapes this
    // program never writes.
    class Raw : public platform::Codable {
    public:
        Raw(QByteArray json, QString name)
            : m_json(std::move(json))
            , m_name(std::move(name))
        {
        }
        QString className() const override { return m_name; }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            // The bytes go in unparsed, which is what lets cut-off or wrongly typed JSON reach the
            // reader under the key it looks at.
            archiver.encode(QStringLiteral("value"), m_json);
        }

    private:
        QByteArray m_json;
        QString m_name;
    };
    return platform::KeyedArchive::encode(Raw(json, className)).valueOr({});
}

} // namespace

TEST(QMBookDateSelection, years_give_dates_summary_and_membership)
{
    const QMBookDateSelection selection = years({ 2021, 2019 });
    EXPECT_EQ(selection.earliestDate(), gmt(2019, 1, 1));
    // The latest date is the first instant after the last year, not the last day inside it: with
    // 2021 as the last year it is 1 January 2022.
    EXPECT_EQ(selection.latestDate(), gmt(2022, 1, 1));
    EXPECT_EQ(selection.summaryString(), QStringLiteral("2019, 2021"));
    EXPECT_TRUE(selection.containsYear(2019));
    // Membership goes by the listed years, not by the span they cover. 2020 lies between 2019 and
    // 2021 but is not in the list.
    EXPECT_FALSE(selection.containsYear(2020));
    EXPECT_EQ(years({ 2021, 2019, 2020 }).summaryString(), QStringLiteral("2019, 2020, 2021"));
    EXPECT_FALSE(QMBookDateSelection::withYears({}).has_value());
    // Repeated years are kept, so the list may be longer than the number of distinct years.
    EXPECT_EQ(years({ 2020, 2020 }).years(), (QList<qint64> { 2020, 2020 }));
}

TEST(QMBookDateSelection, ranges_take_latest_date_from_the_range_that_starts_last)
{
    // The range that starts last is 10 to 20, so the latest date is 20 even though the other range
    // runs on to 50. The earliest date is the smallest start, 5. Taking the largest end instead
    // would give 50 and fail here.
    const QMBookDateSelection selection(QList<BookDateRange> { { 10, 20 }, { 5, 50 } });
    EXPECT_EQ(selection.earliestDate(), QMBookDateSelection::dateFromReferenceSeconds(5));
    EXPECT_EQ(selection.latestDate(), QMBookDateSelection::dateFromReferenceSeconds(20));
    for (qint64 year : { 2000, 2001, 2020 })
        EXPECT_FALSE(selection.containsYear(year)) << year;

    // Unlike an empty list of years, an empty list of ranges can be constructed. It has no dates
    // and a summary without text, and its predicate must refuse entries instead of letting them
    // through for lack of a condition.
    const QMBookDateSelection empty(QList<BookDateRange> {});
    EXPECT_FALSE(empty.earliestDate().has_value());
    EXPECT_FALSE(empty.latestDate().has_value());
    EXPECT_EQ(empty.summaryString(), QString());
    EXPECT_FALSE(matches(empty, gmt(2020, 5, 5)));
}

TEST(QMBookDateSelection, range_summary_uses_short_dates_in_gmt)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The later range is listed first, so the summary has to sort by start. The 23:30 times expose
    // a conversion to local time: in a zone one hour ahead of GMT, 1 March would print as 2 March
    // and 31 March as 1 April.
    const QMBookDateSelection selection(
        QList<BookDateRange> { { QMBookDateSelection::referenceSecondsFromDate(gmt(2021, 3, 1, 23, 30)),
                                   QMBookDateSelection::referenceSecondsFromDate(gmt(2021, 3, 31, 23, 30)) },
            { QMBookDateSelection::referenceSecondsFromDate(gmt(2020, 1, 2)),
                QMBookDateSelection::referenceSecondsFromDate(gmt(2020, 2, 3)) } });
    // The expected text is built with the same locale object, so the test pins the order, the
    // separators and the days without fixing how the locale writes a short date.
    const QString expected = us.toString(QDate(2020, 1, 2), QLocale::ShortFormat) + " - "
        + us.toString(QDate(2020, 2, 3), QLocale::ShortFormat) + ", "
        + us.toString(QDate(2021, 3, 1), QLocale::ShortFormat) + " - "
        + us.toString(QDate(2021, 3, 31), QLocale::ShortFormat);
    EXPECT_EQ(selection.summaryString(us), expected);
}

TEST(QMBookDateSelection, entry_predicate_bounds_table)
{
    // The two kinds of selection treat their end differently. A year stops before the next one
    // begins, so 1 January 2021 at 00:00 is outside 2020. A range includes its end instant, here
    // 31 March at 00:00, and one minute later is already outside.
    const QMBookDateSelection year2020 = years({ 2020 });
    const QMBookDateSelection range(gmt(2020, 3, 1), gmt(2020, 3, 31));
    const struct {
        const char* name;
        const QMBookDateSelection& selection;
        QDateTime date;
        bool expected;
    } cases[] = {
        { "first instant of the year", year2020, gmt(2020, 1, 1), true },
        { "last minute of the year", year2020, gmt(2020, 12, 31, 23, 59), true },
        { "next year's first instant", year2020, gmt(2021, 1, 1), false },
        { "year before", year2020, gmt(2019, 12, 31, 23, 59), false },
        { "range start", range, gmt(2020, 3, 1), true },
        { "range end is inclusive", range, gmt(2020, 3, 31), true },
        { "after the range", range, gmt(2020, 3, 31, 0, 1), false },
        { "before the range", range, gmt(2020, 2, 29, 23, 59), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(c.selection, c.date), c.expected) << c.name;
}

TEST(QMBookDateSelection, tag_predicate_without_ranges_matches_nothing)
{
    const QMBookDateSelection empty(QList<BookDateRange> {});
    EXPECT_EQ(empty.entryTagsPredicate({}).evaluateWithObject(DatedEntry(gmt(2020, 1, 1))), false);
}

TEST(QMBookDateSelection, partial_selection_table)
{
    const QList<BookDateRange> twoRanges { { 0, 100 }, { 200, 300 } };
    // Holds the whole of 2020. The middle of the year comes in through the start value of the
    // table row that uses it.
    const QMBookDateSelection mid2020Start = years({ 2020 });
    const double mid2020 = QMBookDateSelection::referenceSecondsFromDate(gmt(2020, 7, 1));
    const double end2020 = QMBookDateSelection::referenceSecondsFromDate(gmt(2021, 1, 1));
    // The start trims or drops ranges from the front and the optional cut does so from the back.
    // With 0-100 and 200-300, start 50 and cut 250 leave 50-100 and 200-250, while start 210 drops
    // the first range altogether. One inverted range, such as 200-150, empties the whole result,
    // including the valid 0-100 beside it.
    const struct {
        const char* name;
        QMBookDateSelection selection;
        double start;
        std::optional<double> truncated;
        QList<BookDateRange> expected;
    } cases[] = {
        { "from inside the first range", QMBookDateSelection(twoRanges), 50, std::nullopt,
            { { 50, 100 }, { 200, 300 } } },
        { "cut inside the second", QMBookDateSelection(twoRanges), 50, 250, { { 50, 100 }, { 200, 250 } } },
        { "both inside one range", QMBookDateSelection(twoRanges), 210, 250, { { 210, 250 } } },
        { "cut before the start", QMBookDateSelection(twoRanges), 50, 40, {} },
        { "inverted range drops everything", QMBookDateSelection(QList<BookDateRange> { { 0, 100 }, { 200, 150 } }), 50,
            std::nullopt, {} },
        { "year from mid-year", mid2020Start, mid2020, std::nullopt, { { mid2020, end2020 } } },
        { "start after everything", QMBookDateSelection(twoRanges), 400, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        const QMBookDateSelection partial = c.selection.partialDateSelection(c.start, c.truncated);
        // The result is stored as ranges even when the source held years or when nothing is left,
        // so callers can read ranges() without looking at the source's kind.
        EXPECT_EQ(partial.kind(), QMBookDateSelection::Kind::Ranges) << c.name;
        EXPECT_EQ(partial.ranges(), c.expected) << c.name;
    }
}

TEST(QMBookDateSelection, years_convert_to_sorted_ranges_and_ranges_stay)
{
    const QMBookDateSelection converted = years({ 2020, 2019 }).convertToRangesStorageType();
    ASSERT_EQ(converted.kind(), QMBookDateSelection::Kind::Ranges);
    EXPECT_EQ(converted.ranges(),
        (QList<BookDateRange> { QMBookDateSelection::yearRange(2019), QMBookDateSelection::yearRange(2020) }));
    // Neighbouring years share a boundary: 2019 ends at the very instant 2020 starts, leaving no
    // gap between the converted ranges.
    EXPECT_EQ(converted.ranges().first().endDate, converted.ranges().last().startDate);
    // A selection that already holds ranges comes back as it was. The unsorted order and the
    // inverted 9-3 are neither sorted nor corrected.
    const QMBookDateSelection ranges(QList<BookDateRange> { { 9, 3 }, { 1, 2 } });
    EXPECT_EQ(ranges.convertToRangesStorageType(), ranges);
}

TEST(QMBookDateSelection, archive_holds_json_under_value_and_round_trips)
{
    QMBookDateSelection::registerArchiveNames();
    // The cases cover what a careless round trip would lose: the order and repetition of years,
    // fractions of a second, a negative start, unsorted ranges and an empty list.
    const QMBookDateSelection cases[]
        = { years({ 2020, 2019, 2020 }), QMBookDateSelection(QList<BookDateRange> { { 1.5, 2.25 }, { -10, 0 } }),
              QMBookDateSelection(QList<BookDateRange> {}) };
    for (const QMBookDateSelection& selection : cases) {
        const QByteArray archive = platform::KeyedArchive::encode(selection).valueOr({});
        ASSERT_FALSE(archive.isEmpty());
        const auto back = platform::KeyedArchive::decodeObjectOfClass<QMBookDateSelection>(
            archive, { QMBookDateSelection::archivedClassName });
        ASSERT_TRUE(back.ok()) << back.error().description().toStdString();
        // The first star opens the result and the second reaches the decoded object it holds,
        // which is why ok() is asserted beforehand.
        EXPECT_EQ(**back, selection) << selection.jsonData().toStdString();
    }
    const QJsonObject json = QJsonDocument::fromJson(years({ 2019, 2020 }).jsonData()).object();
    EXPECT_EQ(json.value("years").toVariant(), QVariantList({ 2019, 2020 }));
    // A selection made from two numbers is one range, and it is written as a list under "ranges",
    // not as bare "start" and "end" keys. The bare form is still accepted when reading.
    const QJsonObject ranges = QJsonDocument::fromJson(QMBookDateSelection(3.5, 7).jsonData()).object();
    EXPECT_EQ(ranges.value("ranges").toVariant(), QVariantList({ QVariantMap { { "start", 3.5 }, { "end", 7.0 } } }));
}

TEST(QMBookDateSelection, decoding_rules_table)
{
    // "years" wins over "ranges" when both are valid, but a bad "years" refuses the text even if a
    // usable start and end stand beside it. A range without an end is skipped, whereas a start of
    // the wrong type refuses everything. An extra key passes with a number and fails with a
    // string.
    const struct {
        const char* json;
        // No value means that the text is refused as a whole. That differs from an empty
        // selection, which is a successful read with nothing in it.
        std::optional<QMBookDateSelection> expected;
    } cases[] = {
        { R"({"start": 0, "end": 10})", QMBookDateSelection(0, 10) },
        { R"({"ranges": [{"start": 0}]})", QMBookDateSelection(QList<BookDateRange> {}) },
        { R"({"years": "2020"})", std::nullopt },
        { R"({"years": [2020], "ranges": [{"start": 1, "end": 2}]})", years({ 2020 }) },
        { R"({"years": []})", QMBookDateSelection::fromJSONData(R"({"years": []})") },
        { R"({"years": [2020.5]})", std::nullopt },
        { R"({"years": [2020.5], "start": 1, "end": 2})", std::nullopt },
        { R"({"start": 1, "end": 2, "note": 3})", QMBookDateSelection(1, 2) },
        { R"({"start": 1, "end": 2, "note": "x"})", std::nullopt },
        { R"({"ranges": [{"start": "a", "end": 2}]})", std::nullopt },
        { R"([1, 2])", std::nullopt },
        { R"(not json)", std::nullopt },
    };
    for (const auto& c : cases) {
        const std::optional<QMBookDateSelection> decoded = QMBookDateSelection::fromJSONData(c.json);
        EXPECT_EQ(decoded.has_value(), c.expected.has_value()) << c.json;
        if (decoded && c.expected) {
            EXPECT_EQ(*decoded, *c.expected) << c.json;
        }
    }
    // An empty list of years reads back (only archives can hold one) and
    // answers without dates.
    const std::optional<QMBookDateSelection> emptyYears = QMBookDateSelection::fromJSONData(R"({"years": []})");
    ASSERT_TRUE(emptyYears.has_value());
    EXPECT_EQ(emptyYears->kind(), QMBookDateSelection::Kind::Years);
    EXPECT_FALSE(emptyYears->earliestDate().has_value());
    EXPECT_FALSE(emptyYears->latestDate().has_value());
}

TEST(QMBookDateSelection, transformer_reads_both_archived_names_and_refuses_malformed_values)
{
    QMRegisterValueTransformers();
    const QMBookDateSelectionValueTransformer transformer;
    const QByteArray json = R"({"years": [2018]})";
    for (const QString& name :
        { QMBookDateSelection::archivedClassName, QMBookDateSelection::qualifiedArchivedClassName }) {
        const QVariant value = transformer.reverseTransformedObject(archiveWithValue(json, name));
        ASSERT_TRUE(value.isValid()) << name.toStdString();
        EXPECT_EQ(value.value<QMBookDateSelection>(), years({ 2018 })) << name.toStdString();
    }
    EXPECT_FALSE(transformer.reverseTransformedObject(archiveWithValue(R"({"years": "x"})")).isValid());
    EXPECT_FALSE(
        transformer.reverseTransformedObject(archiveWithValue("{", QStringLiteral("SomethingElse"))).isValid());
    // The written archive names the class without module.
    const QByteArray written = transformer.transformedObject(QVariant::fromValue(years({ 2018 }))).toByteArray();
    // The unqualified name is also part of the qualified one, so this check would pass for either.
    // The next check is the one that rules out the module prefix.
    EXPECT_TRUE(written.contains("QMBookDateSelection"));
    EXPECT_FALSE(written.contains("QMCore.QMBookDateSelection"));
}
