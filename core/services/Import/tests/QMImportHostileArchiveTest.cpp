// Archives made to break out of the working folder or to slip files into
// attachment storage: nothing lands outside, nothing of a refused archive
// is imported, and the failure is reported.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Import/QMImportJSON.h"

#include <QDirIterator>

#include <unistd.h>
#include <QJsonArray>

using namespace importtest;

namespace {

// Every path below `root`, links included, without following them.
QStringList importTreeOf(const QString& root)
{
    QStringList paths;
    // Hidden and System add dot files and, on Unix, broken links and sockets, which a plain
    // listing leaves out.
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(root).relativeFilePath(it.next()));
    // QDirIterator promises no order; sorting lets a listing from before a run be compared with
    // one from after it.
    paths.sort();
    return paths;
}

TEST(ImportHostileArchive, nothing_lands_outside_the_working_folder_and_nothing_of_a_refused_archive_is_imported)
{
    ImportStore store(QStringLiteral("import-hostile"));
    const QString outside = store.path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    // A well-formed export document, so an importer that read it through the link would make a
    // journal, which the checks on journal names would show.
    const QByteArray secretDocument = exportDocument({ QJsonObject { { "text", "secret" } } });
    writeImportFile(outside + "/secret.json", secretDocument);
    const QByteArray good = exportDocument({ QJsonObject { { "text", "fine" } } });

    // An empty escapeName drops the check beside the working folder: the absolute path is covered
    // by the listing of "outside" instead. An empty member drops the checks on the error's kind
    // and wording, so the link case asks just for an error.
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> entries;
        std::string escapeName; // a path beside the working folder that must not appear
        QByteArray member; // the member the error names; empty: none asked
    };
    const QByteArray outsideTarget = QFile::encodeName(outside + "/secret.json");
    // Where a good document stands before the refused member, an importer that took members one by
    // one would leave a journal behind. "photos/../../escaped2.json" goes down into photos, back
    // up to the working folder and then one level above it. In the link case the content is the
    // target path and the third field makes the member a link.
    const std::vector<Case> cases {
        { "parent", { { "Good.json", good }, { "../escaped.json", good } }, "escaped.json", "../escaped.json" },
        { "nested parent", { { "Good.json", good }, { "photos/../../escaped2.json", good } }, "escaped2.json",
            "photos/../../escaped2.json" },
        { "absolute", { { "Good.json", good }, { QFile::encodeName(outside) + "/absolute.json", good } }, "",
            QFile::encodeName(outside) + "/absolute.json" },
        { "link to a document outside", { { "Evil.json", outsideTarget, true } }, "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = store.path(QStringLiteral("hostile.zip"));
        writeImportArchive(archive, c.entries);
        auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archive));
        // The folder one "../" above the working folder, where the escaping names would land.
        // cleanPath() drops a trailing slash first, as QFileInfo("a/b/").path() is "a/b" and not
        // "a".
        const QString workingParent = QFileInfo(QDir::cleanPath(importer->workingDirURL().toLocalFile())).path();
        // For user id 1000 the folder ends in "/quillmark-1000". The test stops if it does not,
        // since the listings below would then be of some other folder.
        ASSERT_TRUE(workingParent.endsWith(QStringLiteral("/quillmark-%1").arg(::getuid())));
        // Both listings have to be taken before runImport(), as they are what the state after the
        // run is measured against.
        const QStringList besideBefore = QDir(workingParent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList outsideBefore = importTreeOf(outside);

        const std::optional<QMError> error = runImport(importer);

        EXPECT_TRUE(error.has_value());
        if (error && !c.member.isEmpty()) {
            // The error says which member and why, not just a code.
            EXPECT_TRUE(error->is(QMZipHelperErrorDomain, QMZipHelperRefusedArchiveCode))
                << error->description().toStdString();
            // The member is named as the archive spells it, dot segments included, not as a
            // resolved path.
            EXPECT_EQ(error->userInfo().value(QMZipHelperMemberKey).toString(), QString::fromUtf8(c.member));
            EXPECT_TRUE(error->localizedDescription().contains(QString::fromUtf8(c.member)))
                << error->localizedDescription().toStdString();
            EXPECT_TRUE(error->localizedDescription().contains(QStringLiteral("outside")))
                << error->localizedDescription().toStdString();
        }
        EXPECT_TRUE(importer->journalNamesCompleted().isEmpty());
        // The store is shared by the cases, so a journal left behind by one of them also fails
        // those after it.
        EXPECT_TRUE(store.journalNames().isEmpty()) << store.journalNames().join(", ").toStdString();
        EXPECT_EQ(importer->totalEntryCount(), 0);
        EXPECT_EQ(importTreeOf(outside), outsideBefore);
        // The tree holds names only; an overwritten secret.json would keep its name, so its
        // content is compared separately.
        EXPECT_EQ(readImportFile(outside + "/secret.json"), secretDocument);
        if (!c.escapeName.empty()) {
            EXPECT_FALSE(QFileInfo::exists(workingParent + "/" + QString::fromStdString(c.escapeName)));
        }
        const QStringList besideAfter = QDir(workingParent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // New names that begin with "quillmarkdir." are accepted; any other name must have been
        // there before the run.
        for (const QString& name : besideAfter) {
            EXPECT_TRUE(besideBefore.contains(name) || name.startsWith("quillmarkdir.")) << name.toStdString();
        }
        // No link was made anywhere in the working folder.
        for (const QString& path : importTreeOf(importer->workingDirURL().toLocalFile())) {
            EXPECT_FALSE(QFileInfo(importer->workingDirURL().toLocalFile() + "/" + path).isSymLink())
                << path.toStdString();
        }
    }
}

