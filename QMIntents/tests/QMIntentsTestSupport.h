#pragma once
// A data model over a fresh store file for the intents' tests (a file, so
// attachments get their pending-media folder beside it), with helpers to
// make journals and run the main queue until an answer came.

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>

class QMIntentsStoreTest : public ::testing::Test {
protected:
    QMIntentsStoreTest()
    {
        QMResult<std::shared_ptr<QMDataModel>> prepared = QMDataModel::prepareBaseContextWithStoreURL(
            QUrl::fromLocalFile(folder.filePath(QStringLiteral("Quillmark.sqlite"))));
        EXPECT_TRUE(prepared.ok());
        if (prepared)
            dataModel = *prepared;
    }

    platform::ManagedObjectContext& main() { return dataModel->mainContext(); }

    QMJournal* savedJournal(const QString& name, bool hidden = false, int sortOrder = 0)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main());
        journal->setName(name);
        journal->setHidden(hidden);
        journal->setSortOrder(sortOrder);
        save();
        return journal;
    }

    void save()
    {
        const QMStatus saved = main().save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    }

    static bool runUntil(const std::function<bool()>& done)
    {
        return platform::runMainQueueUntil(done, std::chrono::seconds(30));
    }

    QTemporaryDir folder;
    std::shared_ptr<QMDataModel> dataModel;
};
