// An import is whole or absent: while a JSON import saves its journal in
// batches, the journal is marked importing and a locked record names it;
// both go when it ends. What a killed import leaves (an unlocked record and
// a journal still marked) is removed at the next start with its entries,
// and its name is reported; a record still held, or a finished journal of
// the same name, is left alone.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/services/Import/QMImportJSON.h"
#include "core/services/Import/QMImportsInProgress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace importtest;

QStringList recordsIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("import.*") }, QDir::Files | QDir::Hidden);
}

// Whether another open of `path` could take its lock: false while a live
// import holds it.
bool lockIsFree(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

class WatchedImport : public QMImportJSON {
public:
    using QMImportJSON::QMImportJSON;
    QString folder;
    QStringList recordTexts; // at the second save
    bool recordHeld = false;
    std::optional<bool> storedMark;

protected:
    QMStatus saveImportContext(platform::ManagedObjectContext& context) override
    {
        QMStatus saved = QMImportJSON::saveImportContext(context);
        if (++m_saves == 2) {
            for (const QString& name : recordsIn(folder)) {
                recordTexts.append(QString::fromUtf8(readImportFile(QDir(folder).filePath(name))));
                recordHeld = !lockIsFree(QDir(folder).filePath(name));
            }
            // What another process sees in the store now.
            auto reader = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
                platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            reader->performAndWait([&] {
                if (QMJournal* journal = QMJournal::existingJournalWithName(QStringLiteral("Big"), *reader))
                    storedMark = journal->importingValue();
            });
        }
        return saved;
    }

private:
    int m_saves = 0;
};

QByteArray documentOf(int count)
{
    QList<QJsonObject> objects;
    for (int i = 0; i < count; ++i)
        objects.append(QJsonObject { { "text", QStringLiteral("entry %1").arg(i) } });
    return exportDocument(objects);
}

TEST(ImportsInProgress, a_batched_import_is_marked_and_recorded_while_it_runs_and_neither_stays)
{
    ImportStore store(QStringLiteral("import-record"));
    const QString folder = QMImportInProgress::recordsFolder(store.model().coordinator());
    ASSERT_FALSE(folder.isEmpty());
    writeImportFile(store.path(QStringLiteral("Big.json")), documentOf(250));
    auto importer = std::make_shared<WatchedImport>(QUrl::fromLocalFile(store.path(QStringLiteral("Big.json"))));
    importer->folder = folder;
    importer->setEntriesPerSave(100); // the second save comes at 200, mid-document
    ASSERT_FALSE(runImport(importer).has_value());

    EXPECT_EQ(importer->recordTexts, QStringList { QStringLiteral("Big") });
    EXPECT_TRUE(importer->recordHeld);
    EXPECT_EQ(importer->storedMark, std::optional<bool>(true));
    EXPECT_TRUE(recordsIn(folder).isEmpty());
    const QList<QMJournal*> journals = store.journalsNamed(QStringLiteral("Big"));
    ASSERT_EQ(journals.size(), 1);
    EXPECT_FALSE(journals.first()->importingValue());
    EXPECT_EQ(journals.first()->entries().size(), 250);
}

TEST(ImportsInProgress, the_next_start_removes_what_a_killed_import_left_and_nothing_else)
{
    ImportStore store(QStringLiteral("import-killed"));
    const QString folder = QMImportInProgress::recordsFolder(store.model().coordinator());
    QMManagedObjectContext& context = store.context();
    const auto journalWith = [&](const QString& name, bool importing, int entries) {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(name, context);
        journal->setImportingValue(importing);
        for (int i = 0; i < entries; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
        }
        return journal;
    };
    // Cut off after two batches: its record outlived its process.
    journalWith(QStringLiteral("Big5000"), true, 200);
    // Still running in another process, which holds its record.
    journalWith(QStringLiteral("Running"), true, 3);
    // A journal of that name that is whole (the record was left by a kill
    // before its journal's first save; the user's own journal keeps it).
    journalWith(QStringLiteral("Mine"), false, 2);
    // Marked by another kind of import, without a record.
    journalWith(QStringLiteral("Legacy"), true, 1);
    ASSERT_TRUE(context.save().ok());

    const auto leave = [&](const QString& name) {
        QDir().mkpath(folder);
        writeImportFile(QDir(folder).filePath(QStringLiteral("import.") + name.left(6)), name.toUtf8());
    };
    leave(QStringLiteral("Big5000"));
    leave(QStringLiteral("Mine"));
    QMImportInProgress running(store.model().coordinator(), QStringLiteral("Running"));
    ASSERT_TRUE(running.isRecorded());

    auto worker = store.model().contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    const QMResult<QStringList> removed = QMImportInProgress::removeInterruptedImports(*worker, folder);
    ASSERT_TRUE(removed.ok()) << removed.error().description().toStdString();
    EXPECT_EQ(*removed, QStringList { QStringLiteral("Big5000") });

    const QStringList names = store.journalNames();
    EXPECT_FALSE(names.contains(QStringLiteral("Big5000")));
    for (const char* kept : { "Running", "Mine", "Legacy" })
        EXPECT_TRUE(names.contains(QString::fromUtf8(kept))) << kept;
    // The removed journal's entries went with it.
    EXPECT_EQ(context.countForFetchRequest(QMEntry::fetchRequest()).valueOr(-1), 6);
    EXPECT_EQ(recordsIn(folder).size(), 1) << "only the held record stays";
}

} // namespace
