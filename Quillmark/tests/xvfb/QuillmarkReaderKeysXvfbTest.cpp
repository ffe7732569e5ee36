// The journal window by keys as a screen reader hears it (AT-SPI on a
// private bus, tests/xvfb/focus-events.py): after Favorite, Move to… and
// Restore from a row's menu the keys stay on an entry (the row itself, or
// the next one when it left the list) and a star is heard as the row's new
// description; Tab into the sidebar lands on the journal shown and its
// arrows pass over the separators; the row's menu opened by the Menu key
// after a click starts at its first item; each item a menu's keys reach is
// told once; the letters of the entry's "Add to Entry" menu choose its
// items; and the photo question after Browse Files… goes away with Escape,
// leaving the entry's date. What lasts is read from the store after quit.

#include "Quillmark/tests/xvfb/ReaderSession.h"

#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace reader_keys_test {

using namespace readersession;

class ReaderKeys : public ReaderSession {
protected:
    // The program started on the reader's bus with the keys on the wall
    // entry's row.
    void startOnTheWallRow(bool trashed = true)
    {
        ASSERT_NO_FATAL_FAILURE(startOnBus(trashed));
        ASSERT_TRUE(toTimeline()) << listener->told().toStdString();
        ASSERT_TRUE(arrowTo(QStringLiteral("Harbour wall"))) << listener->told().toStdString();
    }

    // The two menus the keys open over a row: its own, by the Menu key, and
    // the menu bar's Edit menu, by its Alt letter.
    struct MenuOpening {
        const char* opening;
        QString keys;
    };
    static std::vector<MenuOpening> menusOverARow()
    {
        return { { "the row's menu", QStringLiteral("Menu") }, { "the Edit menu", QStringLiteral("alt+e") } };
    }

    // The menu opened by its keys, heard on an item, and its next item
    // reached by Down.
    void openAndGoDown(const MenuOpening& menu)
    {
        const qsizetype before = listener->told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(menu.keys));
        ASSERT_TRUE(heardAfter(before, focusOn(QStringLiteral("menu item"), {})))
            << listener->told().mid(before).toStdString();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Down")));
        (void)settledFocus();
    }
};

