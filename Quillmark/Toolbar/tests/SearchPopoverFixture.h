#pragma once
// A file store with two journals, a few entries and tags, and a search index
// holding their texts, for the search popover's tests.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Search/QMSearchIndexQueue.h"

#include "platform/ui/Responder.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QObject>

#include <memory>

class QMEntry;
class QMJournal;
class QMTag;
class SearchPopoverViewController;

// Answers the popover's entry commands as the window's root view controller would.
class FakeEntryResponder : public QObject, public platform::Responder {
public:
    FakeEntryResponder();
    QStringList received;
};

class SearchPopoverFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QMManagedObjectContext& context() { return store->mainContext(); }
    // A controller on the fixture's store and index.
    std::unique_ptr<SearchPopoverViewController> makeController();
    // Waits until every search of the controller has reported.
    static void waitForSearches(SearchPopoverViewController& controller);
    // Each row as text: "group:<title>:<count>:<all>", "entry:<uuid>", "tag:<name>", "other".
    static QStringList rows(const SearchPopoverViewController& controller);

    QString directory;
    std::unique_ptr<QMTestStore> store;
    std::shared_ptr<QMSearchIndexQueue> indexQueue;
    QHash<QString, QMJournal*> journals;
    QHash<QString, QMEntry*> entries;
    QMTag* travel = nullptr;
};
