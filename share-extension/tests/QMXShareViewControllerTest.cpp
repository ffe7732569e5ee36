// The share window's answers to the host: saved (completed, the journal
// remembered, each attachment once), closed (3072), no store (256), no
// entry or a failed save (512); each cancel removes what it made.

#include "share-extension/QMXShareCommandRequest.h"
#include "share-extension/QMXShareItemLoader.h"
#include "share-extension/QMXShareViewController.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A quick entry that writes what the test sets into a new entry.
class FakeQuickEntry : public QMXShareQuickEntry {
public:
    // The share window's view takes the view over, as it does the real one.
    ~FakeQuickEntry() override { delete m_view.data(); }
    QWidget* view() override { return m_view; }
    void setContext(platform::ManagedObjectContext* context) override { m_context = context; }
    void setMinTextViewHeight(double) override { }
    void setShouldAllowDragging(bool) override { }
    void setupForNewEntry(
        const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text) override
    {
        setUp = true;
        m_attachments = attachments;
        m_text = text.value_or(QString());
        m_entry = m_context && makesEntry ? QMEntry::insertInManagedObjectContext(m_context) : nullptr;
    }
    QMEntry* entry() override { return m_entry; }
    void updateEntry() override
    {
        if (!m_entry)
            return;
        m_entry->setMarkdownText(m_text);
        m_entry->setJournal(m_journal ? m_journal : QMJournal::defaultJournalInContext(*m_context));
        // As the kit's quick entry does: its media go with the entry.
        QList<QMAttachment*> attachments;
        for (const QMXQuickEntryAttachment& shared : m_attachments) {
            const QMResult<platform::ManagedObject*> found
                = m_context->existingObjectWithID(shared.attachment->objectID());
            if (found)
                attachments.append(dynamic_cast<QMAttachment*>(*found));
        }
        if (givesAttachments)
            m_entry->appendAttachments(attachments);
    }
    QMJournal* journal() override { return m_journal; }
    void setJournal(QMJournal* journal) override { m_journal = journal; }
    void openEntry() override { }

    bool makesEntry = true;
    bool givesAttachments = true;
    bool setUp = false;

private:
    QPointer<QWidget> m_view = new QWidget;
    platform::ManagedObjectContext* m_context = nullptr;
    QMEntry* m_entry = nullptr;
    QMJournal* m_journal = nullptr;
    QList<QMXQuickEntryAttachment> m_attachments;
    QString m_text;
};

class FakeRequest : public QMXShareRequest {
public:
    std::optional<QMXShareInputItem> inputItem() const override { return item; }
    void completeRequest() override { answers.append(QStringLiteral("completed")); }
    void cancelRequest(const QMError& error) override
    {
        answers.append(QStringLiteral("cancelled %1 %2").arg(error.domain()).arg(error.code()));
    }
    QMXShareInputItem item;
    QStringList answers;
};

class QMXShareViewControllerTest : public ::testing::Test {
protected:
    QMXShareViewControllerTest()
    {
        QDir().mkpath(QDir(directory).filePath(QStringLiteral("tmp")));
        if (!QMPrefs::sharedPrefs()) {
            auto created = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.sharewindow"), QStringLiteral("QM"));
            EXPECT_TRUE(created.ok());
            QMPrefs::setSharedPrefs(*created);
        }
        environment.prepDataModel
            = [this] { return storeFails ? QMStatus(QMError::fromRecord(QStringLiteral("QMTest"), 1)) : QMStatus(); };
        environment.mainContext = [this] { return &store.mainContext(); };
        environment.newAttachmentContext
            = [this] { return std::shared_ptr<platform::ManagedObjectContext>(store.newPrivateContext()); };
        environment.notifyGroupProcessesOfInsertion = [this] { ++notifications; };
        environment.lastSelectedJournal = [this] { return lastJournal; };
        environment.setLastSelectedJournal = [this](const QUrl& url) { lastJournal = url; };
        environment.temporaryFolder = QDir(directory).filePath(QStringLiteral("tmp"));
    }

