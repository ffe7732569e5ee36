// The container: where its root comes from, its private layout, the cache and log places, moved
// caches, and refused identifiers.
#include "platform/foundation/Process/Container.h"
#include "platform/testsupport/FilePermissions.h"
#include "platform/foundation/tests/FileTestSupport.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>

using platform::Container;
using platform::ProcessDirectory;

namespace {

// Checks which paths Container derives from the environment, and that directories are created only
// on request and with private permissions. Each test points QUILLMARK_HOME, or HOME and the XDG
// variables, into a scratch directory through ScopedEnvironment objects, which must stay alive
// while Container is called. Results are tested with ok() before their value is read. In the
// tables std::nullopt stands for an unset variable, while an empty QByteArray is one that is set
// but empty; env() encodes a path as such a value.
std::optional<QByteArray> env(const QString& value)
{
    return QFile::encodeName(value);
}

} // namespace

TEST(Container, root_comes_from_override_then_xdg_data_home_then_home)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("container-root"));
    // These are only names: neither directory is created here, so root() has to make the missing
    // parents as well.
    const QString xdg = scratch + QStringLiteral("/xdg");
    const QString home = scratch + QStringLiteral("/home");

    struct Case {
        const char* name;
        std::optional<QByteArray> quillmarkHome;
        std::optional<QByteArray> xdgDataHome;
        QString expected;
    };
    // The override is used as it stands apart from cleaning, so "/a/../cleaned/" gives "/cleaned",
    // while the XDG directory gets "/quillmark" appended. An empty override counts as none, and a
    // relative XDG value is passed over in favour of HOME.
    const Case cases[] = {
        { "override wins", env(scratch + QStringLiteral("/override")), env(xdg),
            scratch + QStringLiteral("/override") },
        { "override is cleaned", env(scratch + QStringLiteral("/a/../cleaned/")), env(xdg),
            scratch + QStringLiteral("/cleaned") },
        { "empty override is ignored", QByteArray(), env(xdg), xdg + QStringLiteral("/quillmark") },
        { "unset override", std::nullopt, env(xdg + QLatin1Char('/')), xdg + QStringLiteral("/quillmark") },
        { "no xdg variable", std::nullopt, std::nullopt, home + QStringLiteral("/.local/share/quillmark") },
        { "relative xdg variable", std::nullopt, QByteArray("relative/data"),
            home + QStringLiteral("/.local/share/quillmark") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are set or unset in each case, so the environment of whoever runs
        // the tests cannot change the outcome.
        filetests::ScopedEnvironment quillmarkHome("QUILLMARK_HOME", c.quillmarkHome);
        filetests::ScopedEnvironment xdgDataHome("XDG_DATA_HOME", c.xdgDataHome);
        filetests::ScopedEnvironment userHome("HOME", env(home));

        // Must come before the creating call below, or the check that nothing exists yet would
        // fail.
        const auto uncreated = Container::root(false);
        ASSERT_TRUE(uncreated.ok());
        EXPECT_EQ(*uncreated, c.expected);
        EXPECT_FALSE(QFileInfo::exists(c.expected));

        // Without an argument the directory is created, and the path must be the same as the one
        // only computed.
        const auto root = Container::root();
        ASSERT_TRUE(root.ok()) << root.error().description().toStdString();
        EXPECT_EQ(*root, c.expected);
        EXPECT_TRUE(QFileInfo(*root).isDir());
        EXPECT_EQ(testsupport::filePermissions(*root), 0700u);
        // Several cases expect the same path, such as xdg/quillmark. Left in place, it would break
        // the next case's check that the path does not exist yet.
        QDir(c.expected).removeRecursively();
    }
}