TEST(ImportHostileArchive, an_archive_over_the_entry_limit_is_refused_before_anything_is_written)
{
    ImportStore store(QStringLiteral("import-bomb"));
    std::vector<ArchiveEntry> entries { { "Bomb.json", exportDocument({ QJsonObject { { "text", "x" } } }) } };
    // With the document these make 21 members against a limit of 10. They are empty, so it is
    // their number and not their size that goes over.
    for (int i = 0; i < 20; ++i)
        entries.push_back({ "pdfs/f" + QByteArray::number(i) + ".pdf", "" });
    const QString archive = store.path(QStringLiteral("bomb.zip"));
    writeImportArchive(archive, entries);

    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archive));
    QMZipExtractionLimits limits;
    limits.maximumEntryCount = 10;
    // Has to be set before the run, which is when the archive is unpacked.
    importer->setExtractionLimits(limits);
    const std::optional<QMError> error = runImport(importer);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(store.journalNames().isEmpty());
    // A total of 0 shows that the refusal came before attachment files were counted as work to do.
    EXPECT_EQ(importer->attachmentFileProgress()->totalUnitCount(), 0);
    EXPECT_TRUE(QDir(store.path("QuillmarkPDFAttachments")).isEmpty());
}

TEST(ImportHostileArchive, media_that_do_not_match_their_digest_name_are_skipped_and_their_own_attachments_go)
{
    ImportStore store(QStringLiteral("import-media-names"));
    const QByteArray photo = smallJPEG();
    const QString digest = qm_MD5(photo);
    // An image with other bytes than photo, to be stored under the digest of photo, so the digest
    // is what tells them apart.
    const QByteArray planted = smallJPEG(qRgb(255, 0, 0));

    struct Case {
        const char* name;
        QByteArray entry;
        QByteArray content;
        bool link = false;
    };
    // Each case departs from an ordinary photo member in one way: its name, its bytes, or being a
    // link, whose content is then the target path.
    const std::vector<Case> cases {
        { "not a digest name", "photos/holiday.jpeg", photo },
        { "other bytes under the digest name", "photos/" + digest.toUtf8() + ".jpeg", planted },
        { "a link under the digest name", "photos/" + digest.toUtf8() + ".jpeg", "/etc/passwd", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Photos left by an earlier case would spoil the check for an empty photo folder below.
        for (const QString& name : store.storedPhotos())
            QFile::remove(store.path("QuillmarkPhotos/" + name));
        // The document's file name becomes the journal's name, so "not a digest name" imports into
        // "not_a_digest_name" and entriesOf() finds the entries of this case alone in the shared
        // store.
        const QString journal = QString::fromLatin1(c.name).replace(' ', '_');
        QJsonObject object { { "text", "with photo" } };
        // The three documents declare the same photo with the digest of the true bytes; what
        // differs is the file packed beside them.
        object["photos"] = QJsonArray { QJsonObject {
            { "identifier", "0123456789ABCDEF0123456789ABCDEF" }, { "md5", digest }, { "type", "jpeg" } } };
        const QString archive = store.path(QStringLiteral("media.zip"));
        writeImportArchive(
            archive, { { journal.toUtf8() + ".json", exportDocument({ object }) }, { c.entry, c.content, c.link } });

        auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archive));
        // The run has to succeed: unlike a member path that leads outside, an unusable media file
        // is skipped and listed while its entry is still imported.
        ASSERT_FALSE(runImport(importer).has_value());
        EXPECT_EQ(importer->skippedMediaFiles(), QStringList { QString::fromUtf8(c.entry) });
        EXPECT_EQ(importer->mediaMovedCount(), 0);
        EXPECT_TRUE(store.storedPhotos().isEmpty()) << store.storedPhotos().join(", ").toStdString();

        // The file refused under the attachment's own name takes its row
        // along; one under another name was never its file.
        const QList<QMEntry*> imported = store.entriesOf(journal);
        ASSERT_EQ(imported.size(), 1);
        // False for "photos/holiday.jpeg", whose entry keeps one photo row without data; true for
        // the other two cases, where no row is left.
        const bool underItsName = c.entry.contains(digest.toUtf8());
        ASSERT_EQ(imported[0]->photos().size(), underItsName ? 0 : 1);
        if (!underItsName) {
            EXPECT_FALSE(imported[0]->photos().values().first()->hasDataValue());
        }
    }
}

} // namespace

