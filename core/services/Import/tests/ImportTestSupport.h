#pragma once
// Fixtures of the import tests: a shared data model on a store file in a
// scratch folder (attachment storage lands beside it), export documents
// framed as the JSON exporter frames them, small archives with optional
// link entries, and running an importer to its completion.

#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMImporter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace importtest {

// The shared data model of one test, on a store in its own scratch folder;
// the one before is restored afterwards.
class ImportStore {
public:
    explicit ImportStore(const QString& label)
        : m_directory(testsupport::makeScratchDirectory(label))
        , m_previous(QMDataModel::sharedDataModel())
    {
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
            if (prefs)
                QMPrefs::setSharedPrefs(*prefs);
        }
        m_model = std::make_shared<QMDataModel>();
        EXPECT_TRUE(m_model->prepareStoreAtURL(QUrl::fromLocalFile(path(QStringLiteral("Quillmark.sqlite")))).ok());
        QMDataModel::setSharedDataModel(m_model);
    }
    ~ImportStore() { QMDataModel::setSharedDataModel(m_previous); }
    ImportStore(const ImportStore&) = delete;
    ImportStore& operator=(const ImportStore&) = delete;

    QString path(const QString& name) const { return QDir(m_directory).filePath(name); }
    QMDataModel& model() const { return *m_model; }
    QMManagedObjectContext& context() const { return m_model->mainContext(); }
    // The files in the photo storage folder.
    QStringList storedPhotos() const
    {
        return QDir(path(QStringLiteral("QuillmarkPhotos"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Every journal named `name`, read afresh from the store: the main
    // context is reset, so objects read before are gone.
    QList<QMJournal*> journalsNamed(const QString& name) const
    {
        QList<QMJournal*> found;
        context().reset();
        for (QMJournal* journal : QMJournal::allJournalsInContext(context())) {
            if (journal->name() == name)
                found.append(journal);
        }
        return found;
    }
    QStringList journalNames() const
    {
        QStringList names;
        context().reset();
        for (QMJournal* journal : QMJournal::allJournalsInContext(context()))
            names.append(journal->name());
        names.sort();
        return names;
    }
    // The entries of the only journal named `name`, oldest first.
    QList<QMEntry*> entriesOf(const QString& name) const
    {
        const QList<QMJournal*> journals = journalsNamed(name);
        if (journals.size() != 1)
            return {};
        QList<QMEntry*> entries = journals.first()->entries();
        std::sort(entries.begin(), entries.end(),
            [](QMEntry* a, QMEntry* b) { return a->creationDate() < b->creationDate(); });
        return entries;
    }

private:
    QString m_directory;
    std::shared_ptr<QMDataModel> m_previous;
    std::shared_ptr<QMDataModel> m_model;
};

// Starts the import and runs the main queue until its completion ran.
inline std::optional<QMError> runImport(const std::shared_ptr<QMImporter>& importer)
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::optional<QMError>>();
    importer->startImport([finished, result](const std::optional<QMError>& error) {
        *result = error;
        finished->store(true);
    });
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return finished->load(); }, std::chrono::seconds(60)))
        << "the import did not finish";
    return *result;
}

// One export document: the exporter's framing around the entry objects.
inline QByteArray exportDocument(const QList<QJsonObject>& entries)
{
    QByteArray document = "{\n\"metadata\" : {\n  \"version\" : \"1.0\"\n},\n\"entries\" : [\n";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            document += ",\n";
        document += QJsonDocument(entries[i]).toJson(QJsonDocument::Indented).trimmed();
    }
    document += "\n]}";
    return document;
}

// A flat-coloured JPEG.
inline QByteArray smallJPEG(QRgb colour = qRgb(40, 120, 200))
{
    return QMTestJPEG(QColor(colour), QSize(8, 6));
}

struct ArchiveEntry {
    QByteArray name;
    QByteArray content; // for a link: its target
    bool symlink = false;
};

// Writes a ZIP archive of the entries; a link entry carries the Unix
// link mode in its external attributes, as archivers store links.
inline void writeImportArchive(const QString& path, const std::vector<ArchiveEntry>& entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    for (const ArchiveEntry& entry : entries) {
        zip_source_t* source
            = zip_source_buffer(archive, entry.content.constData(), zip_uint64_t(entry.content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, 0);
        ASSERT_GE(index, 0) << entry.name.constData() << ": " << zip_strerror(archive);
        if (entry.symlink) {
            ASSERT_EQ(zip_file_set_external_attributes(
                          archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16),
                0);
        }
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Gives the member `from` the name `to` (of the same length) in the local
// and the central header: the way to an archive with two members of one
// name, which archivers refuse to write.
inline void renameArchiveMember(const QString& path, const QByteArray& from, const QByteArray& to)
{
    ASSERT_EQ(from.size(), to.size());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.count(from), 2) << from.constData();
    bytes.replace(from, to);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readImportFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeImportFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

} // namespace importtest
