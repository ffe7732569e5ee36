// URL utilities: relative paths, quote-escaped and escaped strings, cloud placeholders, the single
// newline byte and the exports folder.
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/Store/tests/LogCapture.h"

#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks the URL helpers one by one, mostly through tables whose rows pair an input with its
// expected answer, a null expected value standing for "no result". This small helper turns literal
// paths into local file URLs, so inputs and expectations are built the same way. The exports and
// pending-media tests touch the disk instead, working in scratch directories. The exports test
// also depends on a folder that outlives a single call, so it empties that folder before its first
// check and again at the end.
QUrl file(const char* path)
{
    return QUrl::fromLocalFile(QString::fromLatin1(path));
}

TEST(QMURLUtilities, relative_paths)
{
    const struct {
        const char* url;
        const char* base; // nullptr: no base
        // A base that ends in a slash is a directory; one that does not loses its last component,
        // so "/a/b/" and "/a/b/store.sqlite" both give "c/d.jpg". From "/a/b/c/" to "/a/d/e" the
        // path climbs two levels to "/a" and then goes down into "d/e". A URL equal to its base
        // gives an empty path, and without a base the full path comes back.
        const char* expected;
    } cases[] = {
        { "/a/b/c/d.jpg", "/a/b/", "c/d.jpg" },
        { "/a/b/c/d.jpg", "/a/b/store.sqlite", "c/d.jpg" },
        { "/a/d/e", "/a/b/c/", "../../d/e" },
        { "/a/b/c/", "/a/b/c/", "" },
        { "/a/b/c/", "/a/", "b/c/" },
        { "/x/y", "/a/b/", "../../x/y" },
        { "/a/b/c/d.jpg", nullptr, "/a/b/c/d.jpg" },
    };
    for (const auto& c : cases) {
        // The explicit optional gives both branches of the conditional a common type; a bare QUrl
        // beside nullopt would not compile.
        const std::optional<QUrl> base = c.base ? std::optional(file(c.base)) : std::nullopt;
        EXPECT_EQ(QMURLUtilities::path(file(c.url), base), QString::fromLatin1(c.expected))
            << c.url << " vs " << (c.base ? c.base : "-");
    }
}

TEST(QMURLUtilities, quote_escaped_strings)
{
    // An apostrophe is legal in a URL and ordinary encoding leaves it alone, so the %27 has to
    // come from the helper itself.
    EXPECT_TRUE(QMURLUtilities::absoluteStringWithQuotesPercentEscaped(file("/tmp/it's.txt"))
                    .endsWith(QStringLiteral("it%27s.txt")));
    EXPECT_EQ(QMURLUtilities::absoluteStringWithQuotesPercentEscaped(file("/tmp/say \"hi\".txt")),
        QStringLiteral("file:///tmp/say%20%22hi%22.txt"));
    const QString web
        = QMURLUtilities::absoluteStringWithQuotesPercentEscaped(QUrl(QStringLiteral("https://x.test/it's")));
    // A URL that is not a file URL gives an empty string that is not null. isEmpty() is true for
    // both kinds, so the null check is what tells them apart.
    EXPECT_TRUE(web.isEmpty() && !web.isNull());
}

TEST(QMURLUtilities, escaping_strings)
{
    const struct {
        const char* text;
        // Stray characters are escaped while valid escapes stay as they are: "a%20b" must not
        // become "a%2520b", and "#" keeps its role as fragment mark. A percent sign without two
        // hex digits after it, as in "a%2" or "a%zz", refuses the whole string.
        const char* expected; // nullptr: none
    } cases[] = {
        { "a b#c", "a%20b#c" }, { "a%2", nullptr }, { "a%zz", nullptr }, { "a%20b", "a%20b" },
        { "https://x.test/p?q=a b&r=(1)", "https://x.test/p?q=a%20b&r=(1)" },
        { "%FF", nullptr }, // not UTF-8 once decoded
    };
    for (const auto& c : cases) {
        const std::optional<QUrl> url = QMURLUtilities::URLByEscapingString(QString::fromLatin1(c.text));
        if (!c.expected) {
            EXPECT_FALSE(url) << c.text;
            continue;
        }
        // A fatal check, because the next line dereferences the optional.
        ASSERT_TRUE(url) << c.text;
        // The default format of toString() would show %20 as a space again and hide the escaping
        // under test.
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
    }
}