    // The window loaded and shown, and (unless told not to wait) the shared
    // items handed over.
    QMXShareViewController& open(
        std::unique_ptr<FakeQuickEntry> quickEntry = std::make_unique<FakeQuickEntry>(), bool waitForTheItems = true)
    {
        fake = quickEntry.get();
        controller = std::make_unique<QMXShareViewController>(std::move(quickEntry), request, environment);
        if (!container.layout())
            container.setLayout(new QVBoxLayout);
        container.layout()->addWidget(controller->view());
        container.show();
        if (!storeFails && waitForTheItems) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return controller->isLoaded(); }, 10000));
        }
        return *controller;
    }

    QString sharePhoto(const QString& name)
    {
        const QString path = QDir(directory).filePath(name);
        EXPECT_TRUE(
            photofixtures::writePicture(path, photofixtures::capturedAt(QDateTime(QDate(2024, 5, 1), QTime(9, 0)))));
        request.item.attachments.append(QMXFixedShareItemProvider::forFile(path));
        return path;
    }

    int count(const platform::FetchRequest& fetch)
    {
        const QMResult<qint64> counted = store.mainContext().countForFetchRequest(fetch);
        return counted ? static_cast<int>(*counted) : -1;
    }

    QString directory = testsupport::makeScratchDirectory(QStringLiteral("share-window"));
    QMTestStore store { QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")) };
    QMXShareViewController::Environment environment;
    FakeRequest request;
    FakeQuickEntry* fake = nullptr;
    QWidget container;
    std::unique_ptr<QMXShareViewController> controller;
    bool storeFails = false;
    int notifications = 0;
    QUrl lastJournal;
};

TEST_F(QMXShareViewControllerTest, saving_completes_with_each_attachment_once_and_remembers_the_journal)
{
    struct Case {
        bool quickEntryGivesAttachments;
    };
    for (const Case c : { Case { true }, Case { false } }) {
        SCOPED_TRACE(c.quickEntryGivesAttachments);
        request = FakeRequest();
        sharePhoto(QStringLiteral("one.jpg"));
        sharePhoto(QStringLiteral("two.jpg"));
        auto quickEntry = std::make_unique<FakeQuickEntry>();
        quickEntry->givesAttachments = c.quickEntryGivesAttachments;
        QMJournal* work = QMJournal::insertJournalWithBaseName(QStringLiteral("Work"), store.mainContext());
        QMTestStore::save(store.mainContext());
        open(std::move(quickEntry)).quickEntry().setJournal(work);
        fake->userRequestsToCreateEntry();
        EXPECT_EQ(request.answers, QStringList { QStringLiteral("completed") });
        QMEntry* entry = fake->entry();
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(store.mainContext().hasChanges()) << "saved";
        EXPECT_EQ(entry->attachments().size(), 2);
        EXPECT_EQ(entry->markdownText().count(QStringLiteral("![](")), 2) << entry->markdownText().toStdString();
        EXPECT_EQ(lastJournal, store.mainContext().persistentStoreCoordinator()->URIRepresentation(work->objectID()));
        container.layout()->removeWidget(controller->view());
        controller.reset();
    }
    EXPECT_EQ(notifications, 2);
}

TEST_F(QMXShareViewControllerTest, a_save_before_the_items_are_read_waits_for_them)
{
    sharePhoto(QStringLiteral("early.jpg"));
    open(std::make_unique<FakeQuickEntry>(), false);
    ASSERT_FALSE(controller->isLoaded()) << "the items are read on the main queue, after the window shows";
    fake->userRequestsToCreateEntry();
    EXPECT_TRUE(request.answers.isEmpty()) << "answered before the items were in";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !request.answers.isEmpty(); }, 10000));
    EXPECT_EQ(request.answers, QStringList { QStringLiteral("completed") });
    ASSERT_NE(fake->entry(), nullptr);
    EXPECT_EQ(fake->entry()->attachments().size(), 1);
    EXPECT_FALSE(store.mainContext().hasChanges()) << "saved";
}

TEST_F(QMXShareViewControllerTest, the_remembered_journal_is_preselected)
{
    QMJournal* travel = QMJournal::insertJournalWithBaseName(QStringLiteral("Travel"), store.mainContext());
    QMTestStore::save(store.mainContext());
    lastJournal = store.mainContext().persistentStoreCoordinator()->URIRepresentation(travel->objectID());
    open();
    EXPECT_EQ(fake->journal(), travel);
}

