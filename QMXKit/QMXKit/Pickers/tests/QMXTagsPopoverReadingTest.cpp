// The tag picker as it is read: by a screen reader (the picker, the search
// field, both lists and every row have names, a row the texts it shows, a
// row's buttons what they do to which item) and by eye in a
// light and a dark desktop palette and in the toolkit's own (the search field's placeholder and the
// rows' texts, an already chosen tag included, reach 4.5:1 on the pixels, also on the row that Down
// highlights).

#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Pickers/QMXTagCells.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/PalettedTest.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace platform::uitest;

namespace {

// Builds tag and place pickers over a test store and checks what they give a reader: the
// accessible names of widgets and rows, and the contrast of texts measured on a grabbed picture.
// PickerFixture prepares saved entries, a configured controller and a shown window for the test of
// the names and for the two contrast tests. The remaining two tests make their own stores and
// controllers, because they vary the edited entries or the desktop look. The order is the same
// throughout: fill the store, configure the controller, ask for its view, and only then read from
// the widgets. The contrast tests run once for each palette in the instantiation at the end.
QString accessibleName(QObject* object)
{
    // The query gives null for a null object or one without an accessible interface. The empty
    // name returned then fails the comparison in the test instead of crashing it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// A new entry of `journal` holding the tags of `names`, made where missing.
QMEntry* entryWithTags(platform::ManagedObjectContext& context, QMJournal* journal, const QStringList& names)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    for (const QString& name : names) {
        // The lookup comes first so that entries naming the same tag share one tag object: two
        // entries with "harbour" give one row counting 2, not two rows counting 1. It has to find
        // tags that are not saved yet too, since one test below saves only after making its second
        // entry.
        QMTag* tag = QMTag::existingTagWithName(name, context);
        entry->addTagsObject(tag ? tag : QMTag::createTagWithName(name, context));
    }
    return entry;
}

// What a reader reads for each row of a list.
QStringList rowReadings(QListWidget* list)
{
    QStringList readings;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    if (!face)
        return readings;
    for (int index = 0; index < face->childCount(); ++index) {
        // Children with another role than a list item are passed over, so the readings line up
        // with the rows, in the order the interface gives them.
        QAccessibleInterface* child = face->child(index);
        if (child && child->role() == QAccessible::ListItem)
            readings.append(child->text(QAccessible::Name));
    }
    return readings;
}

// Three entries are saved, tagged harbour, harbour and market, and rain, but the picker is
// configured for the first one alone. Its chosen list therefore holds one row, whose count of 2
// still covers the second entry. The lower list has harbour with 2, then market and rain with 1
// each.
struct PickerFixture {
    PickerFixture()
    {
        platform::ManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Work"));
        const auto entryWith = [&](const QStringList& names) {
            QMEntry* entry = entryWithTags(context, journal, names);
            QMTestStore::save(context);
            return entry;
        };
        QMEntry* edited = entryWith({ QStringLiteral("harbour") });
        entryWith({ QStringLiteral("harbour"), QStringLiteral("market") });
        entryWith({ QStringLiteral("rain") });
        controller = std::make_unique<QMXTagsPopoverViewController>(&context, nullptr);
        controller->setAllowsCreatingTags(true);
        controller->configureForTagsFromEntries({ edited });
        QWidget* view = controller->view();
        view->resize(320, 420);
        view->show();
        // A fatal assertion returns from its function and so cannot stand in a constructor. If the
        // window is never exposed, this records a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        QCoreApplication::processEvents();
    }
    // The controller works on the store's context, so it has to go first. The member order gives
    // the same result, provided `store` stays declared above `controller`.
    ~PickerFixture() { controller.reset(); }

