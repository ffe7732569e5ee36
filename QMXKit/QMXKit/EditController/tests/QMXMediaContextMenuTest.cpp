// The context menu of a photo or a video inside an entry's text: which
// lines and items it holds for which attachment, how its end is drawn, and
// that the editor keeps the keys after its commands.

#include <gtest/gtest.h>

#include <algorithm>

#include "QMXKit/EditController/QMXMediaContextMenu.h"
#include "QMXKit/EditController/tests/EditControllerTestSupport.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace editcontrollertest;

namespace {

// The menu's items as titles, "--" for a separator.
QStringList itemsOf(QMenu* menu)
{
    QStringList items;
    for (QAction* item : menu->actions())
        items.append(item->isSeparator() ? QStringLiteral("--") : item->text());
    return items;
}

// Each test builds its own window, store and entry through this struct, so nothing a command
// changes or deletes can leak into the next test or loop round.
struct MediaMenuFixture {
    ControllerWindow w;
    // Makes an attachment of the wanted kind in the window's entry without importing any bytes:
    // withData sets only the flag that says a file exists. Tests that rotate, copy or show the
    // picture need real bytes and call importPhotoData instead.
    template <class Kind> Kind* attach(const QString& identifier, bool withData)
    {
        Kind* made = Kind::insertInManagedObjectContext(&w.store.mainContext());
        made->setIdentifier(identifier);
        made->setEntry(w.entry);
        made->setHasDataValue(withData);
        return made;
    }
    // Goes from the attachment to its moment URL and back, so the menu is asked for by URL and
    // never handed the object itself. The result is null both when no URL can be made and when
    // there is no menu for it; otherwise the caller owns the menu, which is why the tests wrap it
    // in a unique_ptr.
    QMenu* menuFor(QMAttachment* attachment)
    {
        const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(attachment->momentURL());
        return url ? QMXMakeMediaContextMenu(*w.controller, *url) : nullptr;
    }
};

TEST(QMXMediaContextMenu, a_photo_without_date_or_place_starts_with_its_edits_and_ends_with_delete)
{
    MediaMenuFixture f;
    QMPhoto* photo = f.attach<QMPhoto>(QStringLiteral("11111111111111111111111111111111"), true);
    std::unique_ptr<QMenu> menu(f.menuFor(photo));
    ASSERT_TRUE(menu);
    // The whole list is compared, so an extra, missing or moved item fails too. With neither date
    // nor place set, no information lines come before Cut.
    EXPECT_EQ(itemsOf(menu.get()),
        (QStringList { "Cut", "Copy", "--", "Favorite", "Insert Text Below", "Rotate Left", "--", "--", "Delete" }));
    EXPECT_TRUE(menu->actions().last()->property("qm_destructive").toBool());
}

// As drawn: two separators, one under the other, then Delete in a red
// that reads on the menu.
TEST(QMXMediaContextMenu, delete_is_drawn_red_below_two_drawn_separators)
{
    MediaMenuFixture f;
    QMPhoto* photo = f.attach<QMPhoto>(QStringLiteral("66666666666666666666666666666666"), true);
    std::unique_ptr<QMenu> menu(f.menuFor(photo));
    ASSERT_TRUE(menu);
    // The menu is never popped up here, so it is given its size before the item rectangles are
    // read and the picture is grabbed.
    menu->adjustSize();
    const QList<QAction*> items = menu->actions();
    // Guards the index size() - 3 below.
    ASSERT_GE(items.size(), 3);
    const QRect first = menu->actionGeometry(items.at(items.size() - 3));
    const QRect second = menu->actionGeometry(items.at(items.size() - 2));
    const QRect remove = menu->actionGeometry(items.last());
    // QMenu by default collapses neighbouring separators into one, and a collapsed separator has
    // an empty rectangle. The list of actions would still hold both, so only the geometry shows
    // whether both are drawn.
    EXPECT_FALSE(first.isEmpty()) << "the first separator is drawn";
    EXPECT_FALSE(second.isEmpty()) << "the second separator is drawn";
    // QRect::bottom() is the last row inside the rectangle: one with top 40 and height 10 has
    // bottom 49, and an item touching it starts at 50. Overlapping items would break this order.
    EXPECT_LE(first.bottom(), second.top());
    EXPECT_LE(second.bottom(), remove.top());

    const QImage picture = menu->grab().toImage();
    const platform::uitest::Screenshot shot
        = platform::uitest::saveScreenshot(picture, QStringLiteral("editor"), QStringLiteral("media-menu"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Item rectangles are in logical pixels while the grabbed image is in device pixels. At a
    // ratio of 2, an item at (0, 100) sized 120 by 20 is looked for at (0, 200) sized 240 by 40.
    const qreal ratio = picture.devicePixelRatio();
    const QList<platform::uitest::TextRun> runs
        = platform::uitest::textRunsIn(picture, QRect(remove.topLeft() * ratio, remove.size() * ratio));
    ASSERT_FALSE(runs.isEmpty()) << "Delete shows its title";
    for (const platform::uitest::TextRun& run : runs) {
        // The margin tells a real red from a grey or black title: (200, 40, 40) passes with a gap
        // of 160, (120, 120, 120) has a gap of 0 and fails.
        EXPECT_GT(run.text.red(), run.text.green() + 70) << platform::uitest::describeRun(run).toStdString();
        // 4.5 to 1 is the least contrast WCAG AA accepts for text of normal size.
        EXPECT_GE(run.ratio, 4.5) << platform::uitest::describeRun(run).toStdString();
    }
}

TEST(QMXMediaContextMenu, a_dated_placed_favourite_video_without_its_file)
{
    MediaMenuFixture f;
    QMVideo* video = f.attach<QMVideo>(QStringLiteral("22222222222222222222222222222222"), false);
    video->setFavoriteValue(true);
    // Stored in UTC: 18:30 on this day is 20:30 in Paris, where summer time (UTC+2) holds in May.
    video->setDate(QDateTime(QDate(2024, 5, 4), QTime(18, 30), QTimeZone::utc()));
    QMLocation* place = QMLocation::insertInManagedObjectContext(&f.w.store.mainContext());
    place->setLatitudeValue(48.8566);
    place->setLongitudeValue(2.3522);
    place->setPlaceName(QStringLiteral("Paris"));
    place->setLocalityName(QStringLiteral("Paris"));
    place->setTimeZoneName(QStringLiteral("Europe/Paris"));
    video->setLocation(place);
    std::unique_ptr<QMenu> menu(f.menuFor(video));
    ASSERT_TRUE(menu);
    const QStringList items = itemsOf(menu.get());
    ASSERT_GE(items.size(), 4);
    EXPECT_TRUE(items.at(0).contains(QStringLiteral("20:30")) || items.at(0).contains(QStringLiteral("8:30")))
        << "the date in the place's zone: " << items.at(0).toStdString();
    EXPECT_FALSE(menu->actions().at(0)->isEnabled()) << "information lines do nothing";
    // mid(2) leaves out the two information lines at the top. The rest differs from a photo with
    // its file: there is no Cut, Copy or Rotate Left, the favourite item reads Unfavorite because
    // the flag is already set, and an item for taking over the video's information appears.
    EXPECT_EQ(items.mid(2),
        (QStringList {
            "--", "Unfavorite", "Insert Text Below", "Update Entry to use Video Information", "--", "--", "Delete" }))
        << items.join(QLatin1Char('|')).toStdString();
}

TEST(QMXMediaContextMenu, no_menu_for_other_kinds_or_unknown_attachments)
{
    MediaMenuFixture f;
    QMAudio* audio = f.attach<QMAudio>(QStringLiteral("33333333333333333333333333333333"), true);
    EXPECT_EQ(f.menuFor(audio), nullptr);
    // A well-formed URL whose identifier belongs to no attachment in the store. The assertion
    // below makes sure it parsed, so that the null result comes from the menu function and not
    // from a bad URL.
    const QMEmbeddedURLRef missing = QMEmbeddedURL::createWithMomentURL(
        QUrl(QStringLiteral("quillmark-moment://44444444444444444444444444444444")));
    ASSERT_TRUE(missing);
    EXPECT_EQ(QMXMakeMediaContextMenu(*f.w.controller, *missing), nullptr);
}

// The menu's item of that title; null when it has none.
QAction* itemTitled(QMenu* menu, const QString& title)
{
    // Matches the full title, case included, and returns the first hit. The pointer is borrowed
    // from the menu, so the tests keep the menu alive until the command has been triggered.
    for (QAction* item : menu->actions()) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

TEST(QMXMediaContextMenu, favouriting_follows_whether_the_entry_may_be_edited)
{
    // prepare puts the entry into the state under test; favourited is the flag expected on the
    // photo after the command, which starts out unset.
    struct Case {
        const char* name;
        std::function<void(QMEntry&, QMManagedObjectContext&)> prepare;
        bool favourited;
    };
    const QList<Case> cases = {
        { "an ordinary entry", [](QMEntry&, QMManagedObjectContext&) {}, true },
        { "an entry in the Trash",
            [](QMEntry& entry, QMManagedObjectContext& context) {
                entry.setJournal(QMJournal::trashJournalInContext(context));
            },
            false },
        { "an entry of a later build the user chose to edit anyway",
            [](QMEntry& entry, QMManagedObjectContext&) {
                entry.setFeatureFlagsString(QStringLiteral("not flags of this build"));
                entry.overrideFeatureFlagEditability = true;
            },
            true },
    };
    for (const Case& c : cases) {
        MediaMenuFixture f;
        QMPhoto* photo = f.attach<QMPhoto>(QStringLiteral("55555555555555555555555555555555"), true);
        // Runs before the menu is made, so both the making of the menu and the command see the
        // prepared entry.
        c.prepare(*f.w.entry, f.w.store.mainContext());
        std::unique_ptr<QMenu> menu(f.menuFor(photo));
        ASSERT_TRUE(menu) << c.name;
        QAction* favourite = itemTitled(menu.get(), QStringLiteral("Favorite"));
        // The item must be there in every case, the Trash included. QAction::trigger does nothing
        // on a disabled action, so the check below accepts a disabled item as well as a command
        // that declines.
        ASSERT_NE(favourite, nullptr) << c.name;
        favourite->trigger();
        ControllerWindow::settle();
        // The command must finish without leaving a question or warning open, also where the
        // change is refused.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
        EXPECT_EQ(photo->favoriteValue(), c.favourited) << c.name;
    }
}

TEST(QMXMediaContextMenu, rotate_left_replaces_the_photo_by_a_copy_turned_a_quarter_counterclockwise)
{
    MediaMenuFixture f;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.w.store.mainContext());
    photo->setEntry(f.w.entry);
    // Set so that the check on the turned copy can show that the flag is carried over.
    photo->setFavoriteValue(true);
    // Red band along the top: a counterclockwise turn brings it to the left edge.
    ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(240, 160), "PNG")).ok());
    f.w.entry->setMarkdownText(QStringLiteral("Title\n![](%1)\nThe body").arg(photo->momentURL().toString()));
    ASSERT_TRUE(f.w.store.mainContext().save().ok());
    // The editor shows the photo before it is turned.
    f.w.controller->setEntry(nullptr);
    // The body was written on the entry directly, so the editor lets go of the entry and takes it
    // up again to load that text.
    f.w.controller->setEntry(f.w.entry);
    ControllerWindow::settle();
    std::unique_ptr<QMenu> menu(f.menuFor(photo));
    ASSERT_TRUE(menu);
    QAction* rotate = itemTitled(menu.get(), QStringLiteral("Rotate Left"));
    ASSERT_NE(rotate, nullptr);
    rotate->trigger();
    ControllerWindow::settle();

