// The tag picker of an entry's footer in the real program, with an entry
// the command line tagged "solo" and "shared": the cross beside a chosen tag
// takes it off the entry and the program goes on (the store after quit says
// so), and a screen reader finds the picker's window named, every button
// named after what it does to which tag, and hears the row that Down
// highlights (AT-SPI on a private bus, tests/xvfb/accessible-places.py and
// focus-events.py).

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using accessibilityprobe::ListeningProbe;
using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace tag_picker_test {

const QString placesProbe = QStringLiteral(QM_ACCESSIBLE_PLACES_PROBE);
const QString focusProbe = QStringLiteral(QM_FOCUS_EVENTS_PROBE);
const QString launcher = QStringLiteral(QM_CLI_LAUNCHER);

// One object of the program's windows as accessible-places.py prints it.
struct Placed {
    QString role;
    QString name;
    QString window;
    QRect area;
    bool showing = false;
    QString parent;
};

class TagPickerInProgram : public RunningCopies {
protected:
    // The program on a bus of the test's own, its store holding one entry
    // tagged "solo" and "shared" by the command line.
    void startWithTaggedEntry()
    {
        ASSERT_TRUE(QFileInfo::exists(placesProbe)) << placesProbe.toStdString();
        ASSERT_TRUE(makeStore());
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        cli.setProcessEnvironment(environment);
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.start(launcher,
            { QStringLiteral("-t"), QStringLiteral("solo"), QStringLiteral("shared"), QStringLiteral("--no-stdin"),
                QStringLiteral("--"), QStringLiteral("new"), QStringLiteral("Tagged entry") });
        ASSERT_TRUE(platform::uitest::processEnds(cli, 60000));
        ASSERT_EQ(cli.exitCode(), 0);
        ASSERT_EQ(storedTags(), (QStringList { QStringLiteral("shared"), QStringLiteral("solo") }));

        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_FALSE(bus->address.isEmpty()) << "no private session bus";
        running = start({}, bus->programEnvironment());
        window = waitForJournalWindow(running);
        ASSERT_FALSE(window.isEmpty()) << "no journal window";
    }

    // The tags of the store's one entry, in name order; one empty name
    // when there is not exactly one entry.
    QStringList storedTags() const
    {
        QStringList names { QString() };
        readStore([&](QMManagedObjectContext& context) {
            const QList<QMEntry*> entries = entriesIn(context);
            if (entries.size() != 1)
                return;
            names.clear();
            for (QMTag* tag : entries.first()->tags())
                names.append(tag->name());
        });
        names.sort();
        return names;
    }

    // The objects of `roles` in the program's windows; none when none
    // showed within `seconds`.
    QList<Placed> objects(const QString& roles, int seconds = 10)
    {
        const accessibilityprobe::ProbeRun read = accessibilityprobe::runProbe(
            *bus, placesProbe, { QString::number(running->processId()), roles, QString::number(seconds) });
        lastRead = read.output;
        QList<Placed> found;
        for (const QString& line : read.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() != 10 || fields[0] != QLatin1String("object"))
                continue;
            found.append({ fields[1], fields[2], fields[3],
                QRect(fields[4].toInt(), fields[5].toInt(), fields[6].toInt(), fields[7].toInt()),
                fields[8] == QLatin1String("showing"), fields[9] });
        }
        return found;
    }

    // The first showing object of `role` whose name matches (inside a
    // parent named `parent` when given), waited for.
    std::optional<Placed> showingObject(
        const QString& role, const QRegularExpression& name, int timeoutMs = 30000, const QString& parent = {})
    {
        std::optional<Placed> found;
        platform::uitest::waitUntil(
            [&] {
                for (const Placed& object : objects(role, 2)) {
                    if (!found && object.showing && object.name.contains(name) && !object.area.isEmpty()
                        && (parent.isEmpty() || object.parent == parent))
                        found = object;
                }
                return found.has_value();
            },
            timeoutMs);
        return found;
    }

    static QRegularExpression exactly(const QString& name)
    {
        return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral("$"));
    }

    // The entry's row clicked, then the footer's tag button; the picker's
    // chosen rows once it shows them.
    void openTagPicker()
    {
        const std::optional<Placed> row
            = showingObject(QStringLiteral("list item"), QRegularExpression(QStringLiteral("Tagged entry")));
        ASSERT_TRUE(row) << "no row of the entry:\n" << lastRead.toStdString();
        ASSERT_TRUE(journalwindowtest::clickAt(row->area.center()));
        const std::optional<Placed> tags
            = showingObject(QStringLiteral("push button"), exactly(QStringLiteral("Tags")));
        ASSERT_TRUE(tags) << "no tag button in the entry's footer:\n" << lastRead.toStdString();
        ASSERT_TRUE(journalwindowtest::clickAt(tags->area.center()));
        ASSERT_TRUE(chosenRow(QStringLiteral("solo"))) << "the picker shows no chosen solo:\n"
                                                       << lastRead.toStdString();
    }

    // The chosen row of `tag` in the picker ("solo, 1").
    std::optional<Placed> chosenRow(const QString& tag, int timeoutMs = 30000)
    {
        return showingObject(QStringLiteral("list item"),
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(tag) + QStringLiteral("(, |$)")),
            timeoutMs, QStringLiteral("Chosen Tags"));
    }

    // Where the cross of a chosen row is on the screen: the row's last
    // mark on the right, drawn in the text's dark colour (the buttons of
    // a row are not in the reader's tree, so their place is seen).
    static std::optional<QPoint> crossOf(const Placed& row)
    {
        const QImage seen = platform::uitest::grabScreenImage(row.area);
        for (int x = seen.width() - 1; x >= 0; --x) {
            for (int y = 0; y < seen.height(); ++y) {
                if (seen.pixelColor(x, y).lightness() < 110)
                    return row.area.topLeft() + QPoint(x - 3, row.area.height() / 2);
            }
        }
        return std::nullopt;
    }

    bool programRuns() const { return running->state() == QProcess::Running; }

    std::unique_ptr<PrivateSessionBus> bus;
    QProcess* running = nullptr;
    QString window;
    QString lastRead;
};

