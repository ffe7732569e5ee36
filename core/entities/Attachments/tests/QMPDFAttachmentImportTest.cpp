// PDF documents taken in from bytes and files: digest-named storage shared
// between attachments, the first-page thumbnail, failures that leave the
// data flag alone, the size limit, lookups and the pasteboard.

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/tests/QMAttachmentImportEvents.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/pdf/tests/PdfTestFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Runs PDF imports against a real store in a scratch folder and compares two results of each
// import: the fields of the attachment record, and the files found in QuillmarkPDFAttachments
// beside the store. Source documents lie in a separate folder, so they do not mix with stored
// ones. Bytes go in through importData, files through importDataFromURL, and both end in storage
// named by the MD5 digest plus the type's extension. Write errors come from the static hooks of
// AtomicFile, which outlive a test object and so have to be reset after use.
class QMPDFAttachmentImportTest : public ::testing::Test {
protected:
    QMPDFAttachmentImportTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("pdf-import")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    // A failed ASSERT leaves the test body at once, so a hook may still be set here. Without this
    // reset the next test's writes would fail too.
    ~QMPDFAttachmentImportTest() override { platform::AtomicFile::setHooks({}); }

    // The short-write check matters because a truncated source would still import, just under
    // another digest. ADD_FAILURE marks the test as failed but goes on, since the fatal ASSERT
    // macros cannot be used in a function that returns a value.
    QString writeSource(const QString& name, const QByteArray& bytes) const
    {
        const QString folder = QDir(directory).filePath(QStringLiteral("sources"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << qPrintable(path);
        return path;
    }
    // Hidden files are listed as well, so a temporary dot file left by a failed write would show
    // up in the comparison. A folder that does not exist yet gives an empty list, which lets tests
    // ask before anything was stored.
    QStringList storedFiles() const
    {
        return QDir(QDir(directory).filePath(QStringLiteral("QuillmarkPDFAttachments")))
            .entryList(QDir::Files | QDir::Hidden);
    }
    // The context owns the record, so callers do not delete it. It starts without a type, digest
    // or data flag.
    QMPDFAttachment* newPDF() { return QMPDFAttachment::insertInManagedObjectContext(&store.mainContext()); }

    // Must stay above store: members are initialised in order of declaration, and the store's path
    // is built from this one.
    QString directory;
    QMTestStore store;
};

// An unreadable file gives empty bytes, so a comparison with the expected document fails instead
// of crashing.
QByteArray readPDFTestFile(const QUrl& url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tells a kept file from one replaced by an equal copy, which a comparison of bytes cannot do. A
// failed stat gives 0, so two missing files would look equal unless the caller rules out 0 first.
ino_t inodeOfPDFTestFile(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(QMPDFAttachmentImportTest, bytes_become_the_digest_file_with_size_thumbnail_and_data_flag)
{
    // Has to exist before the import, because the statuses checked at the end are those reported
    // while it is alive.
    QMAttachmentImportEvents events;
    // The two pages differ in shape so that the thumbnail's size reveals which page was drawn.
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(200, 100), QSizeF(100, 100) }, Qt::blue);
    QMPDFAttachment* attachment = newPDF();

    ASSERT_TRUE(attachment->importData(pdf).ok());

    EXPECT_EQ(attachment->md5(), qm_MD5(pdf));
    EXPECT_EQ(attachment->type(), QStringLiteral("pdf"));
    EXPECT_EQ(storedFiles(), QStringList { qm_MD5(pdf) + QStringLiteral(".pdf") });
    EXPECT_EQ(readPDFTestFile(attachment->dataURL()), pdf);
    EXPECT_EQ(attachment->fileSizeValue(), pdf.size());
    EXPECT_EQ(attachment->hasData(), std::optional<bool>(true));
    EXPECT_EQ(attachment->contentType(), QStringLiteral("application/pdf"));

    QMPhotoThumbnail* thumbnail = attachment->thumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->hasThumbnailData(), std::optional<bool>(true));
    // The wide first page, not the square second one, fitted into 500 x 500.
    EXPECT_EQ(thumbnail->widthValue(), 500);
    // 200 x 100 grows by the smaller of 500/200 and 500/100, that is 2.5, to 500 x 250. The square
    // second page would have given 500 x 500.
    EXPECT_EQ(thumbnail->heightValue(), 250);
    const QImage picture = QImage::fromData(thumbnail->thumbnailData(), "JPEG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(500, 250));
    // Samples the centre pixel. JPEG is lossy, so pure blue is checked with bounds instead of
    // exact channel values.
    EXPECT_GT(picture.pixelColor(250, 125).blue(), 200);
    EXPECT_LT(picture.pixelColor(250, 125).red(), 60);

    EXPECT_EQ(events.statuses(), QStringList { QStringLiteral("pdf:success") });
}

TEST_F(QMPDFAttachmentImportTest, a_failed_byte_write_is_reported_and_leaves_the_data_flag_unset)
{
    QMAttachmentImportEvents events;
    QMPDFAttachment* attachment = newPDF();
    // The hook answers with an errno value for whatever path it is given, so the import's write
    // fails with EIO without a damaged disk.
    platform::AtomicFile::setHooks({ [](const QString&) { return EIO; } });
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(100, 100) });

