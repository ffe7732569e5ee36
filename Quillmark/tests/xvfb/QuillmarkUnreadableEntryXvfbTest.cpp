// An entry whose stored text this version cannot read, in the real program on an X server, driven
// by real clicks and keys (controls found through the screen reader's tree): its row is read as
// it shows, from its markdown; Browse Files… in its paper clip menu, a picture dropped on its text
// and one dropped on its row are refused with a word on why, while a picture dropped on another
// entry's row joins that entry; undo and a star change next leave the text as it is, and after
// Quit and a new start the entry is still read so and opens with its notice and takes no keys.
// The stored document stays byte for byte throughout. A movie that cannot be read, dropped on the
// other entry's row, is named in an alert and leaves no record behind.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace unreadable_entry_test {

// As a newer version might have written it, cut off where this one stops
// understanding it, and the markdown it stored beside it.
const QString kUnreadableJSON = QStringLiteral(R"({"contents":[{"text":"London entry","futureKind":)");
const QString kMarkdown = QStringLiteral("London entry");
const QString refusedTitle = QStringLiteral("Nothing was added to this entry");
// The paper clip menu's items from its foot: Add Media from Today, Record
// Video…, Browse Files…, Template, Activity, Favorite.
constexpr int browseFilesFromBottom = 3;
constexpr int favoriteFromBottom = 6;
// Its row in the list, named as it shows: from its markdown.
const QString rowName = QStringLiteral("London entry, *");
// An entry of the program's own making, and its row.
const QString readableText = QStringLiteral("Harbour walk");
const QString readableRowName = QStringLiteral("Harbour walk, *");

struct Stored {
    QString json;
    QString markdown;
    bool starred = false;
    int attachments = -1;
    int attachmentRows = -1;
    // The other entry's text and photos.
    QString readableMarkdown;
    int readablePhotos = -1;
};

class UnreadableEntry : public RunningCopies {
protected:
    PrivateSessionBus bus;
    QString uuid;

    QMap<QString, QString> environment() const { return bus.programEnvironment(); }