TEST_F(TagPickerInProgram, the_cross_beside_a_chosen_tag_takes_it_off_the_entry_and_the_program_goes_on)
{
    QM_REQUIRE_XVFB();
    startWithTaggedEntry();
    if (HasFatalFailure())
        return;
    openTagPicker();
    if (HasFatalFailure())
        return;
    const std::optional<Placed> solo = chosenRow(QStringLiteral("solo"));
    ASSERT_TRUE(solo);
    const QRect around = windowGeometry(window).united(solo->area.adjusted(-20, -120, 20, 260));
    const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
        platform::uitest::grabScreenImage(around), QStringLiteral("tag-picker"), QStringLiteral("chosen-tags"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    const std::optional<QPoint> cross = crossOf(*solo);
    ASSERT_TRUE(cross) << "no cross in solo's row";
    ASSERT_TRUE(journalwindowtest::clickAt(*cross));

    // The row goes, the program stays, and shared is still chosen.
    EXPECT_TRUE(
        platform::uitest::waitUntil([&] { return !programRuns() || !chosenRow(QStringLiteral("solo"), 500); }, 30000))
        << lastRead.toStdString();
    ASSERT_TRUE(programRuns()) << "the program ended (status " << running->exitCode() << ") on solo's cross";
    EXPECT_TRUE(chosenRow(QStringLiteral("shared"))) << lastRead.toStdString();
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return storedTags() == QStringList { QStringLiteral("shared") }; }))
        << "the store still has " << storedTags().join(QLatin1Char(',')).toStdString();

    // Escape closes the picker; Quit keeps what it did.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return !chosenRow(QStringLiteral("shared"), 500); }, 20000))
        << "the picker stayed open:\n"
        << lastRead.toStdString();
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running->exitCode(), 0);
    EXPECT_EQ(storedTags(), QStringList { QStringLiteral("shared") });
}

// What a reader is told after the first `before` characters, once it
// matches `pattern`.
bool heardAfter(ListeningProbe& listener, qsizetype before, const QRegularExpression& pattern, int timeoutMs = 20000)
{
    return platform::uitest::waitUntil(
        [&] {
            (void)listener.waitFor(pattern, 100);
            return listener.told().mid(before).contains(pattern);
        },
        timeoutMs);
}