TEST_F(ReaderKeys, after_favorite_move_and_restore_the_keys_stay_on_an_entry_and_the_star_is_heard)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnTheWallRow());

    // Favorite: the row keeps the keys and is heard with its star.
    qsizetype before = listener->told().size();
    ASSERT_TRUE(menuKeys({ { QStringLiteral("Menu"), QStringLiteral("Edit") },
        { QStringLiteral("e"), QStringLiteral("Move to...") }, { QStringLiteral("f"), QString() } }))
        << listener->told().mid(before).toStdString();
    EXPECT_TRUE(heardAfter(before, descriptionOf(QStringLiteral("Harbour wall"), QStringLiteral("Starred"))))
        << "the star was not heard:\n"
        << listener->told().mid(before).toStdString();
    EXPECT_TRUE(settledFocus().contains(QRegularExpression(QStringLiteral("^focus\tlist item\t[^\t]*Harbour wall"))))
        << "the keys left the row after Favorite:\n"
        << listener->told().mid(before).toStdString();

    // Move to… Travel: the row leaves the journal, the keys go to the next entry.
    before = listener->told().size();
    ASSERT_TRUE(menuKeys(
        { { QStringLiteral("Menu"), QStringLiteral("Edit") }, { QStringLiteral("e"), QStringLiteral("Move to...") },
            { QStringLiteral("m"), QStringLiteral("Journal") }, { QStringLiteral("t"), QString() } }))
        << listener->told().mid(before).toStdString();
    EXPECT_TRUE(settledFocus().contains(QRegularExpression(QStringLiteral("^focus\tlist item\t[^\t]*Harbour lantern"))))
        << "after Move to… the keys are not on the next entry:\n"
        << listener->told().mid(before).toStdString();

    // Restore in the Trash: the keys go to the other thrown entry.
    const qsizetype sidebar = listener->told().size();
    for (int step = 0; step < 8 && !listener->told().mid(sidebar).contains(focusOn(QStringLiteral("table cell"), {}));
         ++step) {
        ASSERT_TRUE(keysTo(window, { QStringLiteral("F6") }));
        (void)heardAfter(sidebar, focusOn(QStringLiteral("table cell"), {}), 2500);
    }
    bool inTrash = false;
    for (int step = 0; step < 10 && !inTrash; ++step) {
        const qsizetype down = listener->told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Down")));
        inTrash = heardAfter(down, focusOn(QStringLiteral("table cell"), QStringLiteral("Trash")), 2500);
    }
    ASSERT_TRUE(inTrash) << listener->told().mid(sidebar).toStdString();
    ASSERT_TRUE(toTimeline()) << listener->told().mid(sidebar).toStdString();
    ASSERT_TRUE(arrowTo(QStringLiteral("Binned net"))) << listener->told().mid(sidebar).toStdString();
    before = listener->told().size();
    ASSERT_TRUE(menuKeys({ { QStringLiteral("Menu"), QStringLiteral("Restore") }, { QStringLiteral("r"), QString() } }))
        << listener->told().mid(before).toStdString();
    EXPECT_TRUE(settledFocus().contains(QRegularExpression(QStringLiteral("^focus\tlist item\t[^\t]*Binned rope"))))
        << "after Restore the keys are not on the other thrown entry:\n"
        << listener->told().mid(before).toStdString();

    ASSERT_TRUE(quit());
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        QMEntry* wall = entryWith(context, QStringLiteral("Harbour wall"));
        ASSERT_NE(wall, nullptr);
        EXPECT_TRUE(wall->starredValue());
        ASSERT_NE(wall->journal(), nullptr);
        EXPECT_EQ(wall->journal()->name(), otherJournal);
        QMEntry* net = entryWith(context, QStringLiteral("Binned net"));
        ASSERT_NE(net, nullptr);
        EXPECT_FALSE(net->inTrashJournal()) << "Restore left the entry in the Trash";
        QMEntry* rope = entryWith(context, QStringLiteral("Binned rope"));
        ASSERT_NE(rope, nullptr);
        EXPECT_TRUE(rope->inTrashJournal());
    }));
}

TEST_F(ReaderKeys, tab_into_the_sidebar_lands_on_the_journal_shown_and_the_arrows_pass_over_separators)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    const QRegularExpression cell(QStringLiteral("(^|\n)focus\ttable cell\t([^\n]*)\n"));
    for (int step = 0; step < 30 && !listener->told().contains(cell); ++step) {
        const qsizetype before = listener->told().size();
        ASSERT_TRUE(keysTo(window, { QStringLiteral("Tab") }));
        (void)heardAfter(before, cell, 1500);
    }
    const QRegularExpressionMatch first = cell.match(listener->told());
    ASSERT_TRUE(first.hasMatch()) << "Tab never reached the sidebar:\n" << listener->told().toStdString();
    EXPECT_TRUE(first.captured(2).startsWith(QMJournal::defaultJournalName()))
        << "Tab landed on " << first.captured(2).toStdString() << ", not on the journal shown";

    // Up to the top, then down to the bottom: every stop is a row to choose.
    QStringList stops;
    for (const char* key : { "Home", "Down", "Down", "Down", "Down", "Down", "Down" }) {
        const qsizetype before = listener->told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(QString::fromLatin1(key)));
        if (heardAfter(before, cell, 2500))
            stops.append(cell.match(listener->told().mid(before)).captured(2));
    }
    EXPECT_GE(stops.size(), 5) << stops.join(u'|').toStdString();
    EXPECT_FALSE(stops.contains(QStringLiteral("Separator"))) << stops.join(u'|').toStdString();
}

