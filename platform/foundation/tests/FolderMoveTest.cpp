// The folder move: everything arrives, what both have stays behind, and a file in the way moves
// nothing.
#include "platform/foundation/Files/FolderMove.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using Tree = QMap<QString, QByteArray>; // relative file path → bytes

// The parent directories are made file by file, so a key such as "sub/b" needs no setup. An empty
// tree creates nothing, not even the root. A failed ASSERT leaves only this function; the calling
// test runs on.
void writeTree(const QString& root, const Tree& tree)
{
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(it.value());
    }
}

// Only files are listed, so an empty subdirectory does not show up, and a root that does not exist
// reads as an empty tree. A file that cannot be opened is left out and then shows as a difference
// in the comparison.
Tree readTree(const QString& root)
{
    Tree tree;
    // Without QDir::Hidden the ".hidden" entry would be missed on arrival.
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            tree.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return tree;
}

} // namespace

TEST(FolderMove, everything_arrives_and_what_both_have_stays_behind)
{
    struct Case {
        const char* name;
        // An empty Tree means a folder that exists with no files in it, which is a different case
        // from none.
        std::optional<Tree> from, to; // none: the folder does not exist
        Tree expectedTo;
        std::optional<Tree> expectedFrom; // none: removed
    };
    const Case cases[] = {
        { "nothing to move", std::nullopt, Tree { { "kept", "k" } }, Tree { { "kept", "k" } }, std::nullopt },
        { "into a new place", Tree { { "a", "1" }, { "sub/b", "2" }, { ".hidden", "3" } }, std::nullopt,
            Tree { { "a", "1" }, { "sub/b", "2" }, { ".hidden", "3" } }, std::nullopt },
        { "an empty folder goes", Tree {}, Tree { { "x", "x" } }, Tree { { "x", "x" } }, std::nullopt },
        { "merged with what is there", Tree { { "a", "1" }, { "sub/b", "2" } }, Tree { { "sub/c", "3" } },
            Tree { { "a", "1" }, { "sub/b", "2" }, { "sub/c", "3" } }, std::nullopt },
        { "a file both have is not overwritten and not lost", Tree { { "a", "old" }, { "b", "2" } },
            Tree { { "a", "new" } }, Tree { { "a", "new" }, { "b", "2" } }, Tree { { "a", "old" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("folder-move"));
        const QString from = scratch + QStringLiteral("/old/place");
        // In the cases without a destination neither "new" nor "deeper" exists yet, so the move
        // has to make the parents as well.
        const QString to = scratch + QStringLiteral("/new/deeper/place");
        if (c.from) {
            // Needed for the empty folder case, where writeTree has no file whose parents it would
            // create.
            QDir().mkpath(from);
            writeTree(from, *c.from);
        }
        if (c.to) {
            QDir().mkpath(to);
            writeTree(to, *c.to);
        }
        const QMStatus moved = platform::moveFolderContents(from, to);
        ASSERT_TRUE(moved.ok()) << moved.error().description().toStdString();
        EXPECT_EQ(readTree(to), c.expectedTo);
        // Checked apart from the contents, because readTree cannot tell a removed folder from an
        // empty one.
        EXPECT_EQ(QFileInfo::exists(from), c.expectedFrom.has_value());
        if (c.expectedFrom) {
            EXPECT_EQ(readTree(from), *c.expectedFrom);
        }
        // Twice is the same as once.
        ASSERT_TRUE(platform::moveFolderContents(from, to).ok());
        // In the last case "a" is still on both sides here, so the second call meets the clash
        // again and must still leave "new" in place.
        EXPECT_EQ(readTree(to), c.expectedTo);
    }
}

TEST(FolderMove, a_file_in_the_way_is_an_error_and_nothing_moves)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("folder-move-blocked"));
    const QString from = scratch + QStringLiteral("/old");
    writeTree(from, Tree { { "a", "1" } });
    // Puts a plain file exactly where the destination folder would have to be.
    writeTree(scratch, Tree { { "new", "a file" } });
    EXPECT_FALSE(platform::moveFolderContents(from, scratch + QStringLiteral("/new")).ok());
    EXPECT_EQ(readTree(from), (Tree { { "a", "1" } }));
}