    void makeStoreWithUnreadableEntry()
    {
        QMap<QString, QString> scripted = environment();
        scripted.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
        QProcess* made = start({}, scripted);
        ASSERT_TRUE(platform::uitest::processEnds(*made, 60000));
        ASSERT_EQ(made->exitCode(), 0);
        // Written while the program is closed, as a newer version's sync
        // would leave it.
        ASSERT_TRUE(writeStore([&](QMManagedObjectContext& context) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(QMJournal::defaultJournalInContext(context));
            entry->setCreationDate(QDateTime(QDate(2025, 5, 1), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
            entry->setRichTextJSON(kUnreadableJSON, kMarkdown);
            uuid = entry->uuid();
        }));
    }

    Stored stored() const
    {
        Stored found;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context)) {
                if (entry->uuid() != uuid) {
                    found.readableMarkdown = entry->markdownText();
                    found.readablePhotos = int(entry->photos().size());
                    continue;
                }
                found.json = entry->richTextJSON();
                found.markdown = entry->markdownText();
                found.starred = entry->starredValue();
                found.attachments = int(entry->attachments().size());
            }
            const QMResult<platform::FetchRequestResult> all
                = context.executeFetchRequest(QMAttachment::fetchRequest());
            found.attachmentRows = all ? int(all->objects.size()) : -1;
        });
        return found;
    }

    // Where the screen reader finds the named control of the program.
    QRect placeOf(const QProcess* program, const QString& name, const QString& within = {})
    {
        return accessibilityprobe::placeOf(bus, program->processId(), name, within).rect;
    }

    bool click(const QProcess* program, const QString& name, const QString& within = {})
    {
        const QRect place = placeOf(program, name, within);
        return !place.isEmpty() && journalwindowtest::clickAt(place.center());
    }

    // The entry chosen in the list and opened for editing, as a person does.
    void openForEditing(const QProcess* program)
    {
        ASSERT_TRUE(click(program, rowName, QStringLiteral("Timeline")))
            << "no row of the entry in the list: "
            << accessibilityprobe::runProbe(bus, QStringLiteral(QM_ACCESSIBLE_ROWS_PROBE),
                   { QString::number(program->processId()), QStringLiteral("Timeline"), QStringLiteral("10") })
                   .output.toStdString();
        ASSERT_TRUE(click(program, QStringLiteral("Edit"))) << "no Edit button";
        EXPECT_FALSE(placeOf(program, QStringLiteral("Entry can\u2019t be edited")).isEmpty())
            << "the notice that says why the text takes no keys is not there";
    }

    // The paper clip menu opened with a click, and the item `fromBottom`
    // places above its end chosen with the keys (Up from no item reaches
    // the last).
    void chooseInPaperClipMenu(const QProcess* program, int fromBottom)
    {
        const qsizetype before = windowsOf(program).size();
        ASSERT_TRUE(click(program, QStringLiteral("Add to Entry"))) << "no paper clip button";
        ASSERT_TRUE(platform::uitest::waitUntil([&] { return windowsOf(program).size() > before; }))
            << "its menu did not open";
        for (int step = 0; step < fromBottom; ++step)
            ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Up")));
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    }

    // The refusal's alert, answered with its one button.
    void expectRefusal(const QProcess* program, const QString& shot)
    {
        const QString alert = waitForWindowNamed(program, refusedTitle);
        ASSERT_FALSE(alert.isEmpty()) << "nothing said why nothing was added";
        const platform::uitest::Screenshot picture
            = platform::uitest::saveScreenshot(drawnWindowImage(alert), QStringLiteral("unreadable-entry"), shot);
        EXPECT_TRUE(picture.ok()) << picture.problem.toStdString();
        ASSERT_TRUE(keysTo(alert, { QStringLiteral("Return") }));
        EXPECT_TRUE(
            platform::uitest::waitUntil([&] { return waitForWindowNamed(program, refusedTitle, 0).isEmpty(); }));
    }

    void expectKept(const char* when)
    {
        SCOPED_TRACE(when);
        const Stored now = stored();
        EXPECT_EQ(now.json, kUnreadableJSON) << "byte for byte: " << now.json.toStdString();
        EXPECT_EQ(now.markdown, kMarkdown) << now.markdown.toStdString();
        EXPECT_EQ(now.attachments, 0);
        EXPECT_EQ(now.attachmentRows, now.readablePhotos > 0 ? now.readablePhotos : 0)
            << "an attachment was made and left behind";
    }

    // A second entry, as the command line makes one.
    void addReadableEntry()
    {
        QProcess cli;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QUILLMARK_HOME"), home);
        cli.setProcessEnvironment(variables);
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.start(QStringLiteral(QM_CLI_LAUNCHER),
            { QStringLiteral("--no-stdin"), QStringLiteral("new"), readableText, QStringLiteral("-d"),
                QStringLiteral("2025-05-02 10:00") });
        ASSERT_TRUE(platform::uitest::processEnds(cli, 60000));
        ASSERT_EQ(cli.exitCode(), 0);
        ASSERT_EQ(stored().readableMarkdown.trimmed(), readableText);
    }

    // The middle of the named row of the list.
    QPoint middleOfRow(const QProcess* program, const QString& name)
    {
        const QRect row = placeOf(program, name, QStringLiteral("Timeline"));
        EXPECT_FALSE(row.isEmpty()) << "no row " << name.toStdString() << " in the list: "
                                    << accessibilityprobe::runProbe(bus, QStringLiteral(QM_ACCESSIBLE_ROWS_PROBE),
                                           { QString::number(program->processId()), QStringLiteral("Timeline"),
                                               QStringLiteral("10") })
                                           .output.toStdString();
        return row.center();
    }

    // A JPEG dragged from another program onto the screen point and let go;
    // the dragging program's status (0: the drop took the file, 1: refused).
    // With `via`, the pointer passes there first.
    int dragPictureTo(const QPoint& to, const std::optional<QPoint>& via = std::nullopt)
    {
        int status = -1;
        dragPicture(to, via, status);
        return status;
    }
    void dragPicture(const QPoint& to, const std::optional<QPoint>& via, int& status)
    {
        const QString folder = testsupport::makeScratchDirectory(QStringLiteral("dropped-on-unreadable"));
        const QString file = QDir(folder).filePath(QStringLiteral("thames.jpg"));
        QImage picture(QSize(160, 120), QImage::Format_RGB32);
        picture.fill(QColor(0x4f, 0x8b, 0xe3));
        ASSERT_TRUE(picture.save(file, "JPEG"));
        dragFile(file, to, via, status);
    }
    // The file dragged from another program as above.
    void dragFile(const QString& file, const QPoint& to, const std::optional<QPoint>& via, int& status)
    {
        const QPoint sourceAt(1100, 620);
        QProcess source;
        source.start(QStringLiteral(QM_DRAG_FILES_PROGRAM),
            { QString::number(sourceAt.x()), QString::number(sourceAt.y()), file });
        ASSERT_TRUE(source.waitForStarted());
        ASSERT_TRUE(
            platform::uitest::waitUntil([&] { return source.canReadLine() || source.state() != QProcess::Running; }));
        ASSERT_EQ(source.readLine().trimmed(), QByteArray("ready"));
        const QPoint from = sourceAt + QPoint(60, 60);
        ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
            QString::number(from.x()), QString::number(from.y()) }));
        ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") }));
        const QList<QPoint> legs = via ? QList<QPoint> { from, *via, to } : QList<QPoint> { from, to };
        const int steps = 14 / int(legs.size() - 1);
        for (qsizetype leg = 1; leg < legs.size(); ++leg) {
            for (int step = 1; step <= steps; ++step) {
                const QPoint at = legs[leg - 1] + (legs[leg] - legs[leg - 1]) * step / steps;
                journalwindowtest::xdotool(
                    { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
                testsupport::letTimePass(std::chrono::milliseconds(40)); // a hand's pace, which the drag follows
            }
        }
        ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }));
        ASSERT_TRUE(platform::uitest::processEnds(source, 15000));
        status = source.exitCode();
    }
};

