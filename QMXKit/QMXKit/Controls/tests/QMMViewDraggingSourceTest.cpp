// The dragging source: promised names, file and data excluding each other, never-replacing writes,
// the private copy's place.
#include "QMXKit/Controls/QMMViewDraggingSource.h"

#include "platform/foundation/Files/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Real files in temporary directories show what a dragging source promises, writes and copies.
// This helper creates an input file and returns its URL; the file is closed, and so flushed, when
// the function returns. write() runs one promise to its end and hands back the error, and
// contents() reads what is on disk. The tests pair the two, so that a refused write also has to
// leave the existing bytes alone. Each QTemporaryDir deletes its folder at the end of its test, so
// no path outlives it.
QUrl writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QUrl::fromLocalFile(file.fileName());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker keeps a missing or unreadable file apart from an empty one, which would read as
    // no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An empty result means success. It also starts out empty, so a callback that never came would
// look like success; the count rules that out. The lambda captures locals by reference, so the
// completion has to run before writePromise() returns.
std::optional<QMError> write(QMMViewDraggingSource& source, const QString& path)
{
    std::optional<QMError> result;
    int calls = 0;
    source.writePromise(QUrl::fromLocalFile(path), [&](const std::optional<QMError>& error) {
        result = error;
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    return result;
}

} // namespace

TEST(QMMViewDraggingSource, promised_names_table)
{
    QTemporaryDir dir;
    struct Case {
        std::optional<QString> file;
        bool data;
        std::optional<QString> name;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("IMG_1.heic"), false, std::nullopt, QStringLiteral("Journal Image.heic") },
        { QStringLiteral("IMG_1.heic"), false, QStringLiteral("Trip"), QStringLiteral("Trip.heic") },
        { QStringLiteral("noextension"), false, std::nullopt, QStringLiteral("Journal Image.jpg") },
        { std::nullopt, true, std::nullopt, QStringLiteral("Journal Image.jpg") },
        { std::nullopt, true, QStringLiteral("Harbour"), QStringLiteral("Harbour.jpg") },
    };
    for (const Case& c : cases) {
        QMMViewDraggingSource source;
        // The file is never created, so the promised name has to come from the URL alone. Its
        // extension is kept and its stem replaced: "IMG_1.heic" with the name "Trip" gives
        // "Trip.heic". Without an extension, or with data only, the result ends in ".jpg".
        if (c.file)
            source.setDraggableFileURL(QUrl::fromLocalFile(dir.filePath(*c.file)));
        if (c.data)
            source.setDraggableFileData(QByteArray("jpeg"));
        source.setDraggedFileName(c.name);
        EXPECT_EQ(source.fileName(), c.expected);
    }
}

TEST(QMMViewDraggingSource, url_and_data_exclude_each_other_and_say_so)
{
    QMMViewDraggingSource source;
    QSignalSpy urlChanges(&source, &QMMViewDraggingSource::draggableFileURLChanged);
    QSignalSpy dataChanges(&source, &QMMViewDraggingSource::draggableFileDataChanged);
    source.setDraggableFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")));
    source.setDraggableFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))); // the same: nothing
    EXPECT_EQ(urlChanges.count(), 1);
    // Setting the data clears the URL, and that counts as a change of the URL: its signal count
    // goes from 1 to 2, while the data signal fires once.
    source.setDraggableFileData(QByteArray("bytes"));
    EXPECT_FALSE(source.draggableFileURL());
    EXPECT_EQ(source.draggableFileData(), std::optional<QByteArray>(QByteArray("bytes")));
    EXPECT_EQ(urlChanges.count(), 2) << "the cleared URL was announced";
    EXPECT_EQ(dataChanges.count(), 1);
    EXPECT_EQ(source.sourceOperationMask(true), Qt::CopyAction);
    EXPECT_EQ(source.sourceOperationMask(false), Qt::IgnoreAction) << "never dropped inside the program";
    QMMViewDraggingSource empty;
    EXPECT_EQ(empty.sourceOperationMask(true), Qt::IgnoreAction);
    // With neither a file nor data the drag is refused, even when the view is null.
    EXPECT_EQ(empty.startDragFromView(nullptr, {}), Qt::IgnoreAction);
}

