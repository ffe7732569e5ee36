#pragma once
// A store with journals for the journal settings tests, contexts on its
// coordinator as the sheets and the Journals pane make them, and a shown
// window for sheets to attach to.

#include "Quillmark/Preferences/QMXEditJournalViewController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace journalsettingstest {

inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The alert a window shows as its sheet now; null when none.
inline platform::Alert* attachedAlert(QWidget* window)
{
    settle();
    return qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(window));
}

class JournalStoreFixture : public testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<QMTestStore>();
        parentWindow.resize(700, 600);
        parentWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parentWindow));
    }
    void TearDown() override { settle(); }

    QMManagedObjectContext& context() { return store->mainContext(); }
    std::unique_ptr<platform::ManagedObjectContext> makeContext()
    {
        auto made = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
        made->setPersistentStoreCoordinator(&store->coordinator());
        made->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        return made;
    }
    QMJournal* makeJournal(const QString& name, int sortOrder, const QString& syncID = {})
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(name);
        journal->setSortOrderValue(sortOrder);
        if (!syncID.isEmpty())
            journal->setSyncJournalID(syncID);
        return journal;
    }
    // The journals of the store as another context reads them after a save.
    QList<QMJournal*> storedJournals()
    {
        context().refreshAllObjects();
        return QMJournal::allJournalsInContext(context());
    }
    QMXEditJournalViewController::Environment editEnvironment()
    {
        QMXEditJournalViewController::Environment environment;
        environment.makeContext = [this] { return makeContext(); };
        environment.mainContext = [this]() -> platform::ManagedObjectContext* { return &context(); };
        environment.masterKeyAvailable = [this] { return masterKey; };
        environment.languageCode = [this] { return languageCode; };
        environment.showEncryptionKeyImportPrompt = [this](QWidget*) { ++keyPromptsShown; };
        environment.resetConcealedJournals = [this] { ++concealResets; };
        environment.journalCounts = [](QMJournal*, std::function<void(quint64, quint64)> report) { report(12, 3); };
        environment.journalCreated = [this] { journalCreatedEvents.append(storedJournals().size()); };
        return environment;
    }

    std::unique_ptr<QMTestStore> store;
    platform::Window parentWindow;
    bool masterKey = true;
    QString languageCode = QStringLiteral("en");
    int keyPromptsShown = 0;
    int concealResets = 0;
    // One item per journal-created event: how many journals the store held
    // when it was told.
    QList<qsizetype> journalCreatedEvents;
};

} // namespace journalsettingstest
