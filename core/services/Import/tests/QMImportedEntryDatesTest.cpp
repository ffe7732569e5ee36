// Entries of several years brought in through each import road (JSON
// archive, CSV file, plain text, legacy package) are filed under their own
// days: the stored calendar day, the month section and the normalised date
// follow the entry's date, never the moment of the import, so On This Day
// finds only the entries of its day.

#include "core/services/Import/tests/ImportTestSupport.h"
#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "core/entities/Entries/Days/QMOnThisDayManager.h"
#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/QMCSVImporter.h"
#include "core/services/Import/QMImportJSON.h"
#include "core/services/Import/TXTJournalImporter.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"

#include <functional>

namespace {

struct Day {
    int year;
    int month;
    int day;
};

// Two entries share the third of March; one is far from it.
const Day kDays[] = { { 2012, 3, 3 }, { 2018, 7, 9 }, { 2021, 3, 3 } };

// Noon keeps its calendar date in every zone from twelve hours behind UTC to just under twelve
// ahead, so the expected day does not hang on the machine's zone there.
QDateTime noonUTC(const Day& d)
{
    return QDateTime(QDate(d.year, d.month, d.day), QTime(12, 0), QTimeZone::utc());
}

// All three outcomes raise the same flag, so a failed or cancelled import ends the wait at once
// instead of running into the timeout; the failure then shows in the entry count.
class TextDelegate : public JournalImporterDelegate {
public:
    void importerDidFinish(JournalImporter&) override { done = true; }
    void importerDidFailWithError(JournalImporter&, const QMError&) override { done = true; }
    void importWasCancelled(JournalImporter&) override { done = true; }
    // Atomic, so that it may be set on another thread than the one polling it.
    std::atomic<bool> done = false;
};

// Each road imports the entries of kDays and answers the journal they went to.
struct Road {
    const char* name;
    std::function<QString(importtest::ImportStore&)> import;
};

QString importJSON(importtest::ImportStore& store)
{
    QList<QJsonObject> entries;
    int n = 0;
    for (const Day& d : kDays) {
        // The elements of a braced list are evaluated in order, so the text below sees the number
        // already raised here: the first entry has an identifier of 31 zeros and a 1, and the text
        // "Day 1".
        entries.append(QJsonObject { { "uuid", QStringLiteral("%1").arg(++n, 32, 10, QLatin1Char('0')) },
            { "creationDate", noonUTC(d).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")) }, { "timeZone", "UTC" },
            { "text", QStringLiteral("Day %1").arg(n) } });
    }
    // The journal takes its name from the file, so the name returned at the end has to match this
    // one.
    const QString path = store.path(QStringLiteral("Years.json"));
    importtest::writeImportFile(path, importtest::exportDocument(entries));
    const std::optional<QMError> error
        = importtest::runImport(std::make_shared<QMImportJSON>(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(error.has_value());
    return QStringLiteral("Years");
}

QString importCSV(importtest::ImportStore& store)
{
    QByteArray csv = "date,text,timeZone\n";
    // The first row reads 2012-03-03T12:00:00.000Z,Day,UTC.
    for (const Day& d : kDays)
        csv += noonUTC(d).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toUtf8() + ",Day,UTC\n";
    const QString path = store.path(QStringLiteral("Years.csv"));
    importtest::writeImportFile(path, csv);
    const std::optional<QMError> error
        = importtest::runImport(std::make_shared<QMCSVImporter>(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(error.has_value()) << error->description().toStdString();
    return QStringLiteral("Years");
}

QString importText(importtest::ImportStore& store)
{
    QByteArray text;
    for (const Day& d : kDays) {
        // The date line carries no zone, so it is written in the machine's local time; the test
        // later expects the same instant back as noon UTC. Minutes are precise enough, since noon
        // has no seconds.
        const QDateTime local = noonUTC(d).toLocalTime();
        text += "Date: " + local.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8() + "\n\nDay\n\n";
    }
    const QString path = store.path(QStringLiteral("Years.txt"));
    importtest::writeImportFile(path, text);
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(path));
    EXPECT_TRUE(importer->parseFiles().ok());
    auto delegate = std::make_shared<TextDelegate>();
    importer->beginImportWithDelegate(delegate);
    // The delegate is told while the main queue is being run, so blocking this thread in any other
    // way could keep the flag from being raised. After thirty seconds the wait gives up and fails
    // here.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return delegate->done.load(); }, std::chrono::seconds(30)));
    // Unlike the JSON and CSV roads, the entries go to the default journal and not to one named
    // after the file.
    return QMJournal::defaultJournalName();
}

QString importLegacy(importtest::ImportStore& store)
{
    legacytest::PackageBuilder package(QStringLiteral("Years.quillmark"), QStringLiteral("legacy-years"));
    int n = 0;
    for (const Day& d : kDays)
        package.addEntry(legacytest::hexID(++n), QStringLiteral("Day"), noonUTC(d));
    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withCoordinator(store.model().coordinator(), std::nullopt);
    std::optional<QMError> error;
    // The package import answers directly with its result, null on failure, so no delegate or wait
    // is needed.
    EXPECT_NE(importer->importJournalPackage(package.open(), &error), nullptr);
    EXPECT_FALSE(error.has_value());
    return QMJournal::defaultJournalName();
}

class ImportedEntryDates : public ::testing::TestWithParam<Road> { };

TEST_P(ImportedEntryDates, each_entry_is_filed_under_its_own_day_month_and_year)
{
    importtest::ImportStore store(QStringLiteral("import-dates"));
    const QString journal = GetParam().import(store);
    const QList<QMEntry*> entries = store.entriesOf(journal);
    // A fatal check, because the loop pairs entry i with kDays[i] and would otherwise read past
    // the shorter list. The pairing also needs kDays to stay in ascending order of date.
    ASSERT_EQ(entries.size(), qsizetype(std::size(kDays)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        QMEntry* entry = entries[i];
        const Day& d = kDays[i];
        const QDateTime created = entry->creationDate();
        // Date-times are compared as instants, so an entry held in another zone still matches.
        ASSERT_EQ(created, noonUTC(d));
        // The derived fields are those of the entry's own wall clock.
        const QDate wall = created.toTimeZone(entry->timeZone()).date();
        // Twelve hours or more ahead of UTC, noon falls on the next day. The case stops here with
        // that reason instead of failing in each field below.
        ASSERT_EQ(wall, QDate(d.year, d.month, d.day)) << "a zone more than eleven hours off";
        EXPECT_EQ(entry->gregorianYear(), std::optional<qint64>(d.year));
        EXPECT_EQ(entry->gregorianMonth(), std::optional<qint64>(d.month));
        EXPECT_EQ(entry->gregorianDay(), std::optional<qint64>(d.day));
        EXPECT_EQ(entry->normalizedGMTDate().date(), wall);
        EXPECT_EQ(entry->gregorianSectionKey(),
            QMEntry::gregorianSectionKeyForNormalizedGMTDate(QDateTime(wall, QTime(12, 0), QTimeZone::utc())));
    }
    QSet<QString> sections;
    for (QMEntry* entry : entries)
        sections.insert(entry->gregorianSectionKey());
    // March 2012 and March 2021 must give different keys, so the year has to be part of the
    // section.
    EXPECT_EQ(sections.size(), qsizetype(std::size(kDays)));

    // The third of March of a later year: the two entries of that day.
    const QDateTime later(QDate(2025, 3, 3), QTime(12, 0), QTimeZone::utc());
    const QList<QMEntry*> onThisDay
        = QMOnThisDayManager::onThisDayEntries(later, false, store.context(), later.addDays(100));
    QList<int> years;
    for (QMEntry* entry : onThisDay)
        years.append(entry->creationDate().date().year());
    // Sorted because only the set of years matters here, not the order in which they are answered.
    // The entry of July 2018 must be missing.
    std::sort(years.begin(), years.end());
    EXPECT_EQ(years, (QList<int> { 2012, 2021 }));
}

// The road's name becomes the suffix of the test's name, so each must be unique and made of
// characters allowed there.
INSTANTIATE_TEST_SUITE_P(Roads, ImportedEntryDates,
    ::testing::Values(Road { "json", importJSON }, Road { "csv", importCSV }, Road { "text", importText },
        Road { "legacy", importLegacy }),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