    const QSet<QMPhoto*> photos = f.w.entry->photos();
    // Exactly one photo means that the turned copy took the old one's place and was not added
    // beside it. The old pointer is only compared from here on, never read.
    ASSERT_EQ(photos.size(), 1);
    QMPhoto* turned = *photos.begin();
    EXPECT_NE(turned, photo);
    EXPECT_EQ(turned->mediaSource(), QStringLiteral("rotation"));
    EXPECT_TRUE(turned->favoriteValue());
    const std::optional<QByteArray> data = turned->data();
    ASSERT_TRUE(data);
    const QImage image = QImage::fromData(*data);
    // A quarter turn swaps the sides: 240 by 160 becomes 160 by 240.
    ASSERT_EQ(image.size(), QSize(160, 240));
    struct Probe {
        QPoint at;
        bool red;
    };
    // One point near the middle of each edge: left, right, top, bottom. Counterclockwise, a source
    // pixel (x, y) lands at (y, 239 - x), so (120, 10) in the top band goes to (10, 119) on the
    // left. A clockwise turn has the same size but would put red at the right-hand point.
    for (const Probe& p : { Probe { { 10, 120 }, true }, Probe { { 150, 120 }, false }, Probe { { 80, 10 }, false },
             Probe { { 80, 230 }, false } }) {
        const QColor colour = image.pixelColor(p.at);
        // Blue is tested as well because a white pixel also has a high red value.
        EXPECT_EQ(colour.red() > 200 && colour.blue() < 60, p.red) << p.at.x() << "," << p.at.y();
    }
}

