// The entry editor end to end in a real window on an X server: a small test
// window of the window layer hosts the edit controller over the store of a
// fresh QUILLMARK_HOME, and real keys (xdotool) type and format. The
// screenshots of the editor go to docs/screenshots/editor/.

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMCore/Body/QMEditorRichTextSerialization.h"
#include "QMCore/Editor/QMRichTextStorage.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Entries/QMEntryQueries.h"
#include "QMCore/Journals/QMJournal.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::uitest;

namespace {

const QString editorScreenshots = QStringLiteral("editor");

// The test window: the edit controller as its content and a Format menu of
// command actions with the editor's shortcuts.
class EditorTestWindowController : public WindowController {
public:
    QMXEntryEditViewController* editor = nullptr;

protected:
    Window* loadWindow() override
    {
        auto* window = new Window;
        window->setWindowTitle(QStringLiteral("Entry"));
        editor = QMXEntryEditViewController::createFromStoryboard();
        editor->setParent(this);
        window->setContentViewController(editor);
        QMenu* format = window->menuBar()->addMenu(QStringLiteral("F&ormat"));
        const struct {
            const char* selector;
            const char* title;
            QKeySequence shortcut;
        } commands[] = {
            { "doBold:", "Bold", QKeySequence(Qt::CTRL | Qt::Key_B) },
            { "doItalic:", "Italic", QKeySequence(Qt::CTRL | Qt::Key_I) },
            { "doHeader1:", "Header 1", QKeySequence(Qt::CTRL | Qt::Key_1) },
            { "doList:", "List", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L) },
        };
        for (const auto& command : commands)
            format->addAction(CommandRouter::makeCommandAction(QString::fromLatin1(command.selector),
                QString::fromLatin1(command.title), command.shortcut, format));
        CommandRouter::shared().attachMenu(format);
        window->setGeometry(40, 40, 760, 560);
        return window;
    }
};

bool pressKeys(const QString& keys)
{
    return runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys }).ok();
}

bool typeText(const QString& text)
{
    return runTool(QStringLiteral("xdotool"), { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--"), text })
        .ok();
}

// The shared data model of a fresh home, with a journal to write in.
struct EditorStore {
    EditorStore()
    {
        kittest::skipKitDataModelBackgroundWork();
        const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(true);
        EXPECT_TRUE(prepared.ok()) << (prepared ? "" : prepared.error().description().toStdString());
    }
    ~EditorStore() { kittest::releaseKitDataModel(); }
    QMManagedObjectContext& context() { return QMDataModel::sharedDataModel()->mainContext(); }
    QMEntry* newEntry(const QString& markdown)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(QMJournal::defaultJournalInContext(context()));
        entry->setMarkdownText(markdown);
        EXPECT_TRUE(context().save().ok());
        return entry;
    }
};

struct EditorWindow {
    EditorTestWindowController controller;
    Window* window = nullptr;
    explicit EditorWindow(QMEntry* entry)
    {
        window = controller.window();
        controller.editor->setEntry(entry);
        EXPECT_TRUE(showAndActivate(window));
        controller.editor->editorView()->textView()->setFocus();
        EXPECT_TRUE(waitUntil([&] { return controller.editor->editorView()->textView()->hasFocus(); }));
    }
    QMXEntryEditorView& editor() { return *controller.editor->editorView(); }
};

QString editorJSON(QMXEntryEditorView& editor)
{
    return QMEditorRichTextSerialization::JSONString(editor.attributedString());
}

} // namespace

TEST(EditorWindow, typed_and_formatted_text_comes_back_the_same_after_reopening)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QString());
    const QString uuid = entry->uuid();
    QString typedJSON;
    {
        EditorWindow w(entry);
        ASSERT_TRUE(typeText(QStringLiteral("Trip notes")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(typeText(QStringLiteral("We walked along the river")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().textStorage().string().endsWith(QStringLiteral("river")); }));
        // "river" selected with the keyboard and made bold from the menu's shortcut.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(pressKeys(QStringLiteral("shift+Left")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().selectedRange().length == 5; }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+b")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().string().contains(QStringLiteral("**river**")); }))
            << w.editor().string().toStdString();
        ASSERT_TRUE(pressKeys(QStringLiteral("End")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(typeText(QStringLiteral("- bread and cheese")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().string().contains(QStringLiteral("- bread and cheese")); }))
            << w.editor().string().toStdString();
        const Screenshot shot = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("typed-and-formatted"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        typedJSON = editorJSON(w.editor());
        // Escape saves and asks the host to leave editing.
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }));
        w.window->close();
    }
    EXPECT_EQ(entry->richTextJSON(), typedJSON) << "what was saved is what the editor showed";

    // Reopened from a context that reads the store afresh.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QString storedJSON;
    fresh->performAndWait([&] {
        if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, *fresh))
            storedJSON = stored->richTextJSON();
    });
    EXPECT_EQ(storedJSON, typedJSON);
    EditorWindow reopened(entry);
    EXPECT_EQ(editorJSON(reopened.editor()), typedJSON);
    EXPECT_TRUE(reopened.editor().string().contains(QStringLiteral("**river**")));
}

TEST(EditorWindow, headers_lists_and_links_as_the_editor_shows_them)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral(
        "# A day by the sea\n"
        "## Morning\n"
        "We took the early train and walked to the harbour. The [tide table](https://example.com/tides) said low water at nine.\n"
        "### Things to bring next time\n"
        "- a warmer coat\n"
        "- the small camera\n"
        "- [ ] book the ferry\n"
        "- [x] check the weather\n"
        "1. breakfast at the pier\n"
        "2. lighthouse\n"
        "> The sea does not reward those who are too anxious.\n"));
    EditorWindow w(entry);
    QTest::qWait(100);
    const Screenshot headers = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("headers-lists-links"));
    EXPECT_TRUE(headers.ok()) << headers.problem.toStdString();
}
