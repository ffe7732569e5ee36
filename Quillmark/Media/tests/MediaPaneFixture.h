#pragma once
// A small store for the media pane's tests: journal "Work" with entries on
// 10 January (starred: photos p1, p2 and video v1), 20 January (audio a1)
// and 5 March 2024 (PDF d1, photo p3), journal "Home" with photo h1 on
// 1 February, and the Trash; a filter over Work, newest first.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>

class QMAttachment;
class QMEntry;
class QMJournal;
class QMMediaResultsController;

class MediaPaneFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QMManagedObjectContext& context() { return store->mainContext(); }
    static QDateTime day2024(int month, int day, int hour = 12);
    QMEntry* insertEntry(QMJournal* journal, const QDateTime& date, const QString& uuid);
    // A new attachment of kind T (QMPhoto, QMVideo, QMAudio, QMPDFAttachment).
    template <class T> T* attach(const QString& entryUUID, int order, const QString& name)
    {
        T* attachment = T::insertInManagedObjectContext(&context());
        attachment->setEntry(entries.value(entryUUID));
        attachment->setOrderInEntryValue(order);
        attachment->setIdentifier(name);
        attachments.insert(name, attachment);
        return attachment;
    }
    void save();
    void drainMainQueue();
    static QStringList namesOf(const QMMediaResultsController& media);

    std::unique_ptr<QMTestStore> store;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QMJournal* trash = nullptr;
    QHash<QString, QMEntry*> entries;
    QHash<QString, QMAttachment*> attachments;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
};
