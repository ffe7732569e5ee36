// Every command a user can reach in the real program (built with the
// sanitizers), tried once by tests/xvfb/command-walk.py: the menus, the
// context menus of each kind of item, every button of the journal window,
// its panes, popovers, sheets and the preferences, with each kind of entry
// selected in turn, found through the accessibility tree on a bus of the
// test's own and driven with real clicks and keys. The walk fails on a
// crash, a sanitizer report, an event loop that stops answering, a context
// menu that does not open, a command that says it is not available or logs
// an error, a damaged store or an entry whose body changed under a command
// the program does not declare as editing it. Its log counts the commands it
// tried, per window and kind of entry, and those after which the keys were
// not with one named object of the active window, and names the road to
// every failure.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/CommandWalkFixture.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>

using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace command_walk_test {

const QString walker = QStringLiteral(QM_COMMAND_WALK_PROBE);

// The walk's whole run, with the time it may take on a loaded machine, the
// program's starts after commands that end it, and the wait after each
// command for the program to come to rest.
constexpr int walkTimeoutMs = 1500 * 1000;
// The commands after which the keys are astray: 2 today (the walk names
// each one), with room for the few whose focus event comes late on a busy
// machine; a new fault of its own shows above it.
constexpr int mostFocusFaults = 6;

class CommandWalk : public RunningCopies {
protected:
    // The store of the fixture, settled by one launch of the program so
    // that what a start writes is not taken for a command's change.
    void makeFixture()
    {
        ASSERT_TRUE(QFileInfo::exists(walker)) << walker.toStdString();
        ASSERT_TRUE(makeStore());
        const QString media = QDir(home).filePath(QStringLiteral("fixture-media"));
        ASSERT_TRUE(QDir().mkpath(media));
        QString problem;
        ASSERT_TRUE(writeStore(
            [&](QMManagedObjectContext& context) { entries = commandwalk::fillStore(context, media, problem); }));
        ASSERT_FALSE(entries.isEmpty()) << problem.toStdString();
        QProcess* settle = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
        ASSERT_TRUE(platform::uitest::processEnds(*settle, 120000) && settle->exitCode() == 0);
    }

    QList<commandwalk::FixtureEntry> entries;
};

TEST_F(CommandWalk, every_command_a_user_can_reach_leaves_the_program_and_its_store_sound)
{
    QM_REQUIRE_XVFB();
    makeFixture();
    if (HasFatalFailure())
        return;
    const QString work = testsupport::makeScratchDirectory(QStringLiteral("command-walk"));
    const QString manifestPath = QDir(work).filePath(QStringLiteral("entries.tsv"));
    {
        QFile manifest(manifestPath);
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(commandwalk::manifest(entries).toUtf8());
    }
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";

    QProcess walk;
    // The bus's runtime folder too: the accessibility bus it starts keeps its
    // socket there, apart from the shards' own.
    walk.setProcessEnvironment(bus.environment());
    walk.setProcessChannelMode(QProcess::MergedChannels);
    walk.start(QStringLiteral("/usr/bin/python3"),
        { walker, QStringLiteral("--program"), runningcopies::mainApplication, QStringLiteral("--fixture"), home,
            QStringLiteral("--work"), work, QStringLiteral("--entries"), manifestPath });
    QString output;
    const bool ended = platform::uitest::waitUntil(
        [&] {
            walk.waitForReadyRead(200);
            const QByteArray said = walk.readAll();
            std::cout << said.toStdString() << std::flush;
            output += QString::fromUtf8(said);
            return walk.state() == QProcess::NotRunning;
        },
        walkTimeoutMs);
    if (!ended) {
        // Told to end, the walk stops its shards, their programs, displays
        // and buses; killed only when it does not.
        walk.terminate();
        if (!walk.waitForFinished(120000)) {
            walk.kill();
            walk.waitForFinished();
        }
    }
    output += QString::fromUtf8(walk.readAll());
    ASSERT_TRUE(ended) << "the walk did not end in time";

    const QRegularExpression tried(QStringLiteral("(^|\n)commands tried: (\\d+)\n"));
    const QRegularExpressionMatch count = tried.match(output);
    ASSERT_TRUE(count.hasMatch()) << "the walk counted no commands";
    // A walk that finds little has lost its way to the commands: the
    // journal window alone offers several hundred.
    EXPECT_GE(count.captured(2).toInt(), 300) << "the walk reached too few commands";
    // Each kind of entry had its own commands tried.
    for (const commandwalk::FixtureEntry& entry : entries) {
        const QRegularExpression kind(QStringLiteral("(^|\n)tried with the %1 entry: [1-9]").arg(entry.kind));
        EXPECT_TRUE(output.contains(kind)) << "nothing was tried with the " << entry.kind.toStdString() << " entry";
    }
    // After each command one named object of the active window has the
    // keys; the walk counts the commands after which it was otherwise.
    const QRegularExpression focusLine(QStringLiteral("(^|\n)commands with focus faults: (\\d+)\n"));
    const QRegularExpressionMatch focusCount = focusLine.match(output);
    EXPECT_TRUE(focusCount.hasMatch()) << "the walk did not count the focus faults";
    EXPECT_LE(focusCount.hasMatch() ? focusCount.captured(2).toInt() : 0, mostFocusFaults)
        << "more commands left the keys astray";
    QStringList failures;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("FAILED\t")))
            failures.append(line.mid(7));
    }
    // A shard prints its failures as they come and the walk all of them at
    // its end.
    failures.removeDuplicates();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " commands failed:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(walk.exitCode(), failures.isEmpty() ? 0 : 1) << "the walk itself went wrong";
}

} // namespace command_walk_test
