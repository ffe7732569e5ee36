#pragma once
// An edit controller in a shown window of the system, over an entry of a
// store of the shipped model, on a clock the test moves by hand.

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <chrono>

namespace editcontrollertest {

using namespace std::chrono_literals;

// The host window: it takes the request to leave editing.
class HostWindow : public platform::Window, public platform::Responder {
public:
    HostWindow()
    {
        registerAction(QStringLiteral("handleReadForEntry:"), [this](const platform::ActionSender& sender) {
            if (const auto* entry = sender.value<QMEntry*>())
                closed.append(*entry);
        });
    }
    QList<QMEntry*> closed;
};

struct ControllerWindow {
    platform::uitest::FakeUiClock clock;
    QMTestStore store;
    HostWindow window;
    QMXEntryEditViewController* controller;
    QMEntry* entry;

    // An in-memory store, or a file store at `storePath`.
    explicit ControllerWindow(
        const QString& markdown = QStringLiteral("Title\nThe body"), const QString& storePath = QString())
        : store(storePath)
    {
        entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setMarkdownText(markdown);
        EXPECT_TRUE(store.mainContext().save().ok());
        controller = QMXEntryEditViewController::createFromStoryboard(clock);
        controller->setParent(&window);
        window.setContentViewController(controller);
        window.resize(600, 500);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        controller->setEntry(entry);
        settle();
        textView().setFocus();
        textView().setSelectedRange(platform::TextRange(editor().textStorage().length(), 0));
        settle();
    }
    QMXEntryEditorView& editor() { return *controller->editorView(); }
    QMXEditorTextView& textView() { return *controller->editorView()->textView(); }
    // Moves the clock and lets what came due on the main queue run.
    void tick(platform::UiClock::Duration by)
    {
        clock.advance(by);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    void type(const QString& text)
    {
        QTest::keyClicks(&textView(), text);
        tick(0ms);
    }
    double secondsSinceStart(platform::UiClock::TimePoint start) const
    {
        return std::chrono::duration<double>(clock.now() - start).count();
    }
};

// Enter, move and drop of `data` at `point` of `target` (the text view's
// viewport, a gallery), as a drag from another window arrives; whether the
// drop was taken.
inline bool dropOn(QWidget* target, const QMimeData& data, QPoint point)
{
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace editcontrollertest