TEST(QMXMediaContextMenu, copy_puts_the_picture_file_on_the_clipboard_under_its_own_image_format)
{
    struct Case {
        const char* encoding;
        QString mime;
    };
    for (const Case& c :
        { Case { "PNG", QStringLiteral("image/png") }, Case { "JPEG", QStringLiteral("image/jpeg") } }) {
        MediaMenuFixture f;
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.w.store.mainContext());
        photo->setEntry(f.w.entry);
        ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(60, 40), c.encoding)).ok());
        ASSERT_TRUE(f.w.store.mainContext().save().ok());
        QFile file(photo->dataURL().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.encoding;
        // The stored file is the reference for the comparison below. A copy encoded afresh, above
        // all as JPEG, would show the same picture with different bytes.
        const QByteArray bytes = file.readAll();
        // Empties what the previous round or another test left, so that stale contents cannot pass
        // the checks.
        QApplication::clipboard()->clear();

        std::unique_ptr<QMenu> menu(f.menuFor(photo));
        ASSERT_TRUE(menu);
        QAction* copy = itemTitled(menu.get(), QStringLiteral("Copy"));
        ASSERT_NE(copy, nullptr);
        copy->trigger();

        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->data(c.mime), bytes) << c.encoding << ": an image program reads the picture itself";
        EXPECT_FALSE(QImage::fromData(data->data(c.mime)).isNull()) << c.encoding;
        EXPECT_EQ(data->urls(), QList<QUrl> { photo->dataURL() }) << c.encoding;
        // Pasted into an entry, the moment URL names the same photo.
        const QString moment = platform::mimeFormatForPasteboardType(QuillmarkMomentURL_UTI);
        EXPECT_EQ(QUrl(QString::fromUtf8(data->data(moment))), photo->momentURL()) << c.encoding;
    }
}

} // namespace