TEST_F(UnreadableEntry, browse_files_and_a_drop_are_refused_with_a_reason_and_the_text_outlives_quit_and_restart)
{
    QM_REQUIRE_XVFB();
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    makeStoreWithUnreadableEntry();
    expectKept("as written");

    QProcess* running = start({}, environment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    openForEditing(running);

    // Edit ▸ paper clip ▸ Browse Files…: refused before a file is chosen.
    chooseInPaperClipMenu(running, browseFilesFromBottom);
    expectRefusal(running, QStringLiteral("browse-files-refused"));
    EXPECT_EQ(windowsOf(running).size(), 1) << "a file chooser opened after all";
    expectKept("after Browse Files…");

    // A picture dropped on the entry's text from another program: refused
    // while it is dragged (the notice above says why).
    const QRect text = placeOf(running, QStringLiteral("Entry Text"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(dragPictureTo(QPoint(text.left() + text.width() / 4, text.top() + text.height() / 8)), 1)
        << "the drop was taken";
    expectKept("after the drop");

    // What a person tries next: undo in the text, then the star, which the
    // entry takes (it is not its text).
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+z"), QStringLiteral("ctrl+z") }));
    chooseInPaperClipMenu(running, favoriteFromBottom);
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return stored().starred; }, 30000)) << "the star was not kept";
    expectKept("after undo and the star");

    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0) << "something was left unsaved";
    expectKept("after Quit");

    // Its date, a tag and a place change meanwhile, as another program of
    // the system changes them.
    ASSERT_TRUE(writeStore([&](QMManagedObjectContext& context) {
        for (QMEntry* entry : entriesIn(context)) {
            if (entry->uuid() != uuid)
                continue;
            entry->setCreationDate(QDateTime(QDate(2025, 4, 20), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
            entry->addTagsWithTagNames({ QStringLiteral("london") });
            QMLocation* place = QMLocation::insertInManagedObjectContext(&context);
            place->setLatitudeValue(51.5);
            place->setLongitudeValue(-0.12);
            entry->setLocation(place);
        }
    }));
    expectKept("after its date, a tag and a place changed");

    // The next start: still read as it shows and opened with its notice, and
    // keys change nothing.
    QProcess* again = start({}, environment());
    const QString reopened = waitForJournalWindow(again);
    ASSERT_FALSE(reopened.isEmpty());
    openForEditing(again);
    ASSERT_TRUE(keysTo(reopened, { QStringLiteral("ctrl+End") }));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral(" typed over")));
    ASSERT_TRUE(keysTo(reopened, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*again, 60000));
    EXPECT_EQ(again->exitCode(), 0);
    expectKept("after typing at the next start");
    EXPECT_TRUE(stored().starred);
}

} // namespace unreadable_entry_test