// A small deflated document that inflates past what one member may hold is
// refused while it unpacks, and the error names it.
TEST(ImportHostileArchive, a_member_that_inflates_too_far_is_refused_by_name)
{
    ImportStore store(QStringLiteral("import-inflate"));
    QByteArray document = exportDocument({ QJsonObject { { "text", "x" } } });
    // Puts 3145728 spaces after the opening brace, where JSON allows white space, so the document
    // stays valid and nothing but its size can get it refused.
    document.insert(1, QByteArray(3 << 20, ' '));
    const QString archive = store.path(QStringLiteral("inflate.zip"));
    writeImportArchive(archive,
        { { "Small.json", exportDocument({ QJsonObject { { "text", "y" } } }) }, { "Spaces.json", document } });
    // A precondition of the test: the archive is under 65536 bytes, far below the limit set next,
    // so only the unpacked size can exceed it.
    ASSERT_LT(QFileInfo(archive).size(), 64 << 10);

    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archive));
    QMZipExtractionLimits limits;
    // 1048576 bytes, the number the message has to quote; the spaces alone are three times that.
    limits.maximumEntryBytes = 1 << 20;
    importer->setExtractionLimits(limits);
    const std::optional<QMError> error = runImport(importer);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->is(QMZipHelperErrorDomain, QMZipHelperRefusedArchiveCode)) << error->description().toStdString();
    EXPECT_EQ(error->userInfo().value(QMZipHelperMemberKey).toString(), QStringLiteral("Spaces.json"));
    EXPECT_TRUE(error->localizedDescription().contains(QStringLiteral("more than 1048576 bytes")))
        << error->localizedDescription().toStdString();
    // Small.json is within the limit and comes first, yet it must not be imported either.
    EXPECT_TRUE(store.journalNames().isEmpty()) << store.journalNames().join(", ").toStdString();
}