TEST_F(QMXShareViewControllerTest, closing_cancels_as_the_user_and_removes_the_attachments)
{
    sharePhoto(QStringLiteral("kept.jpg"));
    open();
    ASSERT_EQ(controller->loader()->quickEntryAttachments().size(), 1);
    EXPECT_EQ(count(QMAttachment::fetchRequest()), 1);
    QTest::mouseClick(controller->closeButton(), Qt::LeftButton);
    EXPECT_EQ(request.answers, QStringList { QStringLiteral("cancelled NSCocoaErrorDomain 3072") });
    EXPECT_TRUE(QTest::qWaitFor([this] { return count(QMAttachment::fetchRequest()) == 0; }, 5000));
}

TEST_F(QMXShareViewControllerTest, failures_cancel_with_their_codes)
{
    {
        storeFails = true;
        open();
        EXPECT_EQ(request.answers, QStringList { QStringLiteral("cancelled NSCocoaErrorDomain 256") });
        EXPECT_FALSE(fake->setUp) << "nothing is loaded without a store";
        container.layout()->removeWidget(controller->view());
        controller.reset();
    }
    storeFails = false;
    request = FakeRequest();
    auto noEntry = std::make_unique<FakeQuickEntry>();
    noEntry->makesEntry = false;
    open(std::move(noEntry));
    EXPECT_EQ(controller->createAndSaveEntry(), nullptr);
    EXPECT_EQ(request.answers, QStringList { QStringLiteral("cancelled NSCocoaErrorDomain 512") });
}

TEST_F(QMXShareViewControllerTest, cancel_codes_become_exit_statuses)
{
    const std::pair<int, int> cases[]
        = { { QMFileReadUnknownError, 1 }, { QMFileWriteUnknownError, 2 }, { QMUserCancelledError, 12 }, { 7, 1 } };
    for (const auto& [code, status] : cases) {
        int finished = -1;
        QMXShareCommandRequest commandRequest({}, [&finished](int value) { finished = value; });
        commandRequest.cancelRequest(QMError(QMCocoaErrorDomain, QMCocoaErrorCode(code)));
        EXPECT_EQ(finished, status) << code;
        commandRequest.completeRequest();
        EXPECT_EQ(finished, status) << "answered once";
    }
    int completed = -1;
    QMXShareCommandRequest done({}, [&completed](int value) { completed = value; });
    done.completeRequest();
    EXPECT_EQ(completed, 0);

    const QMXShareCommandLine parsed = QMXShareCommandRequest::parseArguments(
        { QStringLiteral("--title"), QStringLiteral("T"), QStringLiteral("--url=U"), QStringLiteral("a.jpg"),
            QStringLiteral("--"), QStringLiteral("--b.jpg") },
        QStringLiteral("stdin"));
    EXPECT_EQ(parsed.arguments, (QStringList { QStringLiteral("a.jpg"), QStringLiteral("--b.jpg") }));
    ASSERT_TRUE(parsed.webPage.has_value());
    EXPECT_EQ(parsed.webPage->value(QStringLiteral("title")).toString(), QStringLiteral("T"));
    EXPECT_EQ(parsed.webPage->value(QStringLiteral("URL")).toString(), QStringLiteral("U"));
    EXPECT_EQ(parsed.standardInputText, QStringLiteral("stdin"));
    EXPECT_FALSE(parsed.unknownOption.has_value());

    // A misspelt option stops the reading: its next word is no value of it.
    const struct {
        QStringList arguments;
        const char* unknown;
    } misspelt[] = {
        { { QStringLiteral("--titel"), QStringLiteral("Trip"), QStringLiteral("a.jpg") }, "--titel" },
        { { QStringLiteral("a.jpg"), QStringLiteral("--link=U") }, "--link" },
        { { QStringLiteral("--"), QStringLiteral("--titel") }, nullptr },
    };
    for (const auto& entry : misspelt) {
        const QMXShareCommandLine read = QMXShareCommandRequest::parseArguments(entry.arguments, {});
        EXPECT_EQ(read.unknownOption, entry.unknown ? std::optional(QString::fromUtf8(entry.unknown)) : std::nullopt)
            << entry.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
