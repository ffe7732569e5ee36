// A media cell's menu in the real program, with a photo the command line
// attached: in the Photos pane a right click on the cell opens the entry's
// menu and the cell stands out while it is open; after Escape, an arrow
// selects the cell and the Menu key opens the same menu from the keyboard,
// whose letters then star the entry (the store after quit says so). The
// menus are found as the windows they are, the cell by its photo's colour.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/defaults/DomainFile.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QImage>
#include <QQueue>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using runningcopies::RunningCopies;

namespace media_menu_test {

const QString launcher = QStringLiteral(QM_CLI_LAUNCHER);

const QColor photoColour(40, 90, 160);

bool isPhotoColour(const QColor& pixel)
{
    return std::abs(pixel.red() - photoColour.red()) < 24 && std::abs(pixel.green() - photoColour.green()) < 24
        && std::abs(pixel.blue() - photoColour.blue()) < 24;
}

// The leftmost patch of the photo's colour on the screen's `area` (the grid
// sits left of the reading column), in screen coordinates; empty when none
// is big enough to be a cell.
QRect leftmostPhoto(const QRect& area)
{
    const QImage seen = platform::uitest::grabScreenImage(area);
    std::optional<QPoint> start;
    for (int x = 0; x < seen.width() && !start; ++x) {
        for (int y = 0; y < seen.height() && !start; ++y) {
            if (isPhotoColour(seen.pixelColor(x, y)))
                start = QPoint(x, y);
        }
    }
    if (!start)
        return {};
    QRect patch(*start, QSize(1, 1));
    QImage visited(seen.size(), QImage::Format_Mono);
    visited.fill(0);
    QQueue<QPoint> pending;
    pending.enqueue(*start);
    visited.setPixel(*start, 1);
    while (!pending.isEmpty()) {
        const QPoint at = pending.dequeue();
        patch = patch.united(QRect(at, QSize(1, 1)));
        for (const QPoint step : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) }) {
            const QPoint next = at + step;
            if (!seen.rect().contains(next) || visited.pixelIndex(next) || !isPhotoColour(seen.pixelColor(next)))
                continue;
            visited.setPixel(next, 1);
            pending.enqueue(next);
        }
    }
    return patch.width() >= 20 && patch.height() >= 20 ? patch.translated(area.topLeft()) : QRect();
}

// How far two pictures of the same size differ: the largest difference of
// a colour channel over their pixels.
int difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({ largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                std::abs(p.blue() - q.blue()) });
        }
    }
    return largest;
}

class MediaMenuInProgram : public RunningCopies {
protected:
    // The program in its Photos pane (the pane the user left it in), its
    // store holding one entry with one photo.
    void startWithPhotoEntry()
    {
        ASSERT_TRUE(makeStore());
        const QString photo = QDir(home).filePath(QStringLiteral("pier.jpg"));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(photoColour);
        ASSERT_TRUE(picture.save(photo, "JPEG"));
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        cli.setProcessEnvironment(environment);
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.start(launcher,
            { QStringLiteral("--no-stdin"), QStringLiteral("new"), QStringLiteral("Pier at dusk"), QStringLiteral("-a"),
                photo });
        ASSERT_TRUE(platform::uitest::processEnds(cli, 60000));
        ASSERT_EQ(cli.exitCode(), 0);

        platform::detail::DomainFile suite(QDir(home).filePath(
            QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
        QMStatus written;
        suite.apply({ { QStringLiteral("QMLastSelectedLeftPaneView"), QVariant(QStringLiteral("photos")) } }, &written);
        ASSERT_TRUE(static_cast<bool>(written));

        running = start({});
        window = waitForJournalWindow(running);
        ASSERT_FALSE(window.isEmpty()) << "no journal window";
    }

    // Whether a menu (a window of its own) shows over the journal window
    // within the time; `count` windows besides it.
    bool menusShow(int count = 1, int timeoutMs = 20000) const
    {
        return platform::uitest::waitUntil([&] { return windowsOf(running).size() == 1 + count; }, timeoutMs);
    }

    bool entryStarred() const
    {
        bool starred = false;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context))
                starred = starred || entry->starredValue();
        });
        return starred;
    }

    QProcess* running = nullptr;
    QString window;
};

TEST_F(MediaMenuInProgram, a_right_click_and_the_menu_key_open_a_cells_menu_which_stars_the_entry)
{
    QM_REQUIRE_XVFB();
    startWithPhotoEntry();
    if (HasFatalFailure())
        return;
    const QRect frame = windowGeometry(window);
    QRect cell;
    ASSERT_TRUE(platform::uitest::waitUntil([&] { return !(cell = leftmostPhoto(frame)).isEmpty(); }, 60000))
        << "the photo's cell never showed";
    // The cell's left edge, where its border shows, away from where the
    // menu opens.
    const QRect edge(cell.left(), cell.center().y() - 6, 3, 12);
    const QImage plain = platform::uitest::grabScreenImage(edge);

    // A right click opens the entry's menu; the cell stands out meanwhile.
    ASSERT_TRUE(platform::uitest::pressAtWhenReady(cell.center(), { .button = 3 }));
    ASSERT_TRUE(menusShow()) << "a right click on the cell opened no menu";
    // The cell is redrawn after the menu shows: on a busy machine a frame later.
    EXPECT_TRUE(platform::uitest::waitUntil([&] {
        return difference(platform::uitest::grabScreenImage(edge), plain) > 60;
    })) << "the cell does not stand out";
    const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
        platform::uitest::grabScreenImage(frame), QStringLiteral("media-menu"), QStringLiteral("right-click"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(menusShow(0)) << "Escape left the menu open";
    EXPECT_TRUE(platform::uitest::waitUntil([&] {
        return difference(platform::uitest::grabScreenImage(edge), plain) < 40;
    })) << "the cell still stands out after its menu closed";

    // An arrow selects the cell; the Menu key opens its menu, whose letters
    // choose Edit, then Favorite.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Right")));
    QImage selected;
    ASSERT_TRUE(platform::uitest::waitUntil([&] {
        selected = platform::uitest::grabScreenImage(edge);
        return difference(selected, plain) > 60;
    })) << "Right selected no cell";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Menu")));
    ASSERT_TRUE(menusShow()) << "the Menu key on the selected cell opened no menu";
    EXPECT_TRUE(platform::uitest::waitUntil([&] {
        return difference(platform::uitest::grabScreenImage(edge), selected) > 60;
    })) << "the cell does not stand out while its menu is open";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("e")));
    ASSERT_TRUE(menusShow(2)) << "E opened no Edit submenu";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("f")));
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return entryStarred(); }, 20000)) << "Menu, E, F starred nothing";
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0);
    EXPECT_TRUE(entryStarred());
}

} // namespace media_menu_test
