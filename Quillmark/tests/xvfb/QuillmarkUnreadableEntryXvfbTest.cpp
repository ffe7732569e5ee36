// An entry whose stored text this version cannot read, in the real program on an X server, driven
// by real clicks and keys (controls found through the screen reader's tree): Browse Files… in its
// paper clip menu and a picture dropped on its row are refused with a word on why, undo and a
// star change next leave the text as it is, and after Quit and a new start the entry still
// opens with its notice and takes no keys. The stored document stays byte for byte throughout.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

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
// Its row in the list: its title comes from the document it cannot read.
const QString rowName = QStringLiteral("Untitled Entry, *");

struct Stored {
    QString json;
    QString markdown;
    bool starred = false;
    int attachments = -1;
    int attachmentRows = -1;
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
                if (entry->uuid() != uuid)
                    continue;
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
        EXPECT_EQ(now.attachmentRows, 0) << "an attachment was made and left behind";
    }

    // A JPEG dragged from another program onto the screen point and let go;
    // the dragging program's status (0: the drop took the file, 1: refused).
    int dragPictureTo(const QPoint& to)
    {
        int status = -1;
        dragPicture(to, status);
        return status;
    }
    void dragPicture(const QPoint& to, int& status)
    {
        const QString folder = testsupport::makeScratchDirectory(QStringLiteral("dropped-on-unreadable"));
        const QString file = QDir(folder).filePath(QStringLiteral("thames.jpg"));
        QImage picture(QSize(160, 120), QImage::Format_RGB32);
        picture.fill(QColor(0x4f, 0x8b, 0xe3));
        ASSERT_TRUE(picture.save(file, "JPEG"));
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
        for (int step = 1; step <= 14; ++step) {
            const QPoint at = from + (to - from) * step / 14;
            journalwindowtest::xdotool(
                { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
            testsupport::letTimePass(std::chrono::milliseconds(40)); // a hand's pace, which the drag follows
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

    // The next start: still shown with its notice, and keys change nothing.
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
