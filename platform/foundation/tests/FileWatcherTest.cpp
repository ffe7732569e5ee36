#include "platform/foundation/Files/FileWatcher.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/tests/FileTestSupport.h"
#include "platform/testsupport/TestHome.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <unistd.h>

using platform::AtomicFile;
using platform::FileWatcher;

namespace {

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_directory = testsupport::makeScratchDirectory(QStringLiteral("watch"));
        auto watcher = FileWatcher::watch(m_directory, { QStringLiteral("*.plist") }, [this](const QString& path) {
            m_reported.append(path);
            m_callbackThreads.append(QThread::currentThread());
        });
        ASSERT_TRUE(watcher.ok()) << watcher.error().description().toStdString();
        m_watcher = std::move(watcher.value());
    }

    QString file(const char* name) const { return m_directory + QLatin1Char('/') + QLatin1String(name); }

    // Waits until `path` has been reported, then forgets what was reported.
    bool waitForReport(const QString& path)
    {
        const bool seen = filetests::spinUntil([&] { return m_reported.contains(path); });
        m_allReported += m_reported;
        m_reported.clear();
        return seen;
    }

    QString m_directory;
    std::unique_ptr<FileWatcher> m_watcher;
    QStringList m_reported;
    QStringList m_allReported;
    QList<QThread*> m_callbackThreads;
};

} // namespace

TEST_F(FileWatcherTest, reports_every_replacement_by_rename)
{
    const QString suite = file("group.com.example.quillmark.plist");
    // A plain file watch goes stale after the first rename; every round must be seen.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(AtomicFile::write(suite, QByteArray::number(round)).ok());
        EXPECT_TRUE(waitForReport(suite));
    }
    for (QThread* thread : m_callbackThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST_F(FileWatcherTest, reports_creation_in_place_writes_replacement_and_removal)
{
    const QString suite = file("Quillmark.plist");
    // A reader that keeps the replaced version open keeps its inode alive, so
    // the watch on the old inode never goes away by itself.
    QFile oldVersionReader(suite);

    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const auto appendInPlace = [&] {
        QFile f(suite);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("+");
    };
    const Step steps[] = {
        { "create",
            [&] {
                QFile f(suite);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("a");
            } },
        { "append in place", appendInPlace },
        { "overwrite in place, same size",
            [&] {
                QFile f(suite);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                f.write("xy");
            } },
        { "replace by rename while the old version is open",
            [&] {
                ASSERT_TRUE(oldVersionReader.open(QIODevice::ReadOnly));
                ASSERT_TRUE(AtomicFile::write(suite, "replacement").ok());
            } },
        { "append in place to the replacement", appendInPlace },
        { "remove", [&] { ASSERT_TRUE(QFile::remove(suite)); } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_TRUE(waitForReport(suite));
    }
}

TEST_F(FileWatcherTest, files_outside_the_filter_are_not_reported)
{
    const QString suite = file("Quillmark.plist");
    ASSERT_TRUE(AtomicFile::write(file("notes.txt"), "text").ok());
    ASSERT_TRUE(AtomicFile::write(file("Quillmark.plist.bak"), "backup").ok());
    QFile hidden(file(".Quillmark.plist.Ab12Cd"));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.write("half-written");
    hidden.close();
    ASSERT_TRUE(AtomicFile::write(suite, "suite").ok());

    ASSERT_TRUE(waitForReport(suite));
    EXPECT_EQ(m_allReported, QStringList { suite });
}

TEST(FileWatcher, missing_directory_is_an_error)
{
    const QString missing
        = testsupport::makeScratchDirectory(QStringLiteral("watch-missing")) + QStringLiteral("/gone");
    const auto watcher = FileWatcher::watch(missing, {}, [](const QString&) {});
    ASSERT_FALSE(watcher.ok());
    EXPECT_TRUE(watcher.error().is(QMPOSIXErrorDomain, ENOENT));
    EXPECT_EQ(watcher.error().userInfo().value(QMFilePathErrorKey).toString(), missing);
}
