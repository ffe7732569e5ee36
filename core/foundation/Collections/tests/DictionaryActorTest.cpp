// The shared dictionary's read-or-set and removals.

#include "core/foundation/Collections/DictionaryActor.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

// Exercises DictionaryActor's read-or-set, which takes the value before the key and returns what
// the key holds afterwards, then its removals. The cases cover one caller, eight racing threads
// and lists of keys to remove.
TEST(DictionaryActor, read_or_set_keeps_the_first_value_of_a_key)
{
    DictionaryActor<QString, int> map;
    EXPECT_EQ(map.readOrSetValue(1, QStringLiteral("a")), 1);
    EXPECT_EQ(map.readOrSetValue(2, QStringLiteral("a")), 1) << "an existing value is neither replaced nor hidden";
    EXPECT_EQ(map.readOrSetValue(3, QStringLiteral("b")), 3);
    map.removeValue(QStringLiteral("a"));
    EXPECT_EQ(map.readOrSetValue(4, QStringLiteral("a")), 4);
}

TEST(DictionaryActor, racing_callers_all_get_the_winners_value)
{
    DictionaryActor<int, int> map;
    std::atomic<bool> go { false };
    // Each thread writes only its own slot, and the joins put those writes before the reads below,
    // so plain ints need no lock.
    std::vector<int> answers(8, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            // Holds the threads back until all eight exist, so that their calls overlap.
            while (!go.load()) { }
            answers[i] = map.readOrSetValue(i, 42);
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Which thread wins varies, so the answers are compared with one another.
    for (int answer : answers)
        EXPECT_EQ(answer, answers[0]);
    EXPECT_EQ(map.count(), 1);
}

TEST(DictionaryActor, remove_values_takes_listed_keys_once_and_skips_unknown_ones)
{
    // Listing "a" twice removes one of three entries, leaving 2.
    const struct {
        QList<QString> removed;
        qsizetype left;
    } cases[] = {
        { {}, 3 },
        { { QStringLiteral("a"), QStringLiteral("a") }, 2 },
        { { QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c") }, 1 },
    };
    for (const auto& c : cases) {
        DictionaryActor<QString, int> map;
        map.readOrSetValue(1, QStringLiteral("a"));
        map.readOrSetValue(2, QStringLiteral("b"));
        map.readOrSetValue(3, QStringLiteral("c"));
        map.removeValues(c.removed);
        EXPECT_EQ(map.count(), c.left) << c.removed.join(QLatin1Char(',')).toStdString();
    }
}
