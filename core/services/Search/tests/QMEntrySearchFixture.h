#pragma once
// A file store and a scratch search index holding a small set of journals,
// entries, places, tags, photos and named regions, for the search tests.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Search/QMEntrySearchOperation.h"
#include "core/services/Search/QMSearchIndexQueue.h"

#include <gtest/gtest.h>

#include <QHash>

#include <memory>

class QMJournal;
class QMLocation;

class QMEntrySearchFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs `operation` on an operation queue with the main context while the
    // test thread serves the main queue; fails the test when it never ends.
    static void runToEnd(const std::shared_ptr<QMEntrySearchOperation>& operation);
    std::shared_ptr<QMEntrySearchOperation> search(const QString& text, QMJournal* journal = nullptr);

    QMManagedObjectContext& context() { return store->mainContext(); }

    static QStringList uuids(const QList<QMEntry*>& entries);
    static QStringList texts(const QList<QMLocation*>& locations, bool addresses);

    QString directory;
    std::unique_ptr<QMTestStore> store;
    std::shared_ptr<QMSearchIndexQueue> indexQueue;
    QHash<QString, QMJournal*> journals;
    QHash<QString, QMEntry*> entries;
    QHash<QString, QMLocation*> locations;
};
