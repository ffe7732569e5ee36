// "startupPerformance.json": records newest first, absent values left out,
// aligned checkpoint lines, fetch errors handed back.

#include "core/services/Diagnostics/QMDiagnosticStartupPerformanceFileGenerator.h"

#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

// Checks the JSON array written from startup timing records, and the two formatters for durations
// and checkpoint lines. The fetch is a static hook: a test installs records or an error there, and
// the generator takes a context from the factory it was given, fetches and writes into a scratch
// directory. Most checks then read the file back and compare it as parsed JSON, where array order
// counts but key order does not. TearDown clears the hook so that one test's records don't reach
// the next.
class StartupPerformanceFile : public ::testing::Test {
protected:
    QMTestStore store;
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("startup"));
    // Built from directory, so it has to stay declared after it: members are initialised in
    // declaration order.
    QUrl url = QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("startupPerformance.json")));

    void TearDown() override { QMStartupTimingSource::setFetch({}); }

    // The lambda keeps its own copy of the list, because the hook outlives this call.
    void install(const QList<QMStartupTimingRecord>& records)
    {
        QMStartupTimingSource::setFetch([records](platform::ManagedObjectContext&) { return records; });
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. Malformed JSON
    // makes parse throw, which fails the test as well.
    nlohmann::json writeAndRead()
    {
        QMDiagnosticStartupPerformanceFileGenerator generator([this] { return store.newPrivateContext(); });
        QMStatus status = generator.generateFileAtURL(url);
        EXPECT_TRUE(status.ok());
        QFile file(url.toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return nlohmann::json::parse(file.readAll().toStdString());
    }
};

} // namespace

TEST_F(StartupPerformanceFile, names_its_file)
{
    EXPECT_EQ(QMDiagnosticStartupPerformanceFileGenerator().fileName(), QStringLiteral("startupPerformance.json"));
}

TEST_F(StartupPerformanceFile, no_records_give_an_empty_array)
{
    // Without a hook the result is already an empty array. The second call writes to the same
    // path, so it also shows that the old content is replaced: an appended "[][]" would not parse.
    EXPECT_EQ(writeAndRead(), nlohmann::json::array());
    install({});
    EXPECT_EQ(writeAndRead(), nlohmann::json::array());
}

TEST_F(StartupPerformanceFile, lists_records_newest_first_and_leaves_out_absent_values)
{
    QMStartupTimingRecord older;
    older.launchDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    older.version = QStringLiteral("7.1");
    older.notes = QStringLiteral("cold");
    older.totalDuration = 1.5;
    older.checkpoints = { { QStringLiteral("store"), 1.25, 0.5 } };
    QMStartupTimingRecord newer = older;
    newer.launchDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0), Qt::UTC);
    newer.version = QStringLiteral("7.2");
    newer.checkpoints = {};
    QMStartupTimingRecord bare;
    bare.totalDuration = 0.004;
    // The undated record sits in the middle on purpose. Merely reversing the input would leave it
    // second, while sorting newest first puts it last.
    install({ older, bare, newer });

    const nlohmann::json expected = nlohmann::json::parse(R"json([
        {"version": "7.2", "date": "2024-03-01T00:00:00Z", "duration": "1.50s", "notes": "cold", "checkpoints": []},
        {"version": "7.1", "date": "2024-01-02T03:04:05Z", "duration": "1.50s", "notes": "cold",
         "checkpoints": ["store:                    1.25s (+0.50s)"]},
        {"duration": "0.00s", "checkpoints": []}
    ])json");
    EXPECT_EQ(writeAndRead(), expected);
}

// The name and its colon share a column of 25 characters, followed by a space. "launch:" takes 7
// and gets 18 spaces, 24 letters plus the colon fit exactly, and 30 letters are cut to 25, which
// drops the colon too. Seconds are rounded to two decimals, so 12.345 gives 12.35 and 0.005 gives
// 0.01.
TEST_F(StartupPerformanceFile, checkpoint_lines_pad_or_cut_the_name_column)
{
    struct Case {
        QString name;
        double fromStart;
        double fromPrevious;
        QString line;
    };
    const QString name24 = QStringLiteral("abcdefghijklmnopqrstuvwx");
    const QString name30 = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    const QList<Case> cases {
        { QStringLiteral("launch"), 0, 0, QStringLiteral("launch:                   0.00s (+0.00s)") },
        { name24, 12.345, 0.005, name24 + QStringLiteral(": 12.35s (+0.01s)") },
        { name30, 2, 1, QStringLiteral("abcdefghijklmnopqrstuvwxy 2.00s (+1.00s)") },
        { QString(), 1.25, 0.5,
            QStringLiteral(":") + QString(24, QLatin1Char(' ')) + QStringLiteral(" 1.25s (+0.50s)") },
    };
    for (const Case& c : cases) {
        const QString line
            = QMDiagnosticStartupPerformanceFileGenerator::checkpointLine({ c.name, c.fromStart, c.fromPrevious });
        EXPECT_EQ(line, c.line) << c.name.toStdString();
    }
}

TEST_F(StartupPerformanceFile, numbers_use_a_full_stop_whatever_the_locale)
{
    // A default-constructed QLocale holds the current default, which is put back before the check.
    // German would write 1,50.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString seconds = QMDiagnosticStartupPerformanceFileGenerator::formatSeconds(1.5);
    QLocale::setDefault(saved);
    EXPECT_EQ(seconds, QStringLiteral("1.50s"));
}

// Code 9 must come back unchanged, and no file may appear, so a reader can't take a failed fetch
// for an empty list.
TEST_F(StartupPerformanceFile, a_fetch_error_is_returned_and_nothing_is_written)
{
    QMStartupTimingSource::setFetch([](platform::ManagedObjectContext&) -> QMResult<QList<QMStartupTimingRecord>> {
        return QMError::fromRecord(
            QStringLiteral("Test"), 9, { { QMLocalizedDescriptionKey, QStringLiteral("fetch failed") } });
    });
    QMDiagnosticStartupPerformanceFileGenerator generator([this] { return store.newPrivateContext(); });
    QMStatus status = generator.generateFileAtURL(url);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code(), 9);
    EXPECT_FALSE(QFile::exists(url.toLocalFile()));
}

// A factory returning null is not an error. No file is made even though a record is installed,
// unlike an empty fetch, which writes an empty array.
TEST_F(StartupPerformanceFile, without_a_store_nothing_is_written_and_it_succeeds)
{
    install({ QMStartupTimingRecord {} });
    QMDiagnosticStartupPerformanceFileGenerator generator([] { return std::unique_ptr<QMManagedObjectContext>(); });
    EXPECT_TRUE(generator.generateFileAtURL(url).ok());
    EXPECT_FALSE(QFile::exists(url.toLocalFile()));
}
