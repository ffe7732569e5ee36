// The small additions: file access, trashing or deleting, key event tests, checked-item menus and
// view ancestry.
#include "QMXKit/Extensions/QMXSelfPreservingWindowController.h"
#include "QMXKit/Extensions/QMXSmallAdditions.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Checks the kit's free functions against real files, widgets and key events, then the lifetime of
// a self-preserving window controller. The file tests build their inputs in a temporary directory
// that is deleted with its object; makeFile writes one byte first and narrows the permissions
// afterwards, so even a file its owner may not write gets its content. The access and key tests
// run tables of cases and stream the URL or key code, which tells a failing row from the others.
// Widgets and windows are created directly, so a QApplication must exist before these tests run.
QString makeFile(const QTemporaryDir& directory, const QString& name, QFile::Permissions permissions)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
    file.close();
    file.setPermissions(permissions);
    return path;
}

} // namespace

TEST(QMXSmallAdditions, file_access_follows_the_item_and_its_permissions)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // Root could read the write-only file and write the read-only one, so those rows would fail
    // although the functions are right.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    // The last two rows fix the negative answers: a missing path is not writable even though its
    // directory would allow creating it, and a URL that is not a local file is neither readable
    // nor writable.
    const struct {
        QUrl url;
        bool readable;
        bool writable;
    } cases[] = {
        { QUrl::fromLocalFile(makeFile(directory, QStringLiteral("rw"), QFile::ReadOwner | QFile::WriteOwner)), true,
            true },
        { QUrl::fromLocalFile(makeFile(directory, QStringLiteral("r"), QFile::ReadOwner)), true, false },
        { QUrl::fromLocalFile(makeFile(directory, QStringLiteral("w"), QFile::WriteOwner)), false, true },
        { QUrl::fromLocalFile(directory.filePath(QStringLiteral("missing"))), false, false },
        { QUrl(QStringLiteral("https://example.com/file")), false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMXIsReadable(c.url), c.readable) << c.url.toString().toStdString();
        EXPECT_EQ(QMXIsWritable(c.url), c.writable) << c.url.toString().toStdString();
    }
}

