// A JPEG pasted from another program's copy into a new entry, in the real
// program: once the photo is in the text the program goes idle (its CPU
// time, read from /proc, stops growing) while the entry is edited, after
// Escape, and after a restart that shows the entry again. Cut and pasted
// into another entry, it moves there.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <unistd.h>

using runningcopies::RunningCopies;
using namespace platform::uitest;

namespace pasted_photo_idle_test {

// The CPU time (user and system) the process has used, in seconds; negative
// when it cannot be read.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces: the fields follow its end.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Settling {
    bool settled = false;
    QList<double> windows; // CPU seconds used in each window looked at
};

// Whether the process uses at most `idleSeconds` of CPU in a window of
// `windowMs`, one such window starting within `withinMs` (the windows are
// measured back to back).
Settling settles(qint64 pid, int withinMs = 3000, int windowMs = 2000, double idleSeconds = 0.2)
{
    Settling seen;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() <= withinMs) {
        const double before = cpuSeconds(pid);
        QElapsedTimer window;
        window.start();
        // The test's own events go on: the program may ask it for the copy.
        waitUntil([&] { return window.elapsed() >= windowMs; }, windowMs + 1000);
        const double after = cpuSeconds(pid);
        if (before < 0 || after < 0)
            return seen;
        seen.windows << after - before;
        if (after - before <= idleSeconds) {
            seen.settled = true;
            return seen;
        }
    }
    return seen;
}

std::string told(const Settling& seen)
{
    QStringList windows;
    for (double used : seen.windows)
        windows << QString::number(used, 'f', 2);
    return ("CPU seconds per 2 s window: " + windows.join(u' ')).toStdString();
}

// A camera-sized picture on the clipboard, as another program copies it:
// wider than the editor, so it is drawn at the editor's width.
bool copyCameraPhoto()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG"))
        return false;
    auto* copied = new QMimeData;
    copied->setData(QStringLiteral("image/jpeg"), jpeg);
    QGuiApplication::clipboard()->setMimeData(copied);
    return true;
}

class PastedPhotoIdle : public RunningCopies {
protected:
    int photosInStore() const
    {
        int photos = 0;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context))
                photos += int(entry->attachments().size());
        });
        return photos;
    }
    // A new store, the program on it and a new entry in its journal
    // window; the window's identifier, empty when any step failed.
    QString startWithNewEntry(QProcess*& running)
    {
        if (!makeStore())
            return {};
        running = start({});
        const QString window = waitForJournalWindow(running);
        if (window.isEmpty() || !keysTo(window, { QStringLiteral("ctrl+n") })
            || !waitUntil([&] { return entriesInStore() == 1; }, 30000))
            return {};
        return window;
    }
    int entriesInStore() const
    {
        int entries = -1;
        readStore([&](QMManagedObjectContext& context) { entries = int(entriesIn(context).size()); });
        return entries;
    }
};

TEST_F(PastedPhotoIdle, the_program_goes_idle_once_a_pasted_jpeg_is_shown_while_editing_after_escape_and_restart)
{
    QM_REQUIRE_XVFB();
    QProcess* running = nullptr;
    const QString window = startWithNewEntry(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window with a new entry";
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Photo paste")));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("below is the picture")));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));

    ASSERT_TRUE(copyCameraPhoto());
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+v") }));
    ASSERT_TRUE(waitUntil([&] { return photosInStore() == 1; }, 60000)) << "the paste made no photo";

    QString body;
    EXPECT_TRUE(waitUntil(
        [&] {
            readStore([&](QMManagedObjectContext& context) {
                for (QMEntry* entry : entriesIn(context))
                    body = entry->plainText();
            });
            return body.contains(QStringLiteral("Photo paste"))
                && body.contains(QStringLiteral("below is the picture"));
        },
        30000))
        << "stored body: " << body.toStdString();
    const Settling editing = settles(running->processId());
    EXPECT_TRUE(editing.settled) << "while editing: " << told(editing);

    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    const Settling left = settles(running->processId());
    EXPECT_TRUE(left.settled) << "after Escape: " << told(left);

    running->terminate();
    ASSERT_TRUE(processEnds(*running, 30000));
    QProcess* again = start({});
    const QString reopened = waitForJournalWindow(again);
    ASSERT_FALSE(reopened.isEmpty()) << "no journal window after the restart";
    // The new entry is the timeline's first row, shown at start.
    const QRect frame = windowGeometry(reopened);
    ASSERT_TRUE(journalwindowtest::clickAt(QPoint(frame.x() + 295, frame.y() + 120)));
    const Settling shown = settles(again->processId());
    EXPECT_TRUE(shown.settled) << "after a restart: " << told(shown);
}

// Select All and Cut take the photo with the words, and the paste into a
// new entry lands it once: the cut used to leave the photo behind, so the
// two entries held one each.
TEST_F(PastedPhotoIdle, a_photo_cut_with_its_words_moves_to_the_entry_it_is_pasted_in)
{
    QM_REQUIRE_XVFB();
    QProcess* running = nullptr;
    const QString window = startWithNewEntry(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window with a new entry";
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Harbour walk")));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(copyCameraPhoto());
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+v") }));
    ASSERT_TRUE(waitUntil([&] { return photosInStore() == 1; }, 60000)) << "the paste made no photo";

    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+x")));
    ASSERT_TRUE(waitUntil([&] { return photosInStore() == 0; }, 30000)) << "the cut left the photo in its entry";
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
    ASSERT_TRUE(waitUntil([&] { return entriesInStore() == 2; }, 30000)) << "no second entry";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+v")));
    ASSERT_TRUE(waitUntil([&] { return photosInStore() == 1; }, 60000)) << "the paste brought no photo";
    running->terminate();
    ASSERT_TRUE(processEnds(*running, 30000));

    // What lasts: the second entry has the words and the photo, once; the
    // first neither.
    QStringList kept;
    int withPhoto = 0;
    int withWords = 0;
    readStore([&](QMManagedObjectContext& context) {
        for (QMEntry* entry : entriesIn(context)) {
            kept << entry->markdownText();
            const bool photo = entry->attachments().size() == 1
                && entry->markdownText().count(QStringLiteral("quillmark-moment:")) == 1;
            const bool words = entry->plainText().contains(QStringLiteral("Harbour walk"));
            EXPECT_EQ(photo, words) << "the photo went with its words: " << entry->markdownText().toStdString();
            withPhoto += photo ? 1 : 0;
            withWords += words ? 1 : 0;
        }
    });
    EXPECT_EQ(withPhoto, 1) << kept.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(withWords, 1);
}

} // namespace pasted_photo_idle_test
