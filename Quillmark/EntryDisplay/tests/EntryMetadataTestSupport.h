#pragma once
// A small store for the tests of the bar under an entry: journals "Work"
// and "Home", the Trash, and entries made to order; and a delegate that
// records what the bar hands the entry pane; a body long enough to be
// counted off the main thread, and the wait for its count.

#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"
#include "Quillmark/EntryDisplay/WordCount/QMXEntryWordCounting.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace entrymetadatatest {

// The entry pane as the bar sees it: what the bar hands over is recorded.
class RecordingMetadataDelegate : public QMXEntryMetadataDetailViewControllerDelegate {
public:
    void performFormatCommand(const QString& command) override { commands.append(command); }
    void insertMediaFromFileURLs(const QList<QUrl>& urls, const QString& origin) override
    {
        files = urls;
        fileOrigin = origin;
    }
    void insertTemplate(QMTemplate* templateObject) override { templates.append(templateObject); }
    void insertMedia(const QList<QMAttachment*>& attachments) override { media.append(attachments); }
    void proposeTagDeletion(QMTag* tag, QWidget* chip) override { tagsProposedForDeletion.append({ tag, chip }); }
    void entryMapSelectedLocation(QMLocation* location) override { mapSelections.append(location); }

    QStringList commands;
    QList<QList<QMAttachment*>> media;
    QList<QUrl> files;
    QString fileOrigin;
    QList<QMTemplate*> templates;
    QList<std::pair<QMTag*, QWidget*>> tagsProposedForDeletion;
    QList<QMLocation*> mapSelections;
};

class EntryMetadataFixture : public testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<QMTestStore>();
        work = makeJournal(QStringLiteral("Work"));
        home = makeJournal(QStringLiteral("Home"));
        QMTestStore::save(context());
    }
    void TearDown() override { settle(); }

    QMManagedObjectContext& context() { return store->mainContext(); }
    QMJournal* makeJournal(const QString& name)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(name);
        return journal;
    }
    QMEntry* makeEntry(const QString& text, QMJournal* journal = nullptr)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal ? journal : work);
        entry->setCreationDate(QDateTime(QDate(2024, 3, 2), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(text);
        QMTestStore::save(context());
        return entry;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::sendPostedEvents();
        }
    }

    // A body longer than the bar counts at once: list items, so that the
    // count reads the editor text, as it does for marked bodies.
    static QString longListBody()
    {
        QString text;
        while (text.size() <= QMXWordsCountedAtOnce)
            text += QStringLiteral("- walked along the river past the old mill and back before the rain came in\n");
        return text;
    }
    // Runs the main queue until the background counts have let go of their
    // holds; false after `seconds`.
    static bool waitForBackgroundCounts(int seconds = 120)
    {
        QElapsedTimer clock;
        clock.start();
        while (QMStoreWork::heldCount() > 0 && clock.elapsed() < seconds * 1000) {
            platform::DispatchQueue::drainMainQueue();
            QThread::msleep(5);
        }
        return QMStoreWork::heldCount() == 0;
    }

    std::unique_ptr<QMTestStore> store;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
};

} // namespace entrymetadatatest
