// The remote-change monitor on its own: which file events start a check,
// and that the fallback check still finds commits nobody announced.

#include "HistoryTestSupport.h"

#include "platform/objectstore/store/RemoteChangeMonitor.h"
#include "platform/objectstore/store/StoreConnection.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Rewrites a file beside the store every few milliseconds until destroyed,
// as a busy neighbour (or the store's own WAL) would.
class DirectoryNoise {
public:
    explicit DirectoryNoise(const QString& path)
        : m_thread([this, path] {
            while (!m_stop) {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write("noise");
                file.close();
                testsupport::letTimePassBlocked(5ms);
            }
        })
    {
    }
    ~DirectoryNoise()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace

TEST(RemoteChangeMonitor, an_unannounced_commit_is_found_while_other_files_of_the_directory_keep_changing)
{
    const QString path = storetest::newStorePath("monitor-noise");
    {
        // Creates the file with its history tables.
        PersistentStoreCoordinator creator(storetest::journalModel());
        ASSERT_TRUE(storetest::addStore(creator, path, historytest::historyOptions()));
    }
    std::atomic<qint64> reported { 0 };
    QMResult<std::unique_ptr<RemoteChangeMonitor>> monitor = RemoteChangeMonitor::start(path, QStringLiteral("STORE"),
        QStringLiteral("here"), [&](const PersistentHistoryToken& token) { reported = token.transactionNumber(); });
    ASSERT_TRUE(monitor.ok()) << monitor.error().description().toStdString();

    // Events on the neighbour's file arrive far more often than the
    // fallback interval; they must not keep putting the check off.
    const DirectoryNoise noise(QFileInfo(path).absolutePath() + QStringLiteral("/neighbour.txt"));
    QMResult<std::unique_ptr<StoreConnection>> other
        = StoreConnection::open(path, SQLiteConnection::OpenMode::ReadWrite);
    ASSERT_TRUE(other.ok()) << other.error().description().toStdString();
    QMResult<QList<QVariantList>> inserted = (*other)->query(
        QStringLiteral("INSERT INTO Z_TRANSACTION (Z_TIMESTAMP, Z_ORIGIN) VALUES (1, 'elsewhere') RETURNING Z_PK"));
    ASSERT_TRUE(inserted.ok()) << inserted.error().description().toStdString();
    const qint64 number = inserted->first().first().toLongLong();
    ASSERT_FALSE(QFileInfo::exists(RemoteChangeMonitor::wakeUpFilePath(path))); // nothing announced it

    EXPECT_TRUE(testsupport::waitUntil([&] { return reported == number; }, 20s)) << "reported " << reported.load();
}
