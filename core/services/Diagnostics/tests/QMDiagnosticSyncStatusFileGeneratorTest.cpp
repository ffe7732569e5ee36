// "syncStatus.json": null without a store, ISO dates with one, and write
// errors passed on.

#include "core/services/Diagnostics/QMDiagnosticSyncStatusFileGenerator.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMContextMarks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks the sync status file as raw bytes, since indentation, key order and date format matter
// here. The generator takes its surroundings from an environment of fixed answers, which keeps the
// clock and device settings out of the result, and its entries from the shared data model. That
// model is global: the first test needs it unset, and the second installs one and clears it at the
// end.
QMDetailedSyncStatus::Environment quietEnvironment()
{
    QMDetailedSyncStatus::Environment env;
    env.optimizesDeviceStorage = [] { return false; };
    env.overallDescription = [] { return QStringLiteral("Up to date"); };
    env.now = [] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC); };
    return env;
}

// The marker text keeps a file that can't be opened apart from one that is empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

TEST(QMDiagnosticSyncStatusFileGenerator, without_a_store_the_file_holds_null)
{
    // A model left behind by another test would turn the null into real content, so this is
    // checked before generating.
    ASSERT_EQ(QMDataModel::sharedDataModel(), nullptr);
    QMDiagnosticSyncStatusFileGenerator generator(quietEnvironment());
    EXPECT_EQ(generator.fileName(), QStringLiteral("syncStatus.json"));
    QTemporaryDir folder;
    const QString path = folder.filePath(generator.fileName());
    ASSERT_TRUE(generator.generateFileAtURL(QUrl::fromLocalFile(path)).ok());
    EXPECT_EQ(readAll(path), QByteArray("null"));
}

TEST(QMDiagnosticSyncStatusFileGenerator, the_file_is_indented_with_iso_dates)
{
    const std::shared_ptr<QMDataModel> model = QMDataModel::prepareInMemoryStoreForTesting(/*makeShared=*/true);
    ASSERT_NE(model, nullptr);
    std::unique_ptr<QMManagedObjectContext> writer
        = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // Work on a private-queue context has to run on its own queue; performAndWait returns once the
    // entry is saved, before the generator reads.
    writer->performAndWait([&] {
        setMakesAutomatedChanges(*writer, true);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(writer.get());
        entry->setUuid(QStringLiteral("E1"));
        entry->setModifiedDate(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC));
        // A failed ASSERT here leaves the lambda, not the whole test.
        ASSERT_TRUE(writer->save().ok());
    });
    QMDiagnosticSyncStatusFileGenerator generator(quietEnvironment());
    QTemporaryDir folder;
    const QString path = folder.filePath(generator.fileName());
    ASSERT_TRUE(generator.generateFileAtURL(QUrl::fromLocalFile(path)).ok());
    const QByteArray text = readAll(path);
    // Pins two-space indentation, entryID ahead of editDate, and UTC dates ending in Z without
    // fractions of a second.
    EXPECT_TRUE(text.startsWith("{\n  \"entries\": [\n    {\n      \"entryID\": \"E1\",\n"
                                "      \"editDate\": \"2025-03-04T05:06:07Z\",\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n  \"overallDescription\": \"Up to date\",\n")) << text.toStdString();
    QMDataModel::setSharedDataModel(nullptr);
}

// The temporary folder exists but its "absent" subfolder does not. The generator must not create
// it, and has to return the write error in the Cocoa domain.
TEST(QMDiagnosticSyncStatusFileGenerator, a_missing_folder_fails_and_leaves_no_file)
{
    QMDiagnosticSyncStatusFileGenerator generator(quietEnvironment());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("absent/syncStatus.json"));
    const QMStatus written = generator.generateFileAtURL(QUrl::fromLocalFile(path));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().domain(), QMCocoaErrorDomain);
    EXPECT_FALSE(QFile::exists(path));
}