TEST(QMURLUtilities, cloud_placeholders)
{
    const struct {
        const char* path;
        // A placeholder carries both a leading dot and the suffix, so ".diary.jpg.icloud" loses
        // both and becomes "diary.jpg". Names that would end up empty, or that lack the suffix,
        // come back unchanged.
        const char* expected;
    } cases[] = {
        { "/d/.diary.jpg.icloud", "/d/diary.jpg" }, { "/d/diary.jpg", "/d/diary.jpg" }, { "/d/.icloud", "/d/.icloud" },
        { "/d/x.icloud", "/d/x.icloud" }, // nothing left once the first character goes
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMURLUtilities::originalURLForiCloudURL(file(c.path)), file(c.expected)) << c.path;
}

TEST(QMURLUtilities, single_newline_byte)
{
    const struct {
        QByteArray data;
        // Both length and content count: "\r\n" and "\n\n" end in a line feed but hold two bytes.
        bool expected;
    } cases[] = { { "\n", true }, { "", false }, { "\r\n", false }, { "\n\n", false }, { "a", false } };
    for (const auto& c : cases)
        EXPECT_EQ(QMURLUtilities::isSingleNewlineByte(c.data), c.expected) << c.data.toStdString();
}

TEST(QMURLUtilities, exports_folder)
{
    // A copy left by an earlier run would otherwise still be in the folder and could blur the
    // checks below.
    QMURLUtilities::removeTempExportsDirectory();
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("exports"));
    QFile source(scratch + QStringLiteral("/in.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("first");
    // Closing flushes the buffered bytes, so the copy reads the finished file.
    source.close();
    const QUrl sourceURL = QUrl::fromLocalFile(source.fileName());

    const QUrl copied = QMURLUtilities::copyToExports(sourceURL, QStringLiteral("out"), QStringLiteral("txt"));
    EXPECT_EQ(copied, QUrl::fromLocalFile(QMURLUtilities::tempExportsDirectoryPath() + QStringLiteral("/out.txt")));
    EXPECT_EQ(
        QMURLUtilities::tempExportsDirectoryPath(), *platform::TemporaryFiles::root() + QStringLiteral("/Exports"))
        << "in the private temporary root, not the shared temporary folder";

    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.write("second");
    source.close();
    // The second export under the same name must give the same URL, with no numbered variant; the
    // content check below then shows that the new bytes arrived.
    EXPECT_EQ(QMURLUtilities::copyToExports(sourceURL, QStringLiteral("out"), QStringLiteral("txt")), copied);
    QFile existing(copied.toLocalFile());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("second")) << "an earlier copy under the name is replaced by a fresh one";
    existing.close();
    // Masking leaves just the read bits of group and others, so zero means neither can read the
    // exported copy.
    EXPECT_EQ(existing.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const QUrl missing = QUrl::fromLocalFile(scratch + QStringLiteral("/none.txt"));
    // A failed copy is answered with the source URL itself, not with an empty one. A name that
    // climbs out of the folder, such as "../escape", is answered the same way.
    EXPECT_EQ(QMURLUtilities::copyToExports(missing, QStringLiteral("other"), QStringLiteral("txt")), missing);
    EXPECT_EQ(QMURLUtilities::copyToExports(sourceURL, QStringLiteral("../escape"), QStringLiteral("txt")), sourceURL);
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/escape.txt")));

    QMURLUtilities::removeTempExportsDirectory();
    EXPECT_FALSE(QDir(QMURLUtilities::tempExportsDirectoryPath()).exists());
}

TEST(QMURLUtilities, pending_media_folder)
{
    // The cast picks the overload, since the function also takes a store stack and a bare nullptr
    // would be ambiguous.
    EXPECT_FALSE(QMURLUtilities::pendingMediaURL(static_cast<platform::ManagedObjectContext*>(nullptr)));
    QMTestStore memory;
    // A store held in memory has no file for the folder to sit beside, so there is no answer.
    EXPECT_FALSE(QMURLUtilities::pendingMediaURL(&memory.mainContext()));

    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("pending"));
    QMTestStore onDisk(scratch + QStringLiteral("/store.sqlite"));
    const std::optional<QUrl> folder = QMURLUtilities::pendingMediaURL(&onDisk.mainContext());
    ASSERT_TRUE(folder);
    // The folder is a sibling of the store file and its path ends in a slash.
    EXPECT_EQ(folder->toLocalFile(), QDir(scratch).absolutePath() + QStringLiteral("/PendingMedia/"));

    // The capture has to exist before the call whose message it is to record.
    storeside::LogCapture log;
    EXPECT_FALSE(QMURLUtilities::pendingMediaURL(static_cast<QMStoreStack*>(nullptr)));
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Unable to get pending media URL because the Data Model mainContext is nil.")));
}

} // namespace
