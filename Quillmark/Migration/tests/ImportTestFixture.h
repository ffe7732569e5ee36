#pragma once
// The import tests' store: a shared data model on an in-memory store (the
// journal importers take the shared model's coordinator), a shown window to
// hang sheets on, text files in a scratch folder, and the main queue run
// until something happened.

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace importuitest {

class ImportFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = QMDataModel::sharedDataModel();
        model = QMDataModel::prepareInMemoryStoreForTesting(true);
        ASSERT_TRUE(model);
        folder = testsupport::makeScratchDirectory(QStringLiteral("import-ui"));
        window = std::make_unique<platform::Window>();
        window->resize(900, 600);
        window->show();
        settle();
    }
    void TearDown() override
    {
        window.reset();
        settle();
        QMDataModel::setSharedDataModel(m_previous);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // The entries' texts in the store, oldest first.
    QStringList storedTexts() const
    {
        QMManagedObjectContext& context = model->mainContext();
        context.reset();
        QList<QMEntry*> entries;
        for (QMJournal* journal : QMJournal::allJournalsInContext(context))
            entries.append(journal->entries());
        std::sort(entries.begin(), entries.end(),
            [](QMEntry* a, QMEntry* b) { return a->creationDate() < b->creationDate(); });
        QStringList texts;
        for (QMEntry* entry : entries)
            texts.append(entry->markdownText());
        return texts;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    static bool runUntil(
        const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return platform::runMainQueueUntil(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            limit);
    }

    std::shared_ptr<QMDataModel> model;
    QString folder;
    std::unique_ptr<platform::Window> window;

private:
    std::shared_ptr<QMDataModel> m_previous;
};

} // namespace importuitest
