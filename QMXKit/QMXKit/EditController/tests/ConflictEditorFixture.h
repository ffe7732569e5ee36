#pragma once
// An edit controller in a window over the shared store stack, open on an
// entry the user has started typing into, and a sync save that stores
// another device's version of the entry behind the editor's back.

#include "QMXKit/EditController/QMXEntryConflictAlertPresenter.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMEntryNotificationNames.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace conflicteditortest {

inline const QString thisDevice = QStringLiteral("This Laptop");
inline const QString otherDevice = QStringLiteral("Other Mac");

struct ConflictEditor {
    QMSharedTestStoreStack shared;
    platform::Window window;
    QMXEntryEditViewController* controller;
    QMEntry* entry;

    explicit ConflictEditor(platform::UiClock& clock)
    {
        QMDeviceName::setCurrent(thisDevice);
        // As the application's main context: its own edits win over stored values.
        context().setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setMarkdownText(QStringLiteral("Title\nThe body"));
        QMTestStore::save(context());
        controller = QMXEntryEditViewController::createFromStoryboard(clock);
        controller->setParent(&window);
        window.setContentViewController(controller);
        window.resize(640, 520);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        controller->setEntry(entry);
        settle();
    }
    ~ConflictEditor() { QMDeviceName::setCurrent(std::nullopt); }

    platform::ManagedObjectContext& context() { return shared.stack->store.mainContext(); }
    QMXEntryEditorView& editor() { return *controller->editorView(); }
    QMXEditorTextView& textView() { return *controller->editorView()->textView(); }
    QMXEntryConflictAlertPresenter& presenter() { return *controller->conflictAlertPresenter(); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    // Unsaved edits at the end of the text.
    void typeAtEnd(const QString& text)
    {
        textView().setFocus();
        textView().setSelectedRange(platform::TextRange(editor().textStorage().length(), 0));
        QTest::keyClicks(&textView(), text);
        settle();
    }
    // The sync engine saves a version of the entry made on `device`.
    void syncStoresVersion(const QString& markdown, const QString& device = otherDevice)
    {
        auto sync = shared.stack->store.newPrivateContext();
        setContextName(*sync, QMSyncEngineContextName);
        setMakesAutomatedChanges(*sync, true);
        sync->performAndWait([&] {
            auto* stored = static_cast<QMEntry*>(sync->objectWithID(entry->objectID()));
            stored->setMarkdownText(markdown);
            stored->setLastEditingDeviceName(device);
            stored->setLastEditingDeviceID(QStringLiteral("OTHER-DEVICE"));
        });
        QMTestStore::save(*sync);
        settle();
    }
    // Unsaved edits, then another device's version: the notice shows.
    bool showNotice()
    {
        typeAtEnd(QStringLiteral(" mine"));
        syncStoresVersion(QStringLiteral("Title\nFrom elsewhere"));
        return controller->conflictAlertPresenter()->isPresenting();
    }
    // The entry as stored, read in a fresh context.
    QString storedMarkdown()
    {
        auto fresh = shared.stack->store.newPrivateContext();
        QString text;
        fresh->performAndWait(
            [&] { text = static_cast<QMEntry*>(fresh->objectWithID(entry->objectID()))->markdownText(); });
        return text;
    }
    // The editor writes its text as rich-text JSON.
    QString storedRichText()
    {
        auto fresh = shared.stack->store.newPrivateContext();
        QString text;
        fresh->performAndWait(
            [&] { text = static_cast<QMEntry*>(fresh->objectWithID(entry->objectID()))->richTextJSON(); });
        return text;
    }
    QString storedChangeID()
    {
        auto fresh = shared.stack->store.newPrivateContext();
        QString id;
        fresh->performAndWait([&] { id = static_cast<QMEntry*>(fresh->objectWithID(entry->objectID()))->changeID(); });
        return id;
    }
    // The first view of the editor's stack.
    QWidget* firstStackView() const
    {
        QLayout* layout = controller->editorStackView()->layout();
        return layout && layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
    }
};

} // namespace conflicteditortest