TEST_F(ReaderKeys, the_menu_key_after_a_click_on_a_row_starts_the_menu_at_its_first_item)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(extentsProbe)) << extentsProbe.toStdString();
    ASSERT_NO_FATAL_FAILURE(startOnBus(false));
    const accessibilityprobe::ProbeRun found = accessibilityprobe::runProbe(*bus, extentsProbe,
        { QString::number(running->processId()), QStringLiteral("list item"), QStringLiteral("Harbour wall") });
    const QStringList box = found.output.trimmed().split(QLatin1Char('\t'));
    ASSERT_TRUE(found.exitCode == 0 && box.size() == 5) << found.output.toStdString();
    const QPoint middle(box[1].toInt() + box[3].toInt() / 2, box[2].toInt() + box[4].toInt() / 2);
    qsizetype before = listener->told().size();
    ASSERT_TRUE(journalwindowtest::clickAt(middle));
    ASSERT_TRUE(heardAfter(before, focusOn(QStringLiteral("list item"), QStringLiteral("Harbour wall"))))
        << listener->told().mid(before).toStdString();
    before = listener->told().size();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Menu")));
    EXPECT_TRUE(heardAfter(before, focusOn(QStringLiteral("menu item"), QStringLiteral("Edit"))))
        << "the menu opened with no item chosen:\n"
        << listener->told().mid(before).toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
}

// Each item a menu's keys reach is told once: a menu opened by the Menu
// key on a row, and the menu bar's Edit menu opened by its Alt letter.
TEST_F(ReaderKeys, each_menu_item_is_told_once_as_the_keys_reach_it)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnTheWallRow(false));
    const QRegularExpression menuItem(QStringLiteral("(^|\n)focus\tmenu item\t([^\n]*)"));
    for (const auto& menu : menusOverARow()) {
        SCOPED_TRACE(menu.opening);
        const qsizetype before = listener->told().size();
        ASSERT_NO_FATAL_FAILURE(openAndGoDown(menu));
        QStringList items;
        for (auto match = menuItem.globalMatch(listener->told().mid(before)); match.hasNext();)
            items.append(match.next().captured(2));
        ASSERT_GE(items.size(), 2) << listener->told().mid(before).toStdString();
        for (qsizetype i = 1; i < items.size(); ++i)
            EXPECT_NE(items[i].toStdString(), items[i - 1].toStdString())
                << "told twice in a row: " << items.join(u'|').toStdString();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
        (void)settledFocus();
    }
    ASSERT_TRUE(quit());
}

// A menu that opens over the window leaves the window as it was to a
// reader: while it is open, and as it closes, no window is told as
// activated or deactivated.
TEST_F(ReaderKeys, an_open_menu_tells_no_window_as_activated)
{
    QM_REQUIRE_XVFB();
    hearsWindows = true;
    ASSERT_NO_FATAL_FAILURE(startOnTheWallRow(false));
    const QRegularExpression windowTold(QStringLiteral("(^|\n)(de)?activate\t[^\n]*"));
    for (const auto& menu : menusOverARow()) {
        SCOPED_TRACE(menu.opening);
        (void)settledFocus();
        const qsizetype before = listener->told().size();
        ASSERT_NO_FATAL_FAILURE(openAndGoDown(menu));
        const QString whileOpen = listener->told().mid(before);
        EXPECT_FALSE(whileOpen.contains(windowTold)) << "told while the menu was open:\n" << whileOpen.toStdString();
        // Closed, the menu gives the keys back to the window, which was
        // active all along (the menu bar's menu leaves its bar on the first
        // Escape).
        const qsizetype closing = listener->told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
        (void)settledFocus();
        if (menu.keys == QStringLiteral("alt+e")) {
            ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
            (void)settledFocus();
        }
        EXPECT_FALSE(listener->told().mid(closing).contains(windowTold)) << "told as the menu closed:\n"
                                                                         << listener->told().mid(closing).toStdString();
    }
    ASSERT_TRUE(quit());
}

