// The entry editor as a screen reader meets it in the running program, on a
// private session bus with the accessibility bus of at-spi2-core
// (python3-pyatspi, tests/xvfb/editor-reading.py): the whole tree reads,
// every question answered, while an entry shows each kind of embedded media
// (a photo, a gallery, a video, a recording, a PDF) and after a JPEG is
// pasted into a new entry; typed letters, Backspace and the arrows are told
// as text inserted, deleted and the caret moved, at their offsets; list
// lines read with their markers, a header line as a heading of its level,
// a misspelled word marked as such; each link an object of the text with
// its words and its address; and exactly one object is focused
// while typing, on a toolbar button, in the timeline and in the sidebar.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using accessibilityprobe::ListeningProbe;
using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;
using namespace platform::uitest;

namespace editor_reading_test {

const QString readingProbe = QStringLiteral(QM_EDITOR_READING_PROBE);
const QString launcher = QStringLiteral(QM_CLI_LAUNCHER);

class EditorReading : public RunningCopies {
protected:
    // Files of every kind of media, made in the home.
    QStringList mediaFiles() const
    {
        QStringList files;
        const auto picture = [&](const QString& name, QColor colour) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(colour);
            const QString path = QDir(home).filePath(name);
            EXPECT_TRUE(image.save(path, "JPEG"));
            files << path;
        };
        picture(QStringLiteral("pier.jpg"), QColor(40, 90, 160));
        picture(QStringLiteral("boats.jpg"), QColor(160, 90, 40));
        picture(QStringLiteral("gulls.jpg"), QColor(90, 160, 40));
        const QString movie = QDir(home).filePath(QStringLiteral("clip.mp4"));
        EXPECT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(160, 96, 10)));
        files << movie;
        const QString sound = QDir(home).filePath(QStringLiteral("memo.wav"));
        EXPECT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(2.0)));
        files << sound;
        const QString pdf = QDir(home).filePath(QStringLiteral("tides.pdf"));
        {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            painter.drawText(QRectF(0, 0, 2000, 400), QStringLiteral("Tide table"));
        }
        files << pdf;
        return files;
    }

    // An entry that opens with a photo, then a gallery of two, a video, a
    // recording and a PDF, each after a line of words, made as the command
    // line makes one.
    bool makeEntryWithEveryMedia()
    {
        if (!makeStore())
            return false;
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        cli.setProcessEnvironment(environment);
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.start(launcher,
            QStringList { QStringLiteral("--no-stdin"), QStringLiteral("new"), QStringLiteral("Harbour day"),
                QStringLiteral("-a") }
                + mediaFiles());
        if (!processEnds(cli, 60000) || cli.exitCode() != 0)
            return false;
        // Words between the media part them: a photo alone, then a gallery.
        int rewritten = 0;
        const bool saved = writeStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context)) {
                QStringList lines;
                for (QMAttachment* attachment : entry->attachments())
                    lines << QStringLiteral("![](%1)").arg(attachment->momentURL().toString());
                if (lines.size() != 6)
                    continue;
                entry->setMarkdownText(QStringList { lines[0], QStringLiteral("A gallery."), lines[1], lines[2],
                    QStringLiteral("The boats."), lines[3], QStringLiteral("Gulls."), lines[4],
                    QStringLiteral("Tides."), lines[5] }
                                           .join(QLatin1Char('\n')));
                ++rewritten;
            }
        });
        return saved && rewritten == 1;
    }

    // The whole tree read, every question a reader asks put to every object.
    accessibilityprobe::ProbeRun readTree(const PrivateSessionBus& bus, QProcess* running)
    {
        return accessibilityprobe::runProbe(bus, readingProbe,
            { QString::number(running->processId()), QStringLiteral("tree"), QStringLiteral("150") }, 240000);
    }

    accessibilityprobe::ProbeRun readEditor(const PrivateSessionBus& bus, QProcess* running)
    {
        return accessibilityprobe::runProbe(bus, readingProbe,
            { QString::number(running->processId()), QStringLiteral("text"), QStringLiteral("Entry Text") });
    }

    // A new entry (Ctrl+N) with the keys in its editor.
    void newEntry(const QString& window)
    {
        int before = -1;
        readStore([&](QMManagedObjectContext& context) { before = int(entriesIn(context).size()); });
        ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
        ASSERT_TRUE(waitUntil(
            [&] {
                int now = -1;
                readStore([&](QMManagedObjectContext& context) { now = int(entriesIn(context).size()); });
                return now == before + 1;
            },
            30000))
            << "no new entry";
    }
};