    const QMStatus status = attachment->importData(pdf);
    // Reset straight after the call under test, before an ASSERT can end the test.
    platform::AtomicFile::setHooks({});

    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO)))
        << qPrintable(status.error().description());
    // The flag has three states: true, false and unset. A failed import must not even write false.
    EXPECT_EQ(attachment->hasData(), std::nullopt);
    EXPECT_EQ(attachment->thumbnail(), nullptr);
    EXPECT_EQ(attachment->md5(), qm_MD5(pdf)) << "the digest is kept for a later download";
    EXPECT_TRUE(storedFiles().isEmpty()) << "no partial or temporary file stays";
    // A failed import from bytes reports its error through the returned status alone, with no
    // event. Imports from a file differ here and do send a failed event.
    EXPECT_TRUE(events.statuses().isEmpty());
}

TEST_F(QMPDFAttachmentImportTest, file_names_decide_the_type_and_the_stored_extension)
{
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(120, 80) });
    struct Case {
        const char* sourceName;
        QString presetType;
        QString expectedType;
        QString expectedSuffix;
    };
    // The upper-case PDF becomes the type pdf. The name scan.bin yields no type, so the stored
    // name is the digest with a bare dot. In the third row the type set beforehand survives the
    // unhelpful name and supplies the extension.
    const Case cases[] = {
        { "Report.PDF", QString(), QStringLiteral("pdf"), QStringLiteral(".pdf") },
        { "scan.bin", QString(), QString(), QStringLiteral(".") },
        { "scan.bin", QStringLiteral("pdf"), QStringLiteral("pdf"), QStringLiteral(".pdf") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceName);
        const QString source = writeSource(QString::fromLatin1(c.sourceName), pdf);
        QMPDFAttachment* attachment = newPDF();
        // Skipped for an empty preset so that the type stays untouched instead of being set to an
        // empty string.
        if (!c.presetType.isEmpty())
            attachment->setType(c.presetType);
        // Starts out holding an error. If the completion never ran, this value would remain and
        // the check below would fail, so an empty result proves that it ran and passed no error.
        std::optional<QMError> reported = QMError::fromRecord(QStringLiteral("not called"), 0);
        // The completion writes to a local variable by reference, which works because it runs
        // before this call returns.
        attachment->importDataFromURL(
            QUrl::fromLocalFile(source), [&reported](std::optional<QMError> error) { reported = error; });
        EXPECT_FALSE(reported.has_value()) << "the completion ran, with no error, before the call returned";
        EXPECT_EQ(attachment->type(), c.expectedType);
        EXPECT_EQ(attachment->md5(), qm_MD5(pdf));
        EXPECT_EQ(attachment->dataURL().fileName(), qm_MD5(pdf) + c.expectedSuffix);
        EXPECT_EQ(readPDFTestFile(attachment->dataURL()), pdf);
        EXPECT_EQ(attachment->hasData(), std::optional<bool>(true));
        EXPECT_NE(attachment->thumbnail(), nullptr) << "the name does not matter to the thumbnail";
    }
}

TEST_F(QMPDFAttachmentImportTest, the_same_document_twice_shares_one_file)
{
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(100, 150) });
    const QString source = writeSource(QStringLiteral("shared.pdf"), pdf);
    QMPDFAttachment* first = newPDF();
    ASSERT_TRUE(first->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    const ino_t firstInode = inodeOfPDFTestFile(first->dataURL().toLocalFile());
    // Rules out the 0 of a failed stat; otherwise two failures would pass as one shared file
    // further down.
    ASSERT_NE(firstInode, ino_t(0));

    QMPDFAttachment* second = newPDF();
    ASSERT_TRUE(second->importDataFromURL(QUrl::fromLocalFile(source)).ok());

    EXPECT_EQ(second->md5(), first->md5());
    EXPECT_EQ(second->hasData(), std::optional<bool>(true));
    // Two records but a single name in the folder: the digest alone decides the name, so equal
    // bytes meet in one file.
    EXPECT_EQ(storedFiles(), QStringList { qm_MD5(pdf) + QStringLiteral(".pdf") });
    EXPECT_EQ(inodeOfPDFTestFile(second->dataURL().toLocalFile()), firstInode) << "the present file is kept";
}