TEST(QMXMediaContextMenu, the_editor_keeps_the_keys_after_each_command_of_the_menu)
{
    // Rotate Left and Cut take away the very photo whose view has the focus, the others leave it
    // in place; each command gets a fresh fixture.
    const struct {
        const char* item;
    } cases[] = { { "Rotate Left" }, { "Favorite" }, { "Copy" }, { "Cut" }, { "Insert Text Below" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        MediaMenuFixture f;
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.w.store.mainContext());
        photo->setEntry(f.w.entry);
        ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(240, 160), "PNG")).ok());
        f.w.entry->setMarkdownText(QStringLiteral("Title\n![](%1)\nThe body").arg(photo->momentURL().toString()));
        ASSERT_TRUE(f.w.store.mainContext().save().ok());
        f.w.controller->setEntry(nullptr);
        f.w.controller->setEntry(f.w.entry);
        ControllerWindow::settle();
        f.w.textView().setSelectedRange(platform::TextRange(f.w.editor().textStorage().length(), 0));
        // The window's next widget in the focus chain, as the journal
        // window's sidebar is.
        QListWidget sidebar(&f.w.window);
        // The list is on the stack although the window is its parent. Declared after the fixture,
        // it is destroyed first and drops out of the window's children, so it is not deleted
        // twice.
        sidebar.addItem(QStringLiteral("Journal"));
        sidebar.setGeometry(0, 0, 80, 40);
        sidebar.show();
        // The right click that opens the menu gives the photo's view the keys.
        QWidget* photoView = nullptr;
        for (QWidget* child : f.w.textView().documentSurface()->findChildren<QWidget*>()) {
            // The photo's view is recognised by its focus policy, as a visible child that takes
            // focus by click only; if several match, the last one is used.
            if (child->focusPolicy() == Qt::ClickFocus && child->isVisible())
                photoView = child;
        }
        ASSERT_NE(photoView, nullptr) << "the photo is not shown";
        photoView->setFocus(Qt::MouseFocusReason);
        ControllerWindow::settle();
        // Without this starting point the test would prove nothing, since the focus would not have
        // to survive the command.
        ASSERT_EQ(QApplication::focusWidget(), photoView);

        std::unique_ptr<QMenu> menu(f.menuFor(photo));
        ASSERT_TRUE(menu);
        QAction* command = itemTitled(menu.get(), QString::fromLatin1(c.item));
        ASSERT_NE(command, nullptr);
        command->trigger();
        ControllerWindow::settle();

        // Typed where the keys are, as a user types.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr) << "no widget has the keys";
        // Sent to whichever widget has the focus, not to the text view by name. If the focus had
        // slipped to the sidebar, the word would never reach the entry.
        QTest::keyClicks(keys, QStringLiteral(" gulls"));
        f.w.tick(0ms);
        // Waits for the editor to save by itself, at most 15 ticks of one second, and stops as
        // soon as the context has no changes. The check after the loop tells a save from a wait
        // that ran out.
        for (int second = 0; second < 15 && f.w.store.mainContext().hasChanges(); ++second)
            f.w.tick(1s);
        EXPECT_FALSE(f.w.store.mainContext().hasChanges()) << "never saved";
        const QString body = f.w.entry->plainText();
        EXPECT_TRUE(body.contains(QStringLiteral("gulls")))
            << "typed with the keys at " << keys->metaObject()->className() << "; stored body:\n"
            << body.toStdString();
    }
}