// Whether `wanted` are among the lines of `heard`, in that order.
bool heardInOrder(const QString& heard, const QStringList& wanted)
{
    const QStringList lines = heard.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    qsizetype at = 0;
    for (const QString& line : wanted) {
        at = lines.indexOf(line, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// The objects the probe found focused ("role<TAB>name").
QStringList focusedObjects(const QString& output)
{
    QStringList focused;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("focused\t")))
            focused << line.mid(8);
    }
    return focused;
}

TEST_F(EditorReading, the_whole_tree_reads_while_an_entry_shows_every_kind_of_media)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(readingProbe)) << readingProbe.toStdString();
    ASSERT_TRUE(makeEntryWithEveryMedia());
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    // The entry opened from its row shows every medium, read by a reader.
    const QRect frame = windowGeometry(window);
    ASSERT_TRUE(journalwindowtest::clickAt(QPoint(frame.x() + 295, frame.y() + 120)));
    accessibilityprobe::ProbeRun editor;
    ASSERT_TRUE(waitUntil(
        [&] {
            editor = readEditor(bus, running);
            return editor.output.contains(QStringLiteral("Tides."));
        },
        60000))
        << editor.output.toStdString();

    const accessibilityprobe::ProbeRun read = readTree(bus, running);
    ASSERT_TRUE(read.ended) << "the tree's read never ended";
    EXPECT_EQ(read.exitCode, 0) << read.output.toStdString();
    EXPECT_TRUE(read.output.contains(QStringLiteral("walked "))) << read.output.toStdString();
    EXPECT_FALSE(read.output.contains(QStringLiteral("revisited"))) << read.output.toStdString();
    // Every medium is an object of the text, named.
    for (const char* medium :
        { "\tPhoto\t", "\t2 photos and videos\t", "\tVideo\t", "\tAudio recording\t", "\ttides.pdf\t" })
        EXPECT_TRUE(read.output.contains(QString::fromLatin1(medium))) << medium << "\n" << read.output.toStdString();
}

TEST_F(EditorReading, the_whole_tree_reads_after_a_jpeg_is_pasted_into_a_new_entry)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    newEntry(window);
    // The JPEG comes from another program's copy: this test's clipboard.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    auto* copied = new QMimeData;
    copied->setData(QStringLiteral("image/jpeg"), jpeg);
    QGuiApplication::clipboard()->setMimeData(copied);
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+v") }));
    // The program asks this test for the copy: the test's events go on
    // until the photo is in the store.
    ASSERT_TRUE(waitUntil(
        [&] {
            int photos = 0;
            readStore([&](QMManagedObjectContext& context) {
                for (QMEntry* entry : entriesIn(context))
                    photos += int(entry->attachments().size());
            });
            return photos == 1;
        },
        60000))
        << "the paste made no photo";
    accessibilityprobe::ProbeRun editor;
    ASSERT_TRUE(waitUntil(
        [&] {
            editor = readEditor(bus, running);
            return editor.output.contains(QStringLiteral("\\ufffc"));
        },
        60000))
        << "the photo never came into the text:\n"
        << editor.output.toStdString();

    const accessibilityprobe::ProbeRun read = readTree(bus, running);
    ASSERT_TRUE(read.ended) << "the tree's read never ended";
    EXPECT_EQ(read.exitCode, 0) << read.output.toStdString();
    EXPECT_TRUE(read.output.contains(QStringLiteral("walked "))) << read.output.toStdString();
}

TEST_F(EditorReading, typed_letters_backspace_and_arrows_are_told_at_their_offsets)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    newEntry(window);
    ListeningProbe listener(bus, readingProbe,
        { QString::number(running->processId()), QStringLiteral("events"), QStringLiteral("Entry Text"),
            QStringLiteral("120") });
    ASSERT_TRUE(listener.waitUntilReady()) << listener.heard.toStdString();

    const struct {
        const char* keys; // typed when it starts with "type:", pressed otherwise
        QStringList told; // each in this order among what is heard
    } steps[] = {
        { "type:Gulls",
            { "insert\t0\tG", "insert\t1\tu", "insert\t2\tl", "insert\t3\tl", "insert\t4\ts", "caret\t5" } },
        { "BackSpace", { "delete\t4\ts", "caret\t4" } },
        { "Left", { "caret\t3" } },
        { "Home", { "caret\t0" } },
        { "type:A", { "insert\t0\tA", "caret\t1" } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        const qsizetype before = listener.told().size();
        const QString keys = QString::fromLatin1(step.keys);
        if (keys.startsWith(QStringLiteral("type:")))
            ASSERT_TRUE(journalwindowtest::typeText(keys.mid(5)));
        else
            ASSERT_TRUE(journalwindowtest::pressKeys(keys));
        EXPECT_TRUE(waitUntil(
            [&] {
                listener.reader.waitForReadyRead(100);
                listener.heard += listener.reader.readAll();
                return heardInOrder(listener.told().mid(before), step.told);
            },
            20000))
            << "not heard in this order: " << step.told.join(u' ').toStdString() << "\nheard:\n"
            << listener.told().mid(before).toStdString();
    }
}