    QMTestStore store;
    std::unique_ptr<QMXTagsPopoverViewController> controller;
};

TEST(QMXTagsPopoverReading, the_field_the_lists_and_every_row_have_names)
{
    PickerFixture picker;
    QMXTagsPopoverViewController& controller = *picker.controller;
    EXPECT_EQ(accessibleName(controller.searchTextField()), QStringLiteral("Search / Add"));
    EXPECT_EQ(accessibleName(controller.selectedTagsTableView()), QStringLiteral("Chosen Tags"));
    EXPECT_EQ(accessibleName(controller.allTagsTableView()), QStringLiteral("All Tags"));
    EXPECT_EQ(rowReadings(controller.selectedTagsTableView()), QStringList { QStringLiteral("harbour, 2") });
    EXPECT_EQ(rowReadings(controller.allTagsTableView()),
        (QStringList { QStringLiteral("harbour, 2"), QStringLiteral("market, 1"), QStringLiteral("rain, 1") }));
}

// What a reader hears for each button of the chosen rows, row by row
// ("row: button name"), the hidden ones included.
QStringList chosenRowButtons(QListWidget* upper)
{
    QStringList heard;
    for (int row = 0; row < upper->count(); ++row) {
        QWidget* shown = upper->itemWidget(upper->item(row));
        // The cell is looked for below the row's widget. A row without one adds nothing, which
        // leaves the result shorter than the expected list.
        auto* cell = shown ? shown->findChild<QMXTagCellSelectedView*>() : nullptr;
        if (!cell)
            continue;
        for (QToolButton* button : { cell->stateButton(), cell->deselectButton() })
            heard.append(cell->tagTitleTextField()->text() + QStringLiteral(": ") + accessibleName(button));
    }
    // Sorting makes the result independent of the row order, so the expected lists in the cases
    // must be written in sorted order as well: "market: Add ..." stands before "market: Remove
    // ...".
    heard.sort();
    return heard;
}

TEST(QMXTagsPopoverReading, the_picker_and_the_buttons_of_its_chosen_rows_say_what_they_do_to_which_item)
{
    // With `severalEntries` a second entry carries harbour and market beside the first one's
    // harbour. Harbour is then on both, and its state button says so, while market is on one of
    // two and its button offers to add it to the rest.
    const struct Case {
        const char* name;
        bool severalEntries;
        bool places;
        QString picker;
        QStringList buttons;
    } cases[] = {
        { "one entry's tags", false, false, QStringLiteral("Tag Picker"),
            { QStringLiteral("harbour: Remove Tag harbour"),
                QStringLiteral("harbour: Tag harbour Is on Every Entry") } },
        { "two entries' tags", true, false, QStringLiteral("Tag Picker"),
            { QStringLiteral("harbour: Remove Tag harbour"), QStringLiteral("harbour: Tag harbour Is on Every Entry"),
                QStringLiteral("market: Add Tag market to Every Entry"),
                QStringLiteral("market: Remove Tag market") } },
        { "a saved place", false, true, QStringLiteral("Place Picker"),
            { QStringLiteral("Studio: Remove Studio"), QStringLiteral("Studio: Studio Is on Every Entry") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMTestStore store;
        platform::ManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        const auto entryWith = [&](const QStringList& names) { return entryWithTags(context, journal, names); };
        QList<QMEntry*> edited { entryWith({ QStringLiteral("harbour") }) };
        if (c.severalEntries)
            edited.append(entryWith({ QStringLiteral("harbour"), QStringLiteral("market") }));
        if (c.places) {
            QMLocation* place = QMLocation::insertInManagedObjectContext(&context);
            place->setPlaceName(QStringLiteral("Blue Door"));
            // The place gets both a name and a user label, and the expected texts use "Studio"
            // alone. A row that showed "Blue Door" would fail the case.
            place->setUserLabel(QStringLiteral("Studio"));
            edited.first()->setLocation(place);
        }
        QMTestStore::save(context);
        QMXTagsPopoverViewController controller(&context, nullptr);
        controller.showStateButton = true;
        if (c.places)
            controller.configureForPlacesFromEntries(edited);
        else
            controller.configureForTagsFromEntries(edited);
        // Called for its effect, with the result unused: the view and its lists are read below,
        // after pending events have been handled.
        controller.view();
        QCoreApplication::processEvents();
        // Both sides are turned into std::string so that a failure prints readable text. The
        // button names are joined into one string for the same reason.
        EXPECT_EQ(accessibleName(controller.view()).toStdString(), c.picker.toStdString());
        EXPECT_EQ(chosenRowButtons(controller.selectedTagsTableView()).join(QStringLiteral(" | ")).toStdString(),
            c.buttons.join(QStringLiteral(" | ")).toStdString());
    }
}

// The search field is drawn in the desktop's font at the design's 16
// points, so a larger desktop font makes it larger too.
TEST(QMXTagsPopoverReading, the_search_field_grows_with_the_desktops_font)
{
    for (const platform::uitest::DesktopLook& look : { platform::uitest::lightLook, platform::uitest::otherLooks[2] }) {
        SCOPED_TRACE(look.name);
        // The look has to be in force before the controller is built, and it lasts until the end
        // of the round. Being declared first, it is also undone last, after the controller is
        // gone.
        const platform::uitest::DesktopLookScope scope(look);
        QMTestStore store;
        QMXTagsPopoverViewController controller(&store.mainContext(), nullptr);
        controller.configureForTagsInJournals(std::nullopt);
        controller.view();
        // The scale is read while the look is applied, so the expected size moves with it: a scale
        // of 1.5 would ask for 24 points.
        EXPECT_DOUBLE_EQ(controller.searchTextField()->font().pointSizeF(), 16 * QMXFontScale());
        EXPECT_EQ(controller.searchTextField()->font().family(), QApplication::font().family());
    }
}

// Adds nothing of its own to PalettedTest; it gives the two TEST_P bodies and the instantiation
// below one suite name to share.
class QMXTagsPopoverContrast : public platform::uitest::PalettedTest { };

TEST_P(QMXTagsPopoverContrast, the_placeholder_and_the_rows_reach_four_and_a_half_to_one)
{
    PickerFixture picker;
    QMXTagsPopoverViewController& controller = *picker.controller;
    QWidget* view = controller.view();
    ASSERT_TRUE(controller.searchTextField()->text().isEmpty()) << "the placeholder shows";
    // Without the caret, whose black would count as the placeholder's.
    controller.searchTextField()->clearFocus();
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage();
    // Widget positions are in logical pixels and the picture is in device pixels. At a ratio of 2,
    // a field at (10, 20) sized 300 by 30 lies at (20, 40) in the picture and measures 600 by 60.
    const auto areaOf = [&](QWidget* widget) {
        const qreal ratio = picture.devicePixelRatio();
        const QRect area(widget->mapTo(view, QPoint(0, 0)), widget->size());
        return QRect((area.topLeft() * ratio), area.size() * ratio);
    };
    QStringList weak;
    int runs = 0;
    // The casts give the braced list one common element type, without which the loop would not
    // compile.
    for (QWidget* part : { static_cast<QWidget*>(controller.searchTextField()),
             static_cast<QWidget*>(controller.selectedTagsTableView()),
             static_cast<QWidget*>(controller.allTagsTableView()) }) {
        const QList<TextRun> found = textRunsIn(picture, areaOf(part));
        // Without this check a part that draws no text would pass, since there would be no weak
        // run to find in it.
        EXPECT_FALSE(found.isEmpty()) << part->metaObject()->className() << " shows its texts";
        runs += int(found.size());
        for (const TextRun& run : found) {
            if (run.ratio < 4.5)
                weak.append(QStringLiteral("%1: %2").arg(accessibleName(part), describeRun(run)));
        }
    }
    // The placeholder, the two texts of the chosen row and the six of the lower list make nine
    // texts. The bound is lower, so the runs found need not match them one to one.
    EXPECT_GE(runs, 5);
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();
}

// Down from the search field highlights the rows of the lower list one by
// one: an already chosen tag (drawn in the dimmer text) and another, each
// read on the highlight.
TEST_P(QMXTagsPopoverContrast, the_row_highlighted_by_down_reads_at_four_and_a_half_to_one)
{
    PickerFixture picker;
    QMXTagsPopoverViewController& controller = *picker.controller;
    QWidget* view = controller.view();
    QListWidget* lower = controller.allTagsTableView();
    // The rounds build on each other: the first Down lands on the top row, harbour, and the second
    // moves on to market. The tags must be named here in the order of the lower list.
    for (const QString& tag : { QStringLiteral("harbour"), QStringLiteral("market") }) {
        SCOPED_TRACE(tag.toStdString());
        QTest::keyClick(controller.searchTextField(), Qt::Key_Down);
        QCoreApplication::processEvents();
        QListWidgetItem* highlighted = nullptr;
        for (int row = 0; row < lower->count(); ++row) {
            auto* shown = qobject_cast<QMXTagRowView*>(lower->itemWidget(lower->item(row)));
            if (shown && shown->isSelected())
                highlighted = lower->item(row);
        }
        ASSERT_NE(highlighted, nullptr) << "Down highlights a row";
        // The row's text for readers begins with its tag, as in "harbour, 2", which proves that
        // Down reached the row meant for this round.
        ASSERT_TRUE(highlighted->data(Qt::AccessibleTextRole).toString().startsWith(tag));
        controller.searchTextField()->clearFocus();
        QCoreApplication::processEvents();
        const QImage picture = view->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        const Screenshot shot = saveScreenshot(picture, QStringLiteral("pickers-account"),
            QStringLiteral("tags-popover-down-%1-%2").arg(tag, QLatin1String(GetParam().name)));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        // The highlight is a gradient across the row: each text (the name,
        // the count) is measured against the lightest and the darkest of the
        // ground around it, its label's edge.
        auto* shown = qobject_cast<QMXTagRowView*>(lower->itemWidget(highlighted));
        int measured = 0;
        // Labels that are hidden or empty have no pixels to measure and are skipped; the count
        // after the loop makes sure that enough were left.
        for (QLabel* label : shown->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            const QRect box(label->mapTo(view, QPoint(0, 0)) * ratio, label->size() * ratio);
            // A glyph may touch its label's sides: the ring just outside.
            const QRect ring = box.adjusted(int(-3 * ratio), 0, int(3 * ratio), 0);
            // The ring is the label's box made three logical pixels wider on the left and right,
            // while its top and bottom rows stay the label's own. A box 40 wide at a ratio of 1
            // gives a ring 46 wide.
            QList<QColor> edge;
            for (int x = ring.left(); x <= ring.right(); ++x)
                edge << picture.pixelColor(x, ring.top()) << picture.pixelColor(x, ring.bottom());
            for (int y = ring.top(); y <= ring.bottom(); ++y)
                edge << picture.pixelColor(ring.left(), y) << picture.pixelColor(ring.right(), y);
            // One sample, taken by its place in the list, serves as the reference ground. A ring
            // of 46 by 20 gives 92 + 40 = 132 samples, and number 66 is the top pixel of column
            // 33.
            const QColor middle = edge.at(edge.size() / 2);
            // The text colour is taken as the pixel in the box that contrasts most with the
            // reference, because the smoothed edges of glyphs are blends with the ground and would
            // read too weak. The search starts from the ground itself, at a ratio of 1.
            QColor text = middle;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor pixel = picture.pixelColor(x, y);
                    if (contrastRatio(pixel, middle) > contrastRatio(text, middle))
                        text = pixel;
                }
            }
            // 21 is the highest contrast ratio there is, black on white, so the first sample of
            // the ground can only keep or lower it.
            double worst = 21;
            for (const QColor& ground : edge)
                worst = std::min(worst, contrastRatio(text, ground));
            EXPECT_GE(worst, 4.5) << text.name().toStdString() << " on its highlight";
            ++measured;
        }
        // Guards against a pass in which the labels were skipped and nothing was measured.
        EXPECT_GE(measured, 2) << "the row shows its name and its count";
        // Gives back the focus that was taken away for the picture, before the next round sends
        // Down to the field.
        controller.searchTextField()->setFocus();
        QCoreApplication::processEvents();
    }
}

// Four palettes and two test bodies make eight cases. The palette's name also ends up in the
// screenshot's name, as in "tags-popover-down-harbour-dark", so two palettes must not share one.
INSTANTIATE_TEST_SUITE_P(Palettes, QMXTagsPopoverContrast,
    testing::Values(platform::uitest::PaletteChoice { "light", &lightDesktopPalette },
        platform::uitest::PaletteChoice { "dark", &darkDesktopPalette },
        platform::uitest::PaletteChoice { "toolkit_default", &toolkitDefaultPalette },
        platform::uitest::PaletteChoice { "adwaita_dark", &adwaitaDarkPalette }),
    platform::uitest::paletteCaseName);

} // namespace
