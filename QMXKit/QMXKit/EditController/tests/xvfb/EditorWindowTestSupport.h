#pragma once
// The editor's test window on an X server: a small window of the window
// layer hosting the edit controller over the shared store of a fresh
// QUILLMARK_HOME, with a Format menu of the editor's shortcuts, and the
// keys typed into it with xdotool.

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/QMXImageCachePreparation.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/tests/SharedTestPrefs.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace editorwindowtest {

using namespace platform;
using namespace platform::uitest;

inline const QString editorScreenshots = QStringLiteral("editor");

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
            format->addAction(CommandRouter::makeCommandAction(
                QString::fromLatin1(command.selector), QString::fromLatin1(command.title), command.shortcut, format));
        CommandRouter::shared().attachMenu(format);
        window->setGeometry(40, 40, 760, 560);
        return window;
    }
};

inline bool pressKeys(const QString& keys)
{
    return runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys }).ok();
}

inline bool typeText(const QString& text)
{
    return runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--"), text })
        .ok();
}

// The shared data model of a fresh home, with a journal to write in.
struct EditorStore {
    EditorStore()
    {
        kittest::skipKitDataModelBackgroundWork();
        // The media imports read their size and length limits from them.
        prefs_test::installCorePrefsUnlessInstalled();
        const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(true);
        EXPECT_TRUE(prepared.ok()) << (prepared ? "" : prepared.error().description().toStdString());
        // Each program's composition installs the image cache the media
        // views draw from; this test program has none.
        QMXPrepareSharedImageCache();
    }
    ~EditorStore()
    {
        QMImageCache::setSharedImageCache(nullptr);
        kittest::releaseKitDataModel();
    }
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

inline QString editorJSON(QMXEntryEditorView& editor)
{
    return QMEditorRichTextSerialization::JSONString(editor.attributedString());
}

} // namespace editorwindowtest
