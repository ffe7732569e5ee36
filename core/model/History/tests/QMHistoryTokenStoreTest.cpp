// The history token store: one token per identifier, the current bundle's
// entry, and safe use from several threads at once.

#include "core/model/History/QMHistoryTokenStore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::PersistentHistoryToken;

namespace {

// Exercises the token store first on one thread and then on several. The single-threaded tests
// show that the current bundle token is just the entry filed under the identifier given to the
// constructor, and that this shortcut does nothing when there is no identifier. The threaded tests
// check the shared instance and the locking by having threads write and read at once, joining
// them, and only then looking at the final state.
const PersistentHistoryToken kEarlierToken(QStringLiteral("STORE-A"), 3);
const PersistentHistoryToken kLaterToken(QStringLiteral("STORE-A"), 7);

TEST(QMHistoryTokenStore, keeps_one_token_per_identifier_and_nothing_removes_it)
{
    QMHistoryTokenStore store(QStringLiteral("com.quillmark.app"));
    EXPECT_FALSE(store.token(QStringLiteral("widgets")));

    store.setToken(kEarlierToken, QStringLiteral("widgets"));
    store.setToken(kLaterToken, QStringLiteral("search"));
    EXPECT_EQ(store.token(QStringLiteral("widgets")), kEarlierToken);
    EXPECT_EQ(store.token(QStringLiteral("search")), kLaterToken);

    store.setToken(kLaterToken, QStringLiteral("widgets"));
    EXPECT_EQ(store.token(QStringLiteral("widgets")), kLaterToken);

    store.setToken(std::nullopt, QStringLiteral("widgets"));
    EXPECT_FALSE(store.token(QStringLiteral("widgets")));
    EXPECT_EQ(store.token(QStringLiteral("search")), kLaterToken);
}

TEST(QMHistoryTokenStore, current_bundle_token_is_the_entry_of_the_main_bundle_identifier)
{
    QMHistoryTokenStore store(QStringLiteral("com.quillmark.app"));
    EXPECT_FALSE(store.currentBundleToken());

    // Written through one route and read through the other, in both directions, which would fail
    // if the two kept separate values.
    store.setCurrentBundleToken(kEarlierToken);
    EXPECT_EQ(store.token(QStringLiteral("com.quillmark.app")), kEarlierToken);
    store.setToken(kLaterToken, QStringLiteral("com.quillmark.app"));
    EXPECT_EQ(store.currentBundleToken(), kLaterToken);

    store.setCurrentBundleToken(std::nullopt);
    EXPECT_FALSE(store.token(QStringLiteral("com.quillmark.app")));
}

TEST(QMHistoryTokenStore, without_a_bundle_identifier_the_current_token_reads_nothing_and_writes_nothing)
{
    QMHistoryTokenStore store(QString {});
    store.setToken(kEarlierToken, QString {}); // an entry under the empty key must not leak into the bundle's
    EXPECT_FALSE(store.currentBundleToken());

    // The entry stored above has to go first; otherwise the next lookup would find it and could
    // not show that setCurrentBundleToken wrote nothing.
    store.setToken(std::nullopt, QString {});
    store.setCurrentBundleToken(kLaterToken);
    EXPECT_FALSE(store.token(QString {}));
    EXPECT_FALSE(store.currentBundleToken());
}

TEST(QMHistoryTokenStore, the_process_store_is_one_instance_shared_by_all_threads)
{
    QMHistoryTokenStore* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread gets a reference to its own array slot, so the writes need no lock. The slots
    // are read only after the joins.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &QMHistoryTokenStore::historyTokenStore(); });
    for (auto& t : threads)
        t.join();
    for (QMHistoryTokenStore* store : seen)
        EXPECT_EQ(store, &QMHistoryTokenStore::historyTokenStore());
}

TEST(QMHistoryTokenStore, concurrent_writers_and_readers_lose_no_entry)
{
    QMHistoryTokenStore store(QStringLiteral("com.quillmark.app"));
    constexpr int kThreads = 6;
    constexpr int kRounds = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&store, t] {
            const QString mine = QStringLiteral("reader-%1").arg(t);
            for (int i = 0; i < kRounds; ++i) {
                store.setToken(PersistentHistoryToken(QStringLiteral("STORE-A"), i), mine);
                // No other thread uses this key, so the value read back must be exactly the one
                // just written.
                const std::optional<PersistentHistoryToken> back = store.token(mine);
                ASSERT_TRUE(back);
                ASSERT_EQ(back->transactionNumber(), i);
                store.setCurrentBundleToken(PersistentHistoryToken(QStringLiteral("STORE-A"), i));
                // The value is not checked, because another thread may have replaced it since the
                // line above.
                store.currentBundleToken();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(store.token(QStringLiteral("reader-%1").arg(t)),
            PersistentHistoryToken(QStringLiteral("STORE-A"), kRounds - 1));
    ASSERT_TRUE(store.currentBundleToken());
    // Whichever thread writes last overall is making its own final write, and that is number 399
    // for all six threads.
    EXPECT_EQ(store.currentBundleToken()->transactionNumber(), kRounds - 1);
}

} // namespace