TEST(QMMViewDraggingSource, writing_copies_or_writes_and_never_replaces)
{
    QTemporaryDir dir;
    const QUrl original = writeFile(dir, QStringLiteral("photo.jpg"), QByteArray("original bytes"));
    const QString existing = writeFile(dir, QStringLiteral("taken.jpg"), QByteArray("keep me")).toLocalFile();

    QMMViewDraggingSource file;
    file.setDraggableFileURL(original);
    // write() returns an optional error, so EXPECT_FALSE here means that the write succeeded and
    // EXPECT_TRUE that it failed.
    EXPECT_FALSE(write(file, dir.filePath(QStringLiteral("copy.jpg"))));
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("copy.jpg"))), QByteArray("original bytes"));
    EXPECT_TRUE(write(file, existing)) << "a copy onto an existing file fails";
    EXPECT_EQ(contents(existing), QByteArray("keep me"));

    QMMViewDraggingSource data;
    data.setDraggableFileData(QByteArray("data bytes"));
    EXPECT_FALSE(write(data, dir.filePath(QStringLiteral("data.jpg"))));
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("data.jpg"))), QByteArray("data bytes"));
    const std::optional<QMError> refused = write(data, existing);
    ASSERT_TRUE(refused);
    // The data path must report EEXIST itself; for the file copy above, any error will do.
    EXPECT_EQ(refused->code(), EEXIST);
    EXPECT_EQ(contents(existing), QByteArray("keep me"));

    QMMViewDraggingSource missing;
    missing.setDraggableFileURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.jpg"))));
    // The source file does not exist, so the promise must end in an error rather than in silence.
    EXPECT_TRUE(write(missing, dir.filePath(QStringLiteral("never.jpg"))));

    QMMViewDraggingSource nothing;
    // With nothing to write there is no error, yet the completion must still be called once, as
    // write() checks.
    EXPECT_FALSE(write(nothing, dir.filePath(QStringLiteral("none.jpg"))));
}

TEST(QMMViewDraggingSource, the_private_copy_lies_in_the_private_root_under_the_promised_name)
{
    QTemporaryDir dir;
    QMMViewDraggingSource source;
    source.setDraggableFileURL(writeFile(dir, QStringLiteral("ABCDEF.jpeg"), QByteArray("stored")));
    source.setDraggedFileName(QStringLiteral("Trip"));
    const QMResult<QUrl> copy = source.makePrivateCopy();
    ASSERT_TRUE(copy) << copy.error().description().toStdString();
    const QMResult<QString> root = platform::TemporaryFiles::root();
    ASSERT_TRUE(root);
    // The added slash matters: without it a sibling folder whose name merely begins with the
    // root's name would pass.
    EXPECT_TRUE(copy->toLocalFile().startsWith(*root + QLatin1Char('/'))) << copy->toLocalFile().toStdString();
    EXPECT_FALSE(copy->toLocalFile().startsWith(dir.path()));
    // The stored stem "ABCDEF" must not show in the copy's name, and the extension stays ".jpeg"
    // as stored.
    EXPECT_EQ(QFileInfo(copy->toLocalFile()).fileName(), QStringLiteral("Trip.jpeg"));
    EXPECT_EQ(contents(copy->toLocalFile()), QByteArray("stored"));
    // Each drag its own folder: a second copy does not collide with the first.
    const QMResult<QUrl> again = source.makePrivateCopy();
    ASSERT_TRUE(again);
    // Both copies carry the same promised name, so different URLs mean different folders.
    EXPECT_NE(*again, *copy);
}
