// Folders the system makes are 0700 whatever the umask, and what an earlier
// version left below the cache and state roots loses group and other
// permissions at the start, links and what lies elsewhere left alone; a
// folder tree (the media beside the store) loses them for its folders.

#include "platform/foundation/Process/PrivateFolders.h"
#include "platform/testsupport/FilePermissions.h"
#include "platform/testsupport/ScopedEnvironment.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using testsupport::filePermissions;

namespace {

// Builds files and folders with chosen modes in a scratch directory, runs the folder functions on
// them and compares the modes afterwards. makeFile creates missing parent folders with whatever
// mode the umask leaves, so the tests create files first and set folder modes with setMode after
// that. The tables pair the mode before with the one expected after, and entries outside the
// treated roots keep theirs, which shows that links weren't followed.
void makeFile(const QString& path, mode_t mode)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("words of an entry\n");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// chmod ignores the umask, so the mode is exactly the one given, for files and folders alike. A
// failed assertion leaves just this helper, and the test goes on.
void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

TEST(PrivateFolders, made_folders_are_0700_whatever_the_umask_and_existing_ones_keep_theirs)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("private-folders"));
    // With the umask at 0, nothing but the function itself can bring a new folder down to 0700.
    // The umask belongs to the whole process, so it is put back before the first assertion can end
    // the test.
    const mode_t earlier = ::umask(0);
    const QMStatus made = platform::makePrivateFolder(scratch + QStringLiteral("/a/b/c"));
    ::umask(earlier);
    ASSERT_TRUE(made.ok());
    for (const char* folder : { "/a", "/a/b", "/a/b/c" })
        EXPECT_EQ(filePermissions(scratch + QString::fromLatin1(folder)), mode_t(0700)) << folder;

    ASSERT_TRUE(QDir().mkdir(scratch + QStringLiteral("/shared")));
    setMode(scratch + QStringLiteral("/shared"), 0755);
    ASSERT_TRUE(platform::makePrivateFolder(scratch + QStringLiteral("/shared/inner")).ok());
    EXPECT_EQ(filePermissions(scratch + QStringLiteral("/shared")), mode_t(0755))
        << "an existing folder keeps its mode";
    EXPECT_EQ(filePermissions(scratch + QStringLiteral("/shared/inner")), mode_t(0700));

    // A regular file as a parent can't hold folders, so the call reports ENOTDIR; an empty path is
    // refused too.
    makeFile(scratch + QStringLiteral("/in-the-way"), 0600);
    const QMStatus blocked = platform::makePrivateFolder(scratch + QStringLiteral("/in-the-way/below"));
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().code(), ENOTDIR);
    EXPECT_FALSE(platform::makePrivateFolder(QString()).ok());
}

TEST(PrivateFolders, what_lies_below_the_cache_and_state_roots_becomes_the_users_alone)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("private-trees"));
    // tightenPrivateFolders() takes no path; the scratch directory reaches it through this
    // variable, so the override must be in place before the call.
    const testsupport::ScopedEnvironment home("QUILLMARK_HOME", QFile::encodeName(scratch));
    // Below the roots the owner's bits stay and the rest are cleared: 0664 becomes 0600 and 0750
    // becomes 0700, while a file already at 0600 is unchanged.
    const struct {
        const char* path;
        mode_t before;
        mode_t after;
    } files[] = { { "/.cache/bundle/indexes/fts.db", 0644, 0600 }, { "/.cache/bundle/Images/a.jpg", 0664, 0600 },
        { "/.state/group/Logs/Widgets/old.log", 0644, 0600 }, { "/.state/group/Logs/private.log", 0600, 0600 },
        { "/elsewhere/export.pdf", 0644, 0644 } };
    for (const auto& file : files)
        makeFile(scratch + QString::fromLatin1(file.path), file.before);
    const struct {
        const char* path;
        mode_t before;
        mode_t after;
    } folders[]
        = { { "/.cache", 0755, 0700 }, { "/.cache/bundle", 0755, 0700 }, { "/.cache/bundle/indexes", 0750, 0700 },
              { "/.state/group/Logs/Widgets", 0755, 0700 }, { "/elsewhere", 0755, 0755 } };
    for (const auto& folder : folders)
        setMode(scratch + QString::fromLatin1(folder.path), folder.before);
    // A link below a root leads elsewhere: what it names is not ours to change.
    ASSERT_TRUE(QFile::link(
        scratch + QStringLiteral("/elsewhere/export.pdf"), scratch + QStringLiteral("/.cache/bundle/linked.pdf")));

    platform::tightenPrivateFolders();

    // chmod follows links, so export.pdf still at 0644 shows that linked.pdf was passed over.
    for (const auto& file : files)
        EXPECT_EQ(filePermissions(scratch + QString::fromLatin1(file.path)), file.after) << file.path;
    for (const auto& folder : folders)
        EXPECT_EQ(filePermissions(scratch + QString::fromLatin1(folder.path)), folder.after) << folder.path;
    QFile kept(scratch + QStringLiteral("/.state/group/Logs/Widgets/old.log"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("words of an entry\n"));
}

TEST(PrivateFolders, a_folder_tree_becomes_the_users_alone_its_files_and_linked_folders_kept)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("private-tree"));
    makeFile(scratch + QStringLiteral("/media/photos/a.jpeg"), 0644);
    makeFile(scratch + QStringLiteral("/elsewhere/b.jpeg"), 0644);
    ASSERT_TRUE(QDir().mkpath(scratch + QStringLiteral("/media/photos/Thumbnails")));
    ASSERT_TRUE(QFile::link(scratch + QStringLiteral("/elsewhere"), scratch + QStringLiteral("/media/photos/linked")));
    // Unlike the cache and state roots, this tree changes its folders only: a.jpeg keeps 0644
    // while photos goes from 0775 to 0700.
    const struct {
        const char* path;
        mode_t before;
        mode_t after;
    } entries[] = { { "/media", 0755, 0700 }, { "/media/photos", 0775, 0700 },
        { "/media/photos/Thumbnails", 0750, 0700 }, { "/media/photos/a.jpeg", 0644, 0644 },
        { "/elsewhere", 0755, 0755 }, { "/elsewhere/b.jpeg", 0644, 0644 } };
    for (const auto& entry : entries)
        setMode(scratch + QString::fromLatin1(entry.path), entry.before);

    platform::tightenPrivateFolderTree(scratch + QStringLiteral("/media"));
    // A missing folder is accepted without complaint and, as checked below, isn't created.
    platform::tightenPrivateFolderTree(scratch + QStringLiteral("/missing"));

    for (const auto& entry : entries)
        EXPECT_EQ(filePermissions(scratch + QString::fromLatin1(entry.path)), entry.after) << entry.path;
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("/missing")));
}