QRegularExpression focusOn(const QString& role, const QString& namePattern)
{
    return QRegularExpression(QStringLiteral("(^|\n)focus\t") + QRegularExpression::escape(role) + QStringLiteral("\t")
        + namePattern + QStringLiteral("\n"));
}

TEST_F(TagPickerInProgram, a_reader_finds_the_picker_named_hears_the_row_down_highlights_and_each_cross_names_its_tag)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(focusProbe)) << focusProbe.toStdString();
    startWithTaggedEntry();
    if (HasFatalFailure())
        return;
    ListeningProbe listener(
        *bus, focusProbe, QStringList { QString::number(running->processId()), QStringLiteral("150") });
    ASSERT_TRUE(listener.waitUntilReady()) << listener.heard.toStdString();
    openTagPicker();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(chosenRow(QStringLiteral("solo"))->window.toStdString(), "Tag Picker");

    // Down and Up move the highlight over all tags (by count, then name)
    // while the search field keeps the keys; the reader hears each row, and
    // the field again above the first.
    const struct {
        const char* key;
        QRegularExpression heard;
    } moves[] = {
        { "Down", focusOn(QStringLiteral("list item"), QStringLiteral("shared, 1")) },
        { "Down", focusOn(QStringLiteral("list item"), QStringLiteral("solo, 1")) },
        { "Up", focusOn(QStringLiteral("list item"), QStringLiteral("shared, 1")) },
        { "Up", QRegularExpression(QStringLiteral("(^|\n)focus\t[^\t\n]*\tSearch / Add\n")) },
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.key);
        const qsizetype before = listener.told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(QString::fromLatin1(move.key)));
        EXPECT_TRUE(heardAfter(listener, before, move.heard)) << "heard:\n"
                                                              << listener.told().mid(before).toStdString();
    }

    // Tab reaches the crosses of the chosen rows, each named by its tag.
    QStringList crosses;
    const QRegularExpression cross(QStringLiteral("(^|\n)focus\tpush button\tRemove Tag (solo|shared)\n"));
    for (int press = 0; press < 2; ++press) {
        const qsizetype before = listener.told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Tab")));
        ASSERT_TRUE(heardAfter(listener, before, cross)) << "heard:\n" << listener.told().mid(before).toStdString();
        crosses.append(cross.match(listener.told().mid(before)).captured(2));
    }
    EXPECT_NE(crosses.first(), crosses.last()) << "one cross for each tag";
    EXPECT_FALSE(listener.told().contains(QStringLiteral("popover-tags"))) << listener.told().toStdString();

    // Space on the focused cross takes its tag off; Escape closes, Quit keeps it.
    const QString removed = crosses.last();
    const QString kept = crosses.first();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("space")));
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return storedTags() == QStringList { kept }; }))
        << "after Space on the cross of " << removed.toStdString() << " the store has "
        << storedTags().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0);
    EXPECT_EQ(storedTags(), QStringList { kept });
}

TEST_F(TagPickerInProgram, typing_in_the_search_field_tells_the_reader_no_focus_move)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(focusProbe)) << focusProbe.toStdString();
    startWithTaggedEntry();
    if (HasFatalFailure())
        return;
    ListeningProbe listener(
        *bus, focusProbe, QStringList { QString::number(running->processId()), QStringLiteral("150") });
    ASSERT_TRUE(listener.waitUntilReady()) << listener.heard.toStdString();
    openTagPicker();
    if (HasFatalFailure())
        return;
    // The field has the keys once the picker opened.
    ASSERT_TRUE(heardAfter(listener, 0, focusOn(QStringLiteral("text"), QStringLiteral("Search / Add"))))
        << listener.told().toStdString();
    const qsizetype before = listener.told().size();
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("sha")));
    // Down reaches the one row left: the letters were all taken by then.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Down")));
    const QRegularExpression row = focusOn(QStringLiteral("list item"), QStringLiteral("shared, 1"));
    ASSERT_TRUE(heardAfter(listener, before, row)) << "heard:\n" << listener.told().mid(before).toStdString();
    const QString typing = listener.told().mid(before);
    EXPECT_FALSE(typing.left(row.match(typing).capturedStart()).contains(QStringLiteral("focus\t")))
        << "focus told while typing:\n"
        << typing.toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
}

} // namespace tag_picker_test