TEST_F(QMPDFAttachmentImportTest, a_stored_file_with_other_bytes_under_the_digest_name_is_replaced)
{
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(100, 150) });
    QMPDFAttachment* attachment = newPDF();
    // Set before asking for the URL, because the extension comes from the type. Without it the
    // damaged file would lie under a name ending in a bare dot, and the import would never meet
    // it.
    attachment->setType(QStringLiteral("pdf"));
    const QUrl target = attachment->dataURLForMD5(qm_MD5(pdf));
    ASSERT_FALSE(target.isEmpty());
    // Puts half of the document under the full document's digest name. An import that trusted the
    // name alone would keep these bytes and still report success.
    ASSERT_TRUE(platform::AtomicFile::write(target.toLocalFile(), pdf.left(pdf.size() / 2)).ok());

    ASSERT_TRUE(attachment->importDataFromURL(QUrl::fromLocalFile(writeSource(QStringLiteral("a.pdf"), pdf))).ok());
    EXPECT_EQ(readPDFTestFile(target), pdf) << "a truncated file is no copy of the document";
}

TEST_F(QMPDFAttachmentImportTest, importing_the_own_storage_file_copies_nothing_and_finishes)
{
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(300, 300) });
    QMPDFAttachment* attachment = newPDF();
    attachment->setType(QStringLiteral("pdf"));
    const QUrl own = attachment->dataURLForMD5(qm_MD5(pdf));
    // Written directly to the place where an import would store it, so source and destination are
    // the same path in the next step.
    ASSERT_TRUE(platform::AtomicFile::write(own.toLocalFile(), pdf).ok());
    const ino_t inode = inodeOfPDFTestFile(own.toLocalFile());

    // Copying a file onto itself could destroy it. The unchanged inode shows that it was left in
    // place, while size, thumbnail and data flag show that the remaining steps still ran.
    ASSERT_TRUE(attachment->importDataFromURL(own).ok());

    EXPECT_EQ(inodeOfPDFTestFile(own.toLocalFile()), inode);
    EXPECT_EQ(attachment->fileSizeValue(), pdf.size());
    EXPECT_NE(attachment->thumbnail(), nullptr);
    EXPECT_EQ(attachment->hasData(), std::optional<bool>(true));
}

TEST_F(QMPDFAttachmentImportTest, a_file_that_is_no_pdf_imports_without_thumbnail)
{
    // The source is named n.pdf, so the type is settled by the name while the content cannot be
    // rendered. The import does not validate the bytes; a missing thumbnail is no failure.
    const QByteArray text("Dear diary, this is not a PDF at all.\n");
    QMPDFAttachment* attachment = newPDF();
    ASSERT_TRUE(attachment->importDataFromURL(QUrl::fromLocalFile(writeSource(QStringLiteral("n.pdf"), text))).ok());
    EXPECT_EQ(attachment->md5(), qm_MD5(text));
    EXPECT_EQ(attachment->fileSizeValue(), text.size());
    EXPECT_EQ(attachment->hasData(), std::optional<bool>(true));
    EXPECT_EQ(attachment->thumbnail(), nullptr);
    // Asks the renderer directly: it answers with no value for such a file, which is why the
    // attachment above has no thumbnail.
    EXPECT_EQ(QMPDFAttachment::firstPageThumbnailData(attachment->dataURL(), QSize(500, 500)), std::nullopt);
}