namespace unreadable_entry_test {

TEST_F(UnreadableEntry, a_picture_dropped_on_a_row_joins_that_entry_and_the_unreadable_entry_s_row_says_why_it_refuses)
{
    QM_REQUIRE_XVFB();
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    makeStoreWithUnreadableEntry();
    addReadableEntry();
    expectKept("as written");

    QProcess* running = start({}, environment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());

    // Each drag comes into the list below its rows, where nothing drops, as
    // a hand coming from the side often does, then goes up to its row.
    const QRect list = placeOf(running, QStringLiteral("Timeline"));
    ASSERT_FALSE(list.isEmpty());
    const auto belowTheRows = [&](const QPoint& row) { return QPoint(row.x(), list.bottom() - list.height() / 10); };

    // Onto the other entry's row: taken, and the picture becomes its photo.
    const QPoint readableRow = middleOfRow(running, readableRowName);
    ASSERT_FALSE(readableRow.isNull());
    ASSERT_LT(readableRow.y(), belowTheRows(readableRow).y() - 100) << "the rows fill the list";
    EXPECT_EQ(dragPictureTo(readableRow, belowTheRows(readableRow)), 0) << "the drop on the row was refused";
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return stored().readablePhotos == 1; }, 30000))
        << "the dropped picture did not reach the entry of the row";

    // Onto the unreadable entry's row: the alert says why nothing was added.
    const QPoint unreadableRow = middleOfRow(running, rowName);
    ASSERT_FALSE(unreadableRow.isNull());
    dragPictureTo(unreadableRow, belowTheRows(unreadableRow));
    expectRefusal(running, QStringLiteral("row-drop-refused"));
    expectKept("after the drop on its row");

    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0) << "something was left unsaved";
    const Stored after = stored();
    EXPECT_EQ(after.readablePhotos, 1);
    EXPECT_TRUE(after.readableMarkdown.contains(readableText)) << after.readableMarkdown.toStdString();
    expectKept("after Quit");
}

TEST_F(UnreadableEntry, a_movie_that_cannot_be_read_dropped_on_an_entry_s_row_is_told_and_adds_nothing)
{
    QM_REQUIRE_XVFB();
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    makeStoreWithUnreadableEntry();
    addReadableEntry();

    QProcess* running = start({}, environment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    const QRect list = placeOf(running, QStringLiteral("Timeline"));
    ASSERT_FALSE(list.isEmpty());
    const QPoint row = middleOfRow(running, readableRowName);
    ASSERT_FALSE(row.isNull());

    // A movie's opening box and then bytes that are no movie, as a cut-off
    // download is: a movie by its name and its first bytes, unreadable.
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("unreadable-movie"));
    const QString movie = QDir(folder).filePath(QStringLiteral("harbour.mp4"));
    QFile bytes(movie);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write(QByteArray("\0\0\0\x18"
                           "ftypmp42\0\0\0\0mp42isom",
        24));
    bytes.write(QByteArray(4000, '\x5a'));
    bytes.close();
    // The drag comes into the list below its rows, as in the picture's test.
    int status = -1;
    dragFile(movie, row, QPoint(row.x(), list.bottom() - list.height() / 10), status);
    EXPECT_EQ(status, 0) << "the drop was refused before the movie was read";

    const QString alert = waitForWindowNamed(running, QStringLiteral("Invalid media file"));
    ASSERT_FALSE(alert.isEmpty()) << "the movie was left out without a word";
    const platform::uitest::Screenshot picture = platform::uitest::saveScreenshot(
        drawnWindowImage(alert), QStringLiteral("unreadable-entry"), QStringLiteral("unreadable-movie-dropped"));
    EXPECT_TRUE(picture.ok()) << picture.problem.toStdString();
    ASSERT_TRUE(keysTo(alert, { QStringLiteral("Return") }));

    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0) << "something was left unsaved";
    const Stored after = stored();
    EXPECT_EQ(after.attachmentRows, 0) << "a record of the movie was left behind";
    EXPECT_TRUE(after.readableMarkdown.contains(readableText)) << after.readableMarkdown.toStdString();
    expectKept("after the movie was dropped on the other entry's row");
}

} // namespace unreadable_entry_test