class EntryMenuLetters : public ReaderKeys {
protected:
    // The row of the wall entry chosen, then Tab to the entry's "Add to
    // Entry" button and Space on it: its first item is heard.
    void openAddToEntry()
    {
        ASSERT_NO_FATAL_FAILURE(startOnTheWallRow(false));
        const QRegularExpression button = focusOn(QStringLiteral("push button"), QStringLiteral("Add to Entry"));
        const qsizetype start = listener->told().size();
        for (int step = 0; step < 12 && !listener->told().mid(start).contains(button); ++step) {
            const qsizetype before = listener->told().size();
            ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Tab")));
            (void)heardAfter(before, button, 1500);
        }
        ASSERT_TRUE(listener->told().mid(start).contains(button)) << listener->told().mid(start).toStdString();
        ASSERT_TRUE(menuKeys({ { QStringLiteral("space"), QStringLiteral("Move") } }))
            << listener->told().mid(start).toStdString();
    }
};

TEST_F(EntryMenuLetters, the_letters_of_add_to_entry_choose_its_items)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(openAddToEntry());
    // F is Favorite's letter; the menu closes on it.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("f")));
    ASSERT_TRUE(quit()) << "the menu stayed open";
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        QMEntry* wall = entryWith(context, QStringLiteral("Harbour wall"));
        ASSERT_NE(wall, nullptr);
        EXPECT_TRUE(wall->starredValue()) << "F in Add to Entry left the entry without its star";
    }));
}

// A JPEG taken on `taken` (local time, as cameras write it).
bool writePhoto(const QString& path, const QDateTime& taken)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG"))
        return false;
    const QVariantMap exif { { platform::imagekeys::DateTimeOriginal,
        taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) } };
    const QMResult<QByteArray> tagged = platform::writeJPEGMetadata(jpeg, { { platform::imagekeys::Exif, exif } });
    QFile file(path);
    return tagged && file.open(QIODevice::WriteOnly) && file.write(*tagged) == tagged->size();
}

TEST_F(EntryMenuLetters, escape_answers_the_photo_question_after_browse_files_and_the_date_stays)
{
    QM_REQUIRE_XVFB();
    const QString photo
        = QDir(testsupport::makeScratchDirectory(QStringLiteral("photo"))).filePath(QStringLiteral("boats.jpg"));
    ASSERT_TRUE(writePhoto(photo, QDateTime(QDate(2023, 2, 11), QTime(15, 30))));
    ASSERT_NO_FATAL_FAILURE(openAddToEntry());
    // B is Browse Files…; its file dialog takes a typed path. The windows
    // are found by their titles: with a photo shown the program's tree is
    // not read here.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("b")));
    const auto otherWindow = [&] {
        for (const QString& shown : windowsOf(running)) {
            if (shown != window)
                return shown;
        }
        return QString();
    };
    QString dialog;
    ASSERT_TRUE(platform::uitest::waitUntil([&] { return !(dialog = otherWindow()).isEmpty(); }, 30000))
        << "Browse Files… opened no dialog";
    (void)keysTo(dialog, {}); // made the active window
    ASSERT_TRUE(journalwindowtest::typeText(photo));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    const QString question = QStringLiteral("Update this entry's date and location using information from this photo?");
    QString asking;
    const auto questionShows = [&] {
        asking.clear();
        for (const QString& shown : windowsOf(running)) {
            if (windowName(shown) == question)
                asking = shown;
        }
        return !asking.isEmpty();
    };
    ASSERT_TRUE(platform::uitest::waitUntil(questionShows, 60000)) << "the photo question never showed";
    ASSERT_TRUE(keysTo(asking, { QStringLiteral("Escape") }));
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return !questionShows(); }, 30000))
        << "Escape left the photo question up";
    ASSERT_TRUE(quit());
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        QMEntry* wall = entryWith(context, QStringLiteral("Harbour wall"));
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(wall->photos().size(), 1u) << "the photo is in the entry";
        EXPECT_EQ(wall->creationDate().toUTC(), onDay(4)) << "Escape changed the entry's date";
    }));
}

} // namespace reader_keys_test
