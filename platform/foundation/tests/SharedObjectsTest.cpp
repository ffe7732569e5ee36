// Shared objects: catching, logging or stopping on missing ones, composition order, and late
// readers after it ends.
#include "platform/foundation/SharedObjects.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <thread>

using platform::Composition;
using platform::MissingSharedObjects;
using platform::sharedObjectMissing;

namespace {

// qInstallMessageHandler takes a plain function pointer that cannot capture, so the messages go
// through this global. Tests that read it clear it first.
QStringList g_messages;

void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Other message types are dropped, so a stray warning from Qt cannot upset the counts below.
    if (type == QtCriticalMsg)
        g_messages.append(message);
}

} // namespace

TEST(SharedObjects, a_catcher_takes_each_missing_name_once_in_order_and_the_innermost_wins)
{
    MissingSharedObjects outer;
    sharedObjectMissing("QMFirst::shared()");
    {
        MissingSharedObjects inner;
        sharedObjectMissing("QMSecond::shared()");
        sharedObjectMissing("QMThird::shared()");
        // A repeated name keeps its first place in the list and is not added again.
        sharedObjectMissing("QMSecond::shared()");
        // The thread is joined while the inner catcher is alive, so its name has a fixed third
        // place. It also shows that a catcher hears other threads, not just the one that made it.
        std::thread([] { sharedObjectMissing("QMFromAnotherThread::shared()"); }).join();
        EXPECT_EQ(
            inner.names(), QStringList({ "QMSecond::shared()", "QMThird::shared()", "QMFromAnotherThread::shared()" }));
    }
    // With the inner catcher gone the outer one hears names again, and it gets none of those the
    // inner one took.
    sharedObjectMissing("QMFourth::shared()");
    EXPECT_EQ(outer.names(), QStringList({ "QMFirst::shared()", "QMFourth::shared()" }));
    outer.clear();
    EXPECT_TRUE(outer.names().isEmpty());
}

#ifdef NDEBUG
TEST(SharedObjects, without_a_catcher_a_missing_object_is_logged_once_with_its_name_and_program)
{
    g_messages.clear();
    // The previous handler goes back before the first assertion, because a failing ASSERT returns
    // from the test at once.
    const QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
    {
        Composition composition(QStringLiteral("QMTestProgram"));
        sharedObjectMissing("QMLoggedOnce::shared()");
        sharedObjectMissing("QMLoggedOnce::shared()");
        sharedObjectMissing("QMAnotherOne::shared()");
    }
    qInstallMessageHandler(previous);
    // Three calls give two messages, since the second report of the same name is swallowed.
    ASSERT_EQ(g_messages.size(), 2);
    EXPECT_EQ(g_messages[0],
        QStringLiteral("QMLoggedOnce::shared() was reached, but the composition of QMTestProgram did not install it"));
    EXPECT_TRUE(g_messages[1].startsWith(QStringLiteral("QMAnotherOne::shared()")));
}
#else
TEST(SharedObjects, without_a_catcher_a_missing_object_stops_a_debug_build_with_its_name)
{
    // The death test runs the call in a child process and matches its error output against a
    // regular expression, hence the escaped parentheses.
    EXPECT_DEATH(sharedObjectMissing("QMStopsHere::shared()"), "QMStopsHere::shared\\(\\) was reached");
}
#endif

TEST(SharedObjects, a_composition_installs_at_once_and_tears_down_in_reverse_order)
{
    // Declared outside the block, because the teardown callbacks still append to it while the
    // composition is being destroyed.
    QStringList events;
    {
        Composition composition(QStringLiteral("QMOuterProgram"));
        EXPECT_EQ(Composition::currentProgram(), QStringLiteral("QMOuterProgram"));
        for (const QString& name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }) {
            // The name is captured by value: teardown runs long after the loop variable is gone.
            composition.install(
                name, [&events, name] { events.append("install " + name); },
                [&events, name] { events.append("teardown " + name); });
            EXPECT_EQ(events.last(), "install " + name);
        }
        EXPECT_EQ(composition.installed(), QStringList({ "A", "B", "C" }));
        {
            // Compositions nest. The inner program's name covers the outer one only until the
            // inner composition ends.
            Composition nested(QStringLiteral("QMInnerProgram"));
            EXPECT_EQ(Composition::currentProgram(), QStringLiteral("QMInnerProgram"));
        }
        EXPECT_EQ(Composition::currentProgram(), QStringLiteral("QMOuterProgram"));
    }
    EXPECT_EQ(events, QStringList({ "install A", "install B", "install C", "teardown C", "teardown B", "teardown A" }));
    EXPECT_TRUE(Composition::currentProgram().isEmpty());
}

TEST(SharedObjects, after_the_composition_ended_late_readers_are_not_reported_but_a_catcher_still_hears_them)
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
    {
        Composition composition(QStringLiteral("QMEndingProgram"));
        // Other tests in the same process may already have ended a composition, so an open one has
        // to make this false again.
        EXPECT_FALSE(Composition::processCompositionEnded());
    }
    EXPECT_TRUE(Composition::processCompositionEnded());
    // With no catcher in place, this call would log or stop the program if the composition had not
    // already ended.
    sharedObjectMissing("QMReadAtExit::shared()");
    {
        MissingSharedObjects catcher;
        // The same name was passed just before without a catcher, and that must not keep the
        // catcher from getting it.
        sharedObjectMissing("QMReadAtExit::shared()");
        EXPECT_EQ(catcher.names(), QStringList({ "QMReadAtExit::shared()" }));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join('\n').toStdString();
}