TEST_F(EditorReading, list_lines_read_with_their_markers_a_header_as_a_heading_and_misspellings_as_such)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    newEntry(window);
    // Typed as a user types them: a title, a bulleted list, a misspelling.
    for (const char* line : { "Harbour", "- first item", "second item" }) {
        ASSERT_TRUE(journalwindowtest::typeText(QString::fromLatin1(line)));
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    }
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("the harbur wall ")));
    accessibilityprobe::ProbeRun editor;
    ASSERT_TRUE(waitUntil(
        [&] {
            editor = readEditor(bus, running);
            return editor.output.contains(QStringLiteral("wall"));
        },
        30000))
        << editor.output.toStdString();
    const QString out = editor.output;
    EXPECT_TRUE(out.contains(QStringLiteral("\\u2022 first item\\n\\u2022 second item"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("child\theading\tHarbour\tHeading level 1"))) << out.toStdString();
    // The misspelled word is a run of its own, marked so.
    EXPECT_TRUE(out.contains(
        QRegularExpression(QStringLiteral("run\t\\d+\t\\d+\t[^\t\n]*invalid:spelling[^\t\n]*\t'harbur'\n"))))
        << out.toStdString();
    // Up twice lands on the list's second line: the reader is told its kind and level.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Up")));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Up")));
    const QString item = QStringLiteral("description\tBullet list item, level 1\n");
    ASSERT_TRUE(waitUntil(
        [&] {
            editor = readEditor(bus, running);
            return editor.output.contains(item);
        },
        20000))
        << editor.output.toStdString();
}

TEST_F(EditorReading, each_link_of_an_entry_is_read_as_a_link_with_its_address)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    ASSERT_TRUE(writeStore([](QMManagedObjectContext& context) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(QMJournal::defaultJournalInContext(context));
        entry->setMarkdownText(QStringLiteral(
            "# Harbour\nSee the [harbour map](https://example.org/map) and https://example.org/tides today."));
    }));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QRect frame = windowGeometry(window);
    ASSERT_TRUE(journalwindowtest::clickAt(QPoint(frame.x() + 295, frame.y() + 120)));
    accessibilityprobe::ProbeRun editor;
    const QStringList links { QStringLiteral("child\tlink\tharbour map\thttps://example.org/map"),
        QStringLiteral("child\tlink\thttps://example.org/tides\thttps://example.org/tides") };
    ASSERT_TRUE(waitUntil(
        [&] {
            editor = readEditor(bus, running);
            return editor.output.contains(QStringLiteral("today"));
        },
        60000))
        << editor.output.toStdString();
    for (const QString& link : links)
        EXPECT_TRUE(editor.output.contains(link + u'\n')) << link.toStdString() << "\n" << editor.output.toStdString();
}

TEST_F(EditorReading, exactly_one_object_is_focused_in_the_editor_the_toolbar_the_timeline_and_the_sidebar)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const auto focused = [&] {
        return focusedObjects(accessibilityprobe::runProbe(
            bus, readingProbe, { QString::number(running->processId()), QStringLiteral("focused") })
                                  .output);
    };
    newEntry(window);
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Harbour")));
    QStringList now;
    ASSERT_TRUE(waitUntil([&] { return (now = focused()).contains(QStringLiteral("text\tEntry Text")); }, 20000))
        << now.join(u'\n').toStdString();
    EXPECT_EQ(now.join(u'\n').toStdString(), "text\tEntry Text") << "while typing";

    // Out of the editor, then back through the window's areas, each with
    // one focused object: a button of the entry's bar, the timeline's row,
    // the sidebar's row.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+shift+Tab")));
    const struct {
        const char* where;
        QStringList roles;
    } stops[] = {
        { "a button", { "push button", "toggle button" } },
        { "the timeline's row", { "list item" } },
        { "the sidebar's row", { "table cell" } },
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.where);
        bool reached = false;
        for (int step = 0; step < 24 && !reached; ++step) {
            now = focused();
            for (const QString& object : now)
                reached = reached || stop.roles.contains(object.section(u'\t', 0, 0));
            if (!reached) {
                ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("shift+Tab")));
            }
        }
        ASSERT_TRUE(reached) << "Shift+Tab never reached it; last focused:\n" << now.join(u'\n').toStdString();
        EXPECT_EQ(now.size(), 1) << now.join(u'\n').toStdString();
    }
}

} // namespace editor_reading_test
