// A context that reads on the store's side reader: its fetches, faults and
// counts go on while another thread holds the shared reader, and each read
// sees the last commit of any connection.

#include "ContextTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace platform;
using namespace contexttest;
using namespace std::chrono_literals;

namespace {

// Holds a connection's lock on a thread of its own until released, or for
// `longest` at most, so that a read blocked behind it ends the test late
// instead of never.
class ConnectionHold {
public:
    ConnectionHold(std::mutex& connection, std::chrono::milliseconds longest)
        : m_thread([this, &connection, longest] {
            std::lock_guard held(connection);
            std::unique_lock lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, longest, [this] { return m_released; });
        })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    ~ConnectionHold()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    std::thread m_thread;
};

class SideReaderTest : public ContextTest {
protected:
    std::unique_ptr<ManagedObjectContext> sideContext()
    {
        auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
        context->setPersistentStoreCoordinator(&coordinator);
        context->setReadsOnSideConnection(true);
        return context;
    }
    ManagedObjectID insertEntry(const QString& title, int count)
    {
        return storetest::insertRow(coordinator, "Entry", { { "title", title }, { "count", count } });
    }
    static FetchRequest entries(FetchRequestResultType type)
    {
        FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        request.resultType = type;
        request.sortDescriptors = { { QStringLiteral("title"), true, false } };
        return request;
    }
};

TEST_F(SideReaderTest, reads_while_another_thread_holds_the_shared_reader)
{
    const ManagedObjectID first = insertEntry(QStringLiteral("a"), 1);
    insertEntry(QStringLiteral("b"), 2);
    insertEntry(QStringLiteral("c"), 3);
    std::unique_ptr<ManagedObjectContext> side = sideContext();

    struct Read {
        qint64 count = -1;
        QStringList titles;
        QString faulted;
    };
    const ConnectionHold hold(store->reader().mutex(), 20s);
    std::future<Read> reading = std::async(std::launch::async, [&] {
        Read read;
        side->performAndWait([&] {
            read.count = side->countForFetchRequest(entries(FetchRequestResultType::ManagedObjects)).value();
            QMResult<FetchRequestResult> dictionaries
                = side->executeFetchRequest(entries(FetchRequestResultType::Dictionaries));
            if (dictionaries.ok()) {
                for (const QVariantMap& row : dictionaries->dictionaries)
                    read.titles.append(row.value(QStringLiteral("title")).toString());
            }
            // A fault is a row read of its own, not a fetch.
            if (ManagedObject* object = side->objectWithID(first))
                read.faulted = object->valueForKey(QStringLiteral("title")).toString();
        });
        return read;
    });
    ASSERT_EQ(reading.wait_for(10s), std::future_status::ready) << "waited for the shared reader";
    const Read read = reading.get();
    EXPECT_EQ(read.count, 3);
    EXPECT_EQ(read.titles, QStringList({ "a", "b", "c" }));
    EXPECT_EQ(read.faulted, QStringLiteral("a"));
}

// A side reader left inside a read of its own would go on answering from the
// store as it stood then.
TEST_F(SideReaderTest, each_read_sees_the_last_commit)
{
    insertEntry(QStringLiteral("a"), 1);
    std::unique_ptr<ManagedObjectContext> side = sideContext();
    const auto titles = [&] {
        QStringList read;
        side->performAndWait([&] {
            QMResult<FetchRequestResult> fetched
                = side->executeFetchRequest(entries(FetchRequestResultType::Dictionaries));
            ASSERT_TRUE(fetched.ok());
            for (const QVariantMap& row : fetched->dictionaries)
                read.append(row.value(QStringLiteral("title")).toString());
        });
        return read;
    };
    ASSERT_EQ(titles(), QStringList({ "a" }));

    std::unique_ptr<ManagedObjectContext> writer = newContext();
    ManagedObject* added = writer->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    added->setValueForKey(QStringLiteral("title"), QStringLiteral("b"));
    added->setValueForKey(QStringLiteral("count"), 2);
    saveOrFail(*writer);
    EXPECT_EQ(titles(), QStringList({ "a", "b" }));

    added->setValueForKey(QStringLiteral("title"), QStringLiteral("0"));
    saveOrFail(*writer);
    EXPECT_EQ(titles(), QStringList({ "0", "a" }));
    qint64 count = -1;
    side->performAndWait(
        [&] { count = side->countForFetchRequest(entries(FetchRequestResultType::ManagedObjects)).value(); });
    EXPECT_EQ(count, 2);
}

} // namespace