TEST_F(QMPDFAttachmentImportTest, file_import_failures_reach_the_completion_and_leave_the_data_flag_unset)
{
    QMAttachmentImportEvents events;
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(100, 100) });
    const QString source = writeSource(QStringLiteral("fine.pdf"), pdf);

    // A source that cannot be opened changes nothing.
    QMPDFAttachment* missing = newPDF();
    const QMStatus noSource
        = missing->importDataFromURL(QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("gone.pdf"))));
    ASSERT_FALSE(noSource.ok());
    // The digest is taken from the source's bytes, so an unreadable source leaves none. A failed
    // write from memory is different and keeps the digest.
    EXPECT_TRUE(missing->md5().isEmpty());
    EXPECT_EQ(missing->hasData(), std::nullopt);
    EXPECT_FALSE(missing->importDataFromURL(QUrl::fromLocalFile(directory)).ok()) << "a folder is no document";

    // A failed copy is reported; nothing half-copied stays.
    QMPDFAttachment* unlucky = newPDF();
    // The source can be read here and the failure hits the copy, so this covers a later step than
    // the missing file above.
    platform::AtomicFile::setHooks({ [](const QString&) { return ENOSPC; } });
    const QMStatus noCopy = unlucky->importDataFromURL(QUrl::fromLocalFile(source));
    platform::AtomicFile::setHooks({});
    ASSERT_FALSE(noCopy.ok());
    EXPECT_TRUE(noCopy.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOSPC)));
    EXPECT_EQ(unlucky->hasData(), std::nullopt);
    EXPECT_EQ(unlucky->thumbnail(), nullptr);
    EXPECT_TRUE(storedFiles().isEmpty());

    // Without a context there is no storage location: an error, not a
    // success with nothing stored.
    const auto detached = std::dynamic_pointer_cast<QMPDFAttachment>(newPDF()->copy());
    ASSERT_TRUE(detached);
    ASSERT_EQ(detached->managedObjectContext(), nullptr);
    EXPECT_FALSE(detached->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    EXPECT_NE(detached->hasData(), std::optional<bool>(true));
    EXPECT_FALSE(detached->importData(pdf).ok());
    EXPECT_NE(detached->hasData(), std::optional<bool>(true));

    // The four are the missing file, the folder, the failed copy and the file import without a
    // context. The fifth failure, importData on the detached record, adds nothing.
    EXPECT_EQ(events.statuses(), QStringList(4, QStringLiteral("pdf:failed")))
        << "file imports report each failure; the failed byte import reports none";
}

TEST_F(QMPDFAttachmentImportTest, the_size_limit_takes_exactly_250000000_bytes)
{
    struct Case {
        qint64 size;
        bool within;
    };
    // The middle rows lie on both sides of the edge: 250,000,000 bytes still pass and one more
    // byte does not, so the limit is inclusive.
    const Case cases[] = { { 0, true }, { 250'000'000, true }, { 250'000'001, false }, { 300'000'000, false } };
    const QString path = QDir(directory).filePath(QStringLiteral("big.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QFile file(path);
        // Opening for writing empties the file left by the previous row, so each row grows it from
        // zero.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size)); // sparse: no real disk space
        file.close();
        EXPECT_EQ(QMPDFAttachment::fileSizeOf(QUrl::fromLocalFile(path)), c.size);
        EXPECT_EQ(QMPDFAttachment::pdfIsWithinSizeLimit(QUrl::fromLocalFile(path)), c.within);
    }
    QFile::remove(path);
    const QUrl nowhere = QUrl::fromLocalFile(path);
    // A missing file and an empty one both give 0, so the size alone does not tell whether the
    // document exists.
    EXPECT_EQ(QMPDFAttachment::fileSizeOf(nowhere), 0);
    EXPECT_TRUE(QMPDFAttachment::pdfIsWithinSizeLimit(nowhere)) << "an unreadable size counts as 0";
}

TEST_F(QMPDFAttachmentImportTest, moment_urls_find_only_pdf_attachments)
{
    auto& context = store.mainContext();
    QMPDFAttachment* attachment = newPDF();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    QMTestStore::save(context);

    // Written out by hand to pin the form of the link: empty host, then the kind, then the
    // identifier. The next check goes through the function that builds such links, so the two
    // forms must agree.
    const QUrl url(QStringLiteral("quillmark-moment:///pdfAttachment/") + attachment->identifier());
    EXPECT_EQ(QMPDFAttachment::existingPDFAttachmentFromMomentURL(url, context), attachment);
    EXPECT_EQ(QMPDFAttachment::existingPDFAttachmentFromMomentURL(
                  QMPDFAttachment::momentURLWithIdentifier(attachment->identifier()), context),
        attachment);
    // The identifier is real but belongs to a photo. The lookup must filter by kind, or a photo
    // would be handed out as a PDF attachment.
    EXPECT_EQ(QMPDFAttachment::existingPDFAttachmentWithIdentifier(photo->identifier(), context), nullptr);
    EXPECT_EQ(QMPDFAttachment::existingPDFAttachmentFromMomentURL(
                  QUrl(QStringLiteral("quillmark-moment:///pdfAttachment/0123456789ABCDEF0123456789ABCDEF")), context),
        nullptr);
}

TEST_F(QMPDFAttachmentImportTest, the_pasteboard_offers_a_copy_under_the_display_name)
{
    // The exports folder lies outside the scratch directory and can hold copies from another test,
    // so it is emptied before and after.
    QMURLUtilities::removeTempExportsDirectory();
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(100, 100) });
    QMPDFAttachment* attachment = newPDF();
    ASSERT_TRUE(attachment->importData(pdf).ok());

    // With no display name set, the stored file itself is offered under its digest name, and no
    // copy is needed.
    EXPECT_EQ(attachment->pasteboardPropertyListForType(UTTypeFileURL),
        std::optional<QString>(attachment->dataURL().toString(QUrl::FullyEncoded)));

    attachment->addFileNameFrom(QStringLiteral("Invoice"));
    EXPECT_EQ(attachment->pdfName(), QStringLiteral("Invoice"));
    // With a name set, the URL leads to a copy in Exports called after that name, with .pdf added.
    const std::optional<QString> offered = attachment->pasteboardPropertyListForType(UTTypeFileURL);
    ASSERT_TRUE(offered.has_value());
    EXPECT_TRUE(offered->endsWith(QStringLiteral("Exports/Invoice.pdf"))) << qPrintable(*offered);
    EXPECT_EQ(readPDFTestFile(QUrl(*offered)), pdf);

    EXPECT_EQ(attachment->pasteboardPropertyListForType(QuillmarkMomentURL_UTI),
        std::optional<QString>(attachment->momentURL().toString(QUrl::FullyEncoded)));
    // A type the attachment cannot supply gives no value, not an empty string.
    EXPECT_EQ(attachment->pasteboardPropertyListForType(UTTypeJPEG), std::nullopt);
    EXPECT_EQ(newPDF()->pasteboardPropertyListForType(UTTypeFileURL), std::nullopt) << "no file, no URL";
    QMURLUtilities::removeTempExportsDirectory();
}