TEST(Container, directories_follow_the_layout_and_are_created_private)
{
    // The "/c" below the scratch directory does not exist yet, so Container creates the root
    // itself and its permissions can be checked too.
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("container-layout")) + QStringLiteral("/c");
    filetests::ScopedEnvironment quillmarkHome("QUILLMARK_HOME", env(root));
    const QString bundle = QStringLiteral("com.example.quillmark.helper");
    const QString data = root + QStringLiteral("/Containers/") + bundle + QStringLiteral("/Data");

    struct Case {
        const char* name;
        // Wraps the different Container calls in one signature, so the loop can run each first
        // without and then with creation.
        std::function<QMResult<QString>(bool create)> call;
        QString expected;
    };
    // Caches are the exception in the layout: they go to .cache under the root, not under the
    // process's Data folder. The lambdas hold `bundle` by reference, which is valid because it
    // outlives the table.
    const Case cases[] = {
        { "group container",
            [](bool create) {
                return Container::groupContainerPath(QStringLiteral("group.com.example.quillmark"), create);
            },
            root + QStringLiteral("/Group Containers/group.com.example.quillmark") },
        { "preferences", [](bool create) { return Container::preferencesDirectory(create); },
            root + QStringLiteral("/Preferences") },
        { "application support",
            [&](bool create) {
                return Container::processDirectory(bundle, ProcessDirectory::ApplicationSupport, create);
            },
            data + QStringLiteral("/Library/Application Support") },
        { "caches", [&](bool create) { return Container::processDirectory(bundle, ProcessDirectory::Caches, create); },
            root + QStringLiteral("/.cache/") + bundle },
        { "documents",
            [&](bool create) { return Container::processDirectory(bundle, ProcessDirectory::Documents, create); },
            data + QStringLiteral("/Documents") },
        { "process preferences",
            [&](bool create) { return Container::processDirectory(bundle, ProcessDirectory::Preferences, create); },
            data + QStringLiteral("/Library/Preferences") },
        { "process home",
            [&](bool create) { return Container::processDirectory(bundle, ProcessDirectory::Home, create); }, data },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto computed = c.call(false);
        ASSERT_TRUE(computed.ok());
        EXPECT_EQ(*computed, c.expected);
        // The process home is the parent of directories created by earlier cases: Data/Documents,
        // for one, has already brought Data into being. Only for that path can absence not be
        // expected.
        if (c.expected != data) {
            EXPECT_FALSE(QFileInfo::exists(c.expected));
        }

        const auto created = c.call(true);
        ASSERT_TRUE(created.ok()) << created.error().description().toStdString();
        EXPECT_EQ(*created, c.expected);
        EXPECT_TRUE(QFileInfo(c.expected).isDir());
        EXPECT_EQ(testsupport::filePermissions(c.expected), 0700u);
        // The mode must hold for the root as well, not just for the innermost directory.
        EXPECT_EQ(testsupport::filePermissions(root), 0700u);
    }
    EXPECT_EQ(Container::environmentVariable(), QStringLiteral("QUILLMARK_HOME"));
    EXPECT_EQ(platform::kContainerEnvironmentVariable, QStringLiteral("QUILLMARK_HOME"));
}

TEST(Container, caches_and_logs_have_their_xdg_places)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("container-xdg"));
    const QString home = scratch + QStringLiteral("/home");
    struct Case {
        const char* name;
        std::optional<QByteArray> quillmarkHome, cacheHome, stateHome;
        QString cache, state;
    };
    // With the override set, both places lie inside it and the XDG variables have no say, although
    // the first case sets them. Otherwise "/quillmark" is appended to an absolute variable or to
    // the default below HOME.
    const Case cases[] = {
        { "inside the override", env(scratch + QStringLiteral("/o")), env(scratch + QStringLiteral("/c")),
            env(scratch + QStringLiteral("/s")), scratch + QStringLiteral("/o/.cache"),
            scratch + QStringLiteral("/o/.state") },
        { "from the variables", std::nullopt, env(scratch + QStringLiteral("/c/")), env(scratch + QStringLiteral("/s")),
            scratch + QStringLiteral("/c/quillmark"), scratch + QStringLiteral("/s/quillmark") },
        { "no variables", std::nullopt, std::nullopt, std::nullopt, home + QStringLiteral("/.cache/quillmark"),
            home + QStringLiteral("/.local/state/quillmark") },
        { "relative variables are ignored", std::nullopt, QByteArray("c"), QByteArray("s"),
            home + QStringLiteral("/.cache/quillmark"), home + QStringLiteral("/.local/state/quillmark") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filetests::ScopedEnvironment quillmarkHome("QUILLMARK_HOME", c.quillmarkHome);
        filetests::ScopedEnvironment cacheHome("XDG_CACHE_HOME", c.cacheHome);
        filetests::ScopedEnvironment stateHome("XDG_STATE_HOME", c.stateHome);
        filetests::ScopedEnvironment userHome("HOME", env(home));
        // A failure becomes an empty string here, which matches no expected path and so shows up
        // as a mismatch.
        EXPECT_EQ(Container::cacheRoot(false).valueOr({}), c.cache);
        EXPECT_EQ(Container::stateRoot(false).valueOr({}), c.state);
        const auto caches = Container::processDirectory(QStringLiteral("com.example.app"), ProcessDirectory::Caches);
        ASSERT_TRUE(caches.ok());
        // The identifier is added to the cache root: with no variables this is
        // home/.cache/quillmark/com.example.app.
        EXPECT_EQ(*caches, c.cache + QStringLiteral("/com.example.app"));
        EXPECT_EQ(testsupport::filePermissions(*caches), 0700u);
    }
}