// Insert Text Below puts the caret at the start of the line under the
// photo: what is typed then begins that line, whatever follows.
TEST(QMXMediaContextMenu, insert_text_below_types_at_the_start_of_the_line_under_the_photo)
{
    // The first body is "Title", the photo, "The body": typing "Gulls " must give "Gulls The body"
    // on the third line. In the second nothing follows the photo, so the typed word makes up that
    // line alone.
    const struct {
        const char* name;
        const char* after; // the body below the photo
        const char* below; // the line under the photo once typed
    } cases[] = {
        { "a line of text follows", "\nThe body", "Gulls The body" },
        { "the photo ends the body", "\n", "Gulls" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaMenuFixture f;
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.w.store.mainContext());
        photo->setEntry(f.w.entry);
        ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(240, 160), "PNG")).ok());
        const QString url = photo->momentURL().toString();
        f.w.entry->setMarkdownText(QStringLiteral("Title\n![](%1)").arg(url) + QString::fromLatin1(c.after));
        ASSERT_TRUE(f.w.store.mainContext().save().ok());
        f.w.controller->setEntry(nullptr);
        f.w.controller->setEntry(f.w.entry);
        ControllerWindow::settle();
        // The caret starts in the title, far from the photo. If the command did not move it, the
        // typing would change the title, which is checked below.
        f.w.textView().setSelectedRange(platform::TextRange(0, 0));

        std::unique_ptr<QMenu> menu(f.menuFor(photo));
        ASSERT_TRUE(menu);
        QAction* command = itemTitled(menu.get(), QStringLiteral("Insert Text Below"));
        ASSERT_NE(command, nullptr);
        command->trigger();
        ControllerWindow::settle();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gulls "));
        f.w.tick(0ms);
        // Saved outright, so the markdown can be read without waiting for the editor's own save.
        ASSERT_TRUE(f.w.controller->saveContent().ok());

        // The markdown's blocks, one a line.
        const QStringList lines = f.w.entry->markdownText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The URL's host is kept as written in the body, not lower-cased.
        const qsizetype photoLine = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
            return line.compare(QStringLiteral("![](%1)").arg(url), Qt::CaseInsensitive) == 0;
        }) - lines.begin();
        // If no line matches, find_if returns the end and photoLine equals the number of lines,
        // which the next assertion catches. Normally the lines are title, photo, text: photoLine
        // is 1 and the typed line is read at 2.
        ASSERT_GE(photoLine, 1) << f.w.entry->markdownText().toStdString();
        ASSERT_LT(photoLine, lines.size()) << "the photo is gone: " << f.w.entry->markdownText().toStdString();
        // The plain first line "Title" comes back from the editor as a heading.
        EXPECT_EQ(lines.first(), QStringLiteral("# Title")) << f.w.entry->markdownText().toStdString();
        ASSERT_LT(photoLine + 1, lines.size()) << f.w.entry->markdownText().toStdString();
        // Trimmed because the typed "Gulls " ends in a space, which may remain when nothing
        // follows it.
        EXPECT_EQ(lines.at(photoLine + 1).trimmed(), QString::fromLatin1(c.below))
            << f.w.entry->markdownText().toStdString();
    }
}
