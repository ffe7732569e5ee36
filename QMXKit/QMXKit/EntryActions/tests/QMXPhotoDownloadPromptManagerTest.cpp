// The offer to download missing media before an export or a print: when it
// shows, what each answer gives, and the download's progress on the button.

#include "QMXKit/EntryActions/QMXPhotoDownloadPromptManager.h"

#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

namespace {

class QMXPhotoDownloadPromptManagerTest : public QMSyncMediaFixture {
protected:
    void SetUp() override
    {
        window.resize(500, 400);
        window.show();
        // The flag is read on each call, so a test can take the window away after SetUp.
        QMXPhotoDownloadPromptManager::setWindowProvider([this] { return windowShown ? &window : nullptr; });
        QMXPhotoDownloadPromptManager::setMediaRequester([this](const QMMediaDownloadRequest& request) {
            ++requests;
            lastRequest = request;
            // The member is read when the request comes, so a test may swap it beforehand. Null
            // stands for a download that does not start.
            return progress;
        });
        owner = entry(QStringLiteral("J1"), QStringLiteral("E1"));
        present = photo(owner, QStringLiteral("PRESENT"), QByteArray("present bytes"));
        save();
    }
    void TearDown() override
    {
        // Both hooks are static and capture this fixture. Left in place, they would point to a
        // destroyed object in the next test.
        QMXPhotoDownloadPromptManager::setWindowProvider({});
        QMXPhotoDownloadPromptManager::setMediaRequester({});
        settle();
    }
    // A photo of the entry without its file, which the server holds.
    void addMissingPhoto()
    {
        QMPhoto* missing = photo(owner, QStringLiteral("MISSING"), std::nullopt);
        missing->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
        moment(owner, QStringLiteral("MISSING"))->setFileMD5(QStringLiteral("server-file"));
        save();
    }
    std::shared_ptr<QMXPhotoDownloadPromptManager> show()
    {
        auto manager = QMXPhotoDownloadPromptManager::initWithMediaDownloadRequest(
            QMMediaDownloadRequest::userRequestForEntries({ owner }));
        // Answers are collected in a list, so a test sees their number as well as their value: a
        // second call would show as a second item.
        manager->showDownloadPromptWithContext(context(), [this](bool proceed) { answers.append(proceed); });
        settle();
        return manager;
    }
    static bool waitFor(const std::function<bool()>& done)
    {
        // Waits five seconds at most. The condition is tested once more at the end, so a change
        // made in the last round still counts.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            settle();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    static void settle()
    {
        // Main queue work can post Qt events and events can queue more work, so both are run in
        // turn, four times over.
        for (int i = 0; i < 4; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QApplication::processEvents();
        }
    }

    QWidget window;
    bool windowShown = true;
    QMEntry* owner = nullptr;
    QMPhoto* present = nullptr;
    // With a total of 100 units, the completed count reads directly as the percentage.
    std::shared_ptr<QMNSProgress> progress = std::make_shared<QMNSProgress>(100);
    int requests = 0;
    std::optional<QMMediaDownloadRequest> lastRequest;
    QList<bool> answers;
};

TEST_F(QMXPhotoDownloadPromptManagerTest, without_missing_media_or_without_a_window_the_action_goes_on_at_once)
{
    struct Case {
        const char* name;
        bool missing;
        bool window;
    };
    // The order of the rows matters: the photo added for the second stays in the store, so the row
    // with all media present must come first.
    for (const Case& c :
        { Case { "all media on the device", false, true }, Case { "no window to ask on", true, false } }) {
        SCOPED_TRACE(c.name);
        if (c.missing)
            addMissingPhoto();
        windowShown = c.window;
        answers.clear();
        const auto manager = show();
        EXPECT_EQ(answers, QList<bool> { true });
        EXPECT_EQ(manager->alert(), nullptr) << "nothing is asked";
        EXPECT_EQ(requests, 0);
    }
}

TEST_F(QMXPhotoDownloadPromptManagerTest, proceed_anyway_and_cancel_answer_once_without_downloading)
{
    addMissingPhoto();
    struct Case {
        int button;
        bool expected;
    };
    // The numbers are positions in the button row checked below: 1 is "Proceed Anyway" and 2 is
    // "Cancel". Neither fetches the photo, so it is still missing and the second row is asked
    // again.
    for (const Case& c : { Case { 1, true }, Case { 2, false } }) {
        answers.clear();
        // Declared outside the block, while the strong pointer lives inside it. After the block
        // only the prompt itself could still hold the manager.
        std::weak_ptr<QMXPhotoDownloadPromptManager> weak;
        {
            const auto manager = show();
            weak = manager;
            ASSERT_NE(manager->alert(), nullptr);
            EXPECT_EQ(manager->alert()->messageText(), QStringLiteral("Download Media?"));
            QStringList titles;
            for (QPushButton* button : manager->alert()->buttons())
                titles.append(button->text());
            EXPECT_EQ(titles, (QStringList { "Download now", "Proceed Anyway", "Cancel" }));
            manager->alert()->buttons().at(c.button)->click();
        }
        settle();
        EXPECT_EQ(answers, QList<bool> { c.expected }) << c.button;
        EXPECT_EQ(requests, 0) << "nothing was downloaded";
        EXPECT_TRUE(weak.expired()) << "the prompt lets go of its manager once answered";
    }
}

TEST_F(QMXPhotoDownloadPromptManagerTest, download_now_shows_the_progress_and_closes_itself_when_done)
{
    addMissingPhoto();
    const auto manager = show();
    QPushButton* download = manager->downloadButton();
    ASSERT_NE(download, nullptr);
    download->click();
    settle();
    EXPECT_EQ(requests, 1);
    ASSERT_TRUE(lastRequest);
    EXPECT_EQ(lastRequest->requestReason, QMMediaDownloadRequest::Reason::userRequest);
    EXPECT_EQ(download->text(), QStringLiteral("Downloading (0%)"));
    // While disabled, the button cannot start a second request.
    EXPECT_FALSE(download->isEnabled());
    EXPECT_TRUE(answers.isEmpty()) << "the prompt stays while downloading";

    progress->setCompletedUnitCount(42);
    // The title follows through a throttle, within a fifth of a second.
    EXPECT_TRUE(waitFor([&] { return download->text() == QStringLiteral("Downloading (42%)"); }))
        << download->text().toStdString();

    // No button is clicked here: reaching the total of 100 is what closes the prompt and gives the
    // answer.
    progress->setCompletedUnitCount(100);
    settle();
    EXPECT_EQ(answers, QList<bool> { true }) << "closed by itself, once";
}

TEST_F(QMXPhotoDownloadPromptManagerTest, cancel_while_downloading_stops_the_download_and_answers_no_once)
{
    addMissingPhoto();
    const auto manager = show();
    manager->downloadButton()->click();
    settle();
    ASSERT_EQ(requests, 1);
    manager->alert()->buttons().at(2)->click();
    settle();
    EXPECT_TRUE(progress->isCancelled());
    // The download reports its end after the cancel. If that still counted, the answers would be
    // false and then true.
    progress->setCompletedUnitCount(100);
    settle();
    EXPECT_EQ(answers, QList<bool> { false });
}

TEST_F(QMXPhotoDownloadPromptManagerTest, a_download_that_never_starts_lets_the_action_go_on)
{
    addMissingPhoto();
    // The request is still made and counted, but it returns no progress to wait for, so the answer
    // has to come without one.
    progress = nullptr;
    const auto manager = show();
    manager->downloadButton()->click();
    settle();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(answers, QList<bool> { true });
}

TEST(QMXPhotoDownloadPromptTitle, the_button_shows_the_label_and_a_whole_percentage)
{
    EXPECT_EQ(QMXPhotoDownloadPromptManager::downloadingTitle(0), QStringLiteral("Downloading (0%)"));
    // 0.426 is 42.6 percent and rounds up to 43, so the fraction is not just cut off. Below, 1.5
    // is held at 100.
    EXPECT_EQ(QMXPhotoDownloadPromptManager::downloadingTitle(0.426), QStringLiteral("Downloading (43%)"));
    EXPECT_EQ(QMXPhotoDownloadPromptManager::downloadingTitle(1), QStringLiteral("Downloading (100%)"));
    EXPECT_EQ(QMXPhotoDownloadPromptManager::downloadingTitle(1.5), QStringLiteral("Downloading (100%)"));
}

} // namespace