TEST(Container, caches_left_in_the_container_move_out_once)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("container-move")) + QStringLiteral("/c");
    filetests::ScopedEnvironment quillmarkHome("QUILLMARK_HOME", env(root));
    const QString bundle = QStringLiteral("com.example.moving");
    // A cache folder inside the process's own container, where processDirectory() no longer places
    // caches. The test fills it by hand to give the move something to do.
    const QString earlier = root + QStringLiteral("/Containers/") + bundle + QStringLiteral("/Data/Library/Caches");
    ASSERT_TRUE(QDir().mkpath(earlier + QStringLiteral("/Images")));
    QFile picture(earlier + QStringLiteral("/Images/a.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("picture");
    // Closing writes out the buffered bytes, so the file is complete before it is moved.
    picture.close();

    // Asking for the caches directory is what sets off the move; no separate call is made.
    const auto caches = Container::processDirectory(bundle, ProcessDirectory::Caches);
    ASSERT_TRUE(caches.ok());
    EXPECT_EQ(*caches, root + QStringLiteral("/.cache/") + bundle);
    QFile moved(*caches + QStringLiteral("/Images/a.jpg"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("picture"));
    // The old folder must be gone, not just copied, so there is nothing left to move another time.
    EXPECT_FALSE(QFileInfo::exists(earlier));
    // The rest of the process's container stays.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Containers/") + bundle + QStringLiteral("/Data/Library")).isDir());
}

TEST(Container, identifiers_that_could_leave_their_folder_are_rejected)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("container-ids"));
    filetests::ScopedEnvironment quillmarkHome("QUILLMARK_HOME", env(root));

    // Separators and an empty name are refused, and so is ".." inside a longer name, as in
    // "group..x". The last entry holds a NUL, which a QString can carry but at which a C path
    // would end, leaving just "nul".
    const QString rejected[] = {
        QString(),
        QStringLiteral("."),
        QStringLiteral(".."),
        QStringLiteral("../escape"),
        QStringLiteral("a/b"),
        QStringLiteral("/etc"),
        QStringLiteral("group..x"),
        QStringLiteral("x/.."),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("x"),
    };
    for (const QString& identifier : rejected) {
        SCOPED_TRACE(identifier.toStdString());
        const auto group = Container::groupContainerPath(identifier);
        ASSERT_FALSE(group.ok());
        EXPECT_TRUE(group.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL)));
        // Home ends at Data while Documents adds a folder below it; both must refuse the
        // identifier.
        for (ProcessDirectory kind : { ProcessDirectory::Home, ProcessDirectory::Documents }) {
            const auto process = Container::processDirectory(identifier, kind);
            ASSERT_FALSE(process.ok());
            EXPECT_TRUE(process.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL)));
        }
    }
    // The calls above use the creating default, so an empty root shows that identifiers are
    // checked before any directory is made.
    EXPECT_TRUE(QDir(root).isEmpty());
    // Looks beside the root, where the check above cannot see.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).absolutePath() + QStringLiteral("/escape")));
}

TEST(Container, file_in_place_of_a_directory_is_an_error)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("container-blocked"));
    filetests::ScopedEnvironment quillmarkHome("QUILLMARK_HOME", env(root));
    // The file takes the name of the parent folder of all group containers, so creation fails one
    // level above the requested directory.
    QFile blocker(root + QStringLiteral("/Group Containers"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const auto group = Container::groupContainerPath(QStringLiteral("group.com.example.quillmark"));
    ASSERT_FALSE(group.ok());
    // The error must say that something is not a directory, not that the name already exists.
    EXPECT_TRUE(group.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOTDIR)))
        << group.error().description().toStdString();
    // The reported path is the one in the way, root/Group Containers, and not the deeper path that
    // was asked for.
    EXPECT_EQ(group.error().userInfo().value(QMFilePathErrorKey).toString(), blocker.fileName());
}
