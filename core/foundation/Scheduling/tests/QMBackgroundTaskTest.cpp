// Background tasks: distinct registered identifiers until ended, the registry keeping tasks alive,
// upper-case UUIDs and equality.
#include "core/foundation/Scheduling/QMBackgroundTask.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Follows tasks through the process-wide registry: beginBackgroundTask() enters a task,
// registeredTaskIdentifiers() shows it and endTask() takes it out. A task constructed directly has
// an identifier but is never entered. The registry is shared by the whole process, so the tests
// ask whether it contains their own identifiers instead of comparing its full contents, and they
// end the tasks they begin.
TEST(QMBackgroundTask, begun_tasks_are_registered_under_distinct_identifiers_until_ended)
{
    auto first = QMBackgroundTask::beginBackgroundTask(QStringLiteral("Throttled save"));
    bool expired = false;
    auto second = QMBackgroundTask::beginBackgroundTask(std::nullopt, [&] { expired = true; });
    EXPECT_NE(first->identifier(), second->identifier());
    EXPECT_EQ(first->name(), QStringLiteral("Throttled save"));
    EXPECT_FALSE(second->name().has_value());
    ASSERT_TRUE(second->expiredBlock());
    EXPECT_FALSE(expired); // kept, never called by the task itself

    QStringList registered = QMBackgroundTask::registeredTaskIdentifiers();
    EXPECT_TRUE(registered.contains(first->identifier()));
    EXPECT_TRUE(registered.contains(second->identifier()));

    first->endTask();
    first->endTask(); // no longer registered: nothing
    registered = QMBackgroundTask::registeredTaskIdentifiers();
    EXPECT_FALSE(registered.contains(first->identifier()));
    EXPECT_TRUE(registered.contains(second->identifier()));
    second->endTask();
    EXPECT_FALSE(QMBackgroundTask::registeredTaskIdentifiers().contains(second->identifier()));
}

TEST(QMBackgroundTask, the_registry_keeps_a_task_alive_until_it_ends)
{
    std::weak_ptr<QMBackgroundTask> weak;
    QString identifier;
    {
        auto task = QMBackgroundTask::beginBackgroundTask(QStringLiteral("work"));
        weak = task;
        identifier = task->identifier();
    }
    // The only local owner went with the scope above, so a successful lock shows that the registry
    // itself holds a strong reference.
    auto task = weak.lock();
    ASSERT_TRUE(task);
    task->endTask();
    // Ending the task drops the registry's reference, which leaves this local one as the last; it
    // has to go before the weak pointer can expire.
    task.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(QMBackgroundTask::registeredTaskIdentifiers().contains(identifier));
}

TEST(QMBackgroundTask, identifiers_are_upper_case_uuids_and_equality_follows_them)
{
    QMBackgroundTask plain;
    // Anchored at both ends and limited to A-F, so lower-case digits or surrounding braces would
    // fail the match.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(plain.identifier()).hasMatch()) << plain.identifier().toStdString();
    EXPECT_FALSE(QMBackgroundTask::registeredTaskIdentifiers().contains(plain.identifier()));
    QMBackgroundTask other;
    EXPECT_NE(plain.identifier(), other.identifier());
    EXPECT_FALSE(plain == other);
    EXPECT_FALSE(other == plain);
    // Both hashes are the identifier's, the seed passed on.
    const size_t seed = 0x5eed;
    // Equal tasks must hash alike to work as keys; taking the identifier's hash keeps that in step
    // with equality. std::hash has no seed to pass, so it is compared with the unseeded value.
    EXPECT_EQ(qHash(plain, seed), qHash(plain.identifier(), seed));
    EXPECT_EQ(std::hash<QMBackgroundTask>()(plain), qHash(plain.identifier()));
    EXPECT_NE(std::hash<QMBackgroundTask>()(plain), std::hash<QMBackgroundTask>()(other));
}

} // namespace