TEST(QMXSmallAdditions, items_go_to_the_trash_or_away)
{
    // Beside the home trash, so the item goes there and not to a volume's own.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // QTemporaryDir creates only the last directory of its template, so the data directory has to
    // exist first, as it may not on a fresh account.
    ASSERT_TRUE(QDir().mkpath(data));
    QTemporaryDir directory(data + QStringLiteral("/trash-test-XXXXXX"));
    ASSERT_TRUE(directory.isValid());
    const QString trashed = makeFile(directory, QStringLiteral("to-trash.txt"), QFile::ReadOwner | QFile::WriteOwner);
    // With true the item is moved to the trash, with false it is deleted outright; both leave
    // nothing at the old path.
    ASSERT_TRUE(QMXRemoveItemAtURL(QUrl::fromLocalFile(trashed), true).ok());
    EXPECT_FALSE(QFile::exists(trashed));
    const QString trashFiles
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    // Matches part of the name and accepts several hits: the test never empties the trash, so
    // earlier runs may have left their copies there, possibly renamed to avoid a clash.
    EXPECT_TRUE(QDir(trashFiles).entryList().filter(QStringLiteral("to-trash")).size() >= 1)
        << trashFiles.toStdString();

    // A folder with a file two levels down, because removing a directory that is not empty takes a
    // recursive delete.
    ASSERT_TRUE(QDir(directory.path()).mkpath(QStringLiteral("folder/inner")));
    makeFile(directory, QStringLiteral("folder/inner/a"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QMXRemoveItemAtURL(QUrl::fromLocalFile(directory.filePath(QStringLiteral("folder"))), false).ok());
    EXPECT_FALSE(QFileInfo::exists(directory.filePath(QStringLiteral("folder"))));

    // A missing item is an error in both modes, with the plain errno value as its code, so callers
    // can tell it from other failures.
    for (const bool toTrash : { true, false }) {
        const QMStatus missing
            = QMXRemoveItemAtURL(QUrl::fromLocalFile(directory.filePath(QStringLiteral("none"))), toTrash);
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(missing.error().code(), ENOENT);
    }
}

TEST(QMXSmallAdditions, return_and_modifiers_of_key_events)
{
    // Command is Qt's ControlModifier and option its AltModifier. Enter needs a key press of
    // Return or keypad Enter, whatever the modifiers: the release in the fourth row is not enter,
    // yet its option flag is still reported.
    const struct {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool enter;
        bool command;
        bool shift;
        bool option;
    } cases[] = {
        { QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true, false, false, false },
        { QEvent::KeyPress, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, true, false, true, false },
        { QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, false, true, false, false },
        { QEvent::KeyRelease, Qt::Key_Return, Qt::AltModifier, false, false, false, true },
        { QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true, true, true,
            true },
    };
    for (const auto& c : cases) {
        const QKeyEvent event(c.type, c.key, c.modifiers);
        EXPECT_EQ(QMXIsEnter(event), c.enter) << c.key;
        EXPECT_EQ(QMXHasCommand(event), c.command) << c.key;
        EXPECT_EQ(QMXHasShift(event), c.shift) << c.key;
        EXPECT_EQ(QMXHasOption(event), c.option) << c.key;
    }
}

TEST(QMXSmallAdditions, a_menu_opens_on_its_checked_item)
{
    // The vertical offset is minus the checked index times the height of one item: 80 / 4 = 20, so
    // index 2 gives -40 and index 0 gives 0. With -1 index 1 is used, giving -20. An empty menu
    // has no offset at all.
    EXPECT_EQ(QMXPopUpOffset(4, 2, 80), QPointF(-16, -40));
    EXPECT_EQ(QMXPopUpOffset(4, -1, 80), QPointF(-16, -20)) << "none checked counts as the second item";
    EXPECT_EQ(QMXPopUpOffset(4, 0, 80), QPointF(-16, 0));
    EXPECT_EQ(QMXPopUpOffset(0, -1, 0), std::nullopt);
}

TEST(QMXSmallAdditions, view_ancestry_and_order)
{
    // The root is on the stack and owns the other three through their parents, so nothing here is
    // deleted by hand.
    QWidget root;
    auto* first = new QWidget(&root);
    auto* second = new QWidget(&root);
    auto* grandchild = new QWidget(first);
    EXPECT_TRUE(QMXIsAncestor(&root, grandchild));
    // A view counts as its own ancestor, while a null ancestor matches nothing.
    EXPECT_TRUE(QMXIsAncestor(first, first));
    EXPECT_FALSE(QMXIsAncestor(grandchild, first));
    EXPECT_FALSE(QMXIsAncestor(second, grandchild));
    EXPECT_FALSE(QMXIsAncestor(nullptr, first));

    QMXMoveToFront(first);
    // Qt keeps sibling widgets in stacking order in children(), the topmost last, so front means
    // last and back means first.
    EXPECT_EQ(root.children().last(), first);
    QMXMoveToBack(first);
    EXPECT_EQ(root.children().first(), first);
    QMXMoveToFront(&root); // no parent: nothing happens
    EXPECT_FALSE(QMXHasFullSizeContentView(first));
    // The flag is set on the root but asked of the grandchild: the answer comes from the window a
    // view sits in, not from the view itself.
    root.setWindowFlag(Qt::FramelessWindowHint);
    EXPECT_TRUE(QMXHasFullSizeContentView(grandchild));
}

TEST(QMXSmallAdditions, fonts_and_the_kit_bundle)
{
    const QFont semibold = QMXSemiBoldSystemFont(13);
    EXPECT_EQ(semibold.weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(semibold.pointSizeF(), 13);
    const QFont rounded = QMXRoundedFont(17, QFont::Bold);
    EXPECT_EQ(rounded.weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(rounded.pointSizeF(), 17);
    const QFont serif = QMXNewYorkFont(15);
    EXPECT_EQ(serif.weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(serif.pointSizeF(), 15);
    // Stops the test here on null, since the next line dereferences the bundle.
    ASSERT_NE(QMXKitBundle(), nullptr);
    EXPECT_EQ(QMXKitBundle()->bundleIdentifier(), QStringLiteral("com.fernwright.QMXKit"));
}

namespace {
class PreservedController : public QMXSelfPreservingWindowController {
protected:
    platform::Window* loadWindow() override { return new platform::Window; }
    // Lets the base class reach the protected members through this type.
    friend class QMXSelfPreservingWindowController;
};
} // namespace

TEST(QMXSelfPreservingWindowController, lives_until_its_window_closes)
{
    // Observes without owning: once the inner block drops the only shared pointer held here, the
    // controller survives only by its own reference.
    std::weak_ptr<PreservedController> weak;
    {
        std::shared_ptr<PreservedController> controller
            = QMXSelfPreservingWindowController::create<PreservedController>();
        controller->showWindow();
        EXPECT_TRUE(controller->isKeepingItselfAlive());
        weak = controller;
    }
    ASSERT_FALSE(weak.expired()) << "dropped while its window is open";
    // The temporary from lock() is gone after this statement, so the test does not prolong the
    // controller's life. QPointer turns null if the window is destroyed.
    QPointer<platform::Window> window = weak.lock()->windowIfLoaded();
    ASSERT_TRUE(window);
    window->close();
    // Runs what the close has queued, so a release that is not immediate is still seen by the
    // check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
}