// Two documents of one name: every offer is a fresh copy of the document's
// own bytes, never an earlier copy under that name, and it lies in the
// private temporary root (where no other local user can put a file),
// readable by this user alone.
TEST_F(QMPDFAttachmentImportTest, every_pasteboard_copy_is_fresh_and_private)
{
    const QByteArray first = pdftest::pdfWithPages({ QSizeF(100, 100) }, Qt::red);
    const QByteArray second = pdftest::pdfWithPages({ QSizeF(300, 100) }, Qt::green);
    // Guards the test itself: with equal bytes, a stale copy of the other document would go
    // unnoticed.
    ASSERT_NE(first, second);
    QMPDFAttachment* one = newPDF();
    QMPDFAttachment* other = newPDF();
    ASSERT_TRUE(one->importData(first).ok());
    ASSERT_TRUE(other->importData(second).ok());
    one->addFileNameFrom(QStringLiteral("Invoice"));
    other->addFileNameFrom(QStringLiteral("Invoice"));

    // Turns a missing offer into an empty URL, which the isLocalFile check rejects, so the test
    // stops there instead of reading an empty optional.
    const auto offer = [](QMPDFAttachment* attachment) {
        const std::optional<QString> text = attachment->pasteboardPropertyListForType(UTTypeFileURL);
        return text ? QUrl(*text) : QUrl();
    };
    const QString privateRoot = *platform::TemporaryFiles::root();
    // The order matters. Both documents export to Invoice.pdf, so the third offer comes after that
    // path has held the second document and must bring back the first one's bytes.
    const struct {
        const char* name;
        QMPDFAttachment* attachment;
        const QByteArray& bytes;
    } offers[] = {
        { "first document", one, first },
        { "second document of the same name", other, second },
        { "first document again", one, first },
    };
    for (const auto& o : offers) {
        const QUrl url = offer(o.attachment);
        ASSERT_TRUE(url.isLocalFile()) << o.name;
        EXPECT_EQ(readPDFTestFile(url), o.bytes) << o.name;
        // The slash is part of the comparison so that a sibling folder whose name merely begins
        // like the root does not match.
        EXPECT_TRUE(url.toLocalFile().startsWith(privateRoot + QLatin1Char('/'))) << o.name;
        EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("Exports/Invoice.pdf"))) << o.name;
        // Masks out the read bits of group and others; either one left set makes the result
        // nonzero.
        EXPECT_EQ(QFile::permissions(url.toLocalFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
            << o.name;
    }
}

TEST_F(QMPDFAttachmentImportTest, json_carries_the_display_name)
{
    // Nothing was imported or named, so this also shows that both keys are present for an empty
    // attachment. A photo lacks pdfName, so the key belongs to the PDF kind.
    QMPDFAttachment* attachment = newPDF();
    const QMJSONProps props = attachment->jsonProps();
    EXPECT_TRUE(props.contains(QStringLiteral("pdfName")));
    EXPECT_TRUE(props.contains(QStringLiteral("md5")));
    EXPECT_FALSE(
        QMPhoto::insertInManagedObjectContext(&store.mainContext())->jsonProps().contains(QStringLiteral("pdfName")));
}
