// Journal items in menus: order, hidden journals and the Trash left out,
// shortcuts on the first nine, check marks, refilling, names with an "&",
// the selector menu and the journal name and description validators.

#include "QMXKit/Controls/QMXJournalListMenuPopulator.h"
#include "QMXKit/Controls/QMXJournalNameFormatter.h"
#include "QMXKit/Controls/QMXJournalSelectorMenu.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the journal menu filler, the selector menu and the two text validators against journals
// inserted in a test store. The menu tests insert journals, save the context and let the populator
// place items; the items are then found again by their tag, because a menu may also hold actions
// of its caller. Where identity matters, an item is tied to its journal through
// QMXJournalOfMenuItem and not through its text. The validator tests call validate directly or
// drive real fields with key clicks and pastes. A new fixture, with its own store object, is built
// for each test.
class QMXJournalMenusTest : public testing::Test {
protected:
    // Inserts without saving, so a test can build several journals and save the context once. The
    // sort order, not the order of the calls, is what the menu tests expect to decide an item's
    // place.
    QMJournal* makeJournal(const QString& name, int sortOrder, bool hidden = false)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(name);
        journal->setSortOrderValue(sortOrder);
        journal->setHiddenValue(hidden);
        return journal;
    }
    // Keeps the menu's own order, so index i is the i-th journal item even when other actions
    // stand before or between the items.
    static QList<QAction*> journalItems(QMenu& menu)
    {
        QList<QAction*> items;
        for (QAction* item : menu.actions()) {
            if (QMXMenuItemTag(item) == QMXJournalListMenuItemTag)
                items.append(item);
        }
        return items;
    }

    QMTestStore store;
};

class RecordingSelectorDelegate : public QMXJournalSelectorMenuDelegate {
public:
    void journalMenuSelectedJournal(QMXJournalSelectorMenu&, QMJournal* journal) override { picked.append(journal); }
    QList<QMJournal*> picked;
};

} // namespace

TEST_F(QMXJournalMenusTest, items_in_journal_order_with_shortcuts_on_the_first_nine)
{
    QList<QMJournal*> journals;
    // Names and sort orders run in opposite directions: J00 gets 11 and J11 gets 0. A menu sorted
    // by name or by insertion would therefore fail the checks below.
    for (int i = 0; i < 12; ++i)
        journals.append(makeJournal(QStringLiteral("J%1").arg(i, 2, 10, QLatin1Char('0')), 11 - i));
    // Shares sort order 0 with J11, so if it were let through it would stand near the top and
    // raise the count to 14.
    makeJournal(QStringLiteral("Hidden"), 0, true);
    // Called only for its effect on the store; the returned journal is not needed, as the count
    // below expects no item for it.
    QMJournal::trashJournalInContext(store.mainContext());
    // Order 20 lies past J00's 11, so this one comes last. With the twelve named journals it makes
    // the 13 items expected.
    QMJournal* unnamed = makeJournal(QString(), 20);
    QMTestStore::save(store.mainContext());

    QMenu menu;
    QAction* before = menu.addAction(QStringLiteral("All Entries"));
    QAction* after = menu.addAction(QStringLiteral("Manage Journals"));
    QMXJournalListMenuPopulator populator;
    populator.setKeyEquivalentModifierMask(Qt::ControlModifier);
    // J03 has sort order 11 - 3 = 8, so it is the item at index 8, the last one with a shortcut.
    // The tick and Ctrl+9 are thus checked on the same item.
    populator.setSelectedJournals({ journals.at(3) });
    QList<QMJournal*> chosen;
    ASSERT_TRUE(populator.placeJournalItemsInMenu(
        &menu, before, &store.mainContext(), [&](QMJournal* journal) { chosen.append(journal); }));

    const QList<QAction*> items = journalItems(menu);
    ASSERT_EQ(items.size(), 13) << "hidden journals and the Trash get no item";
    EXPECT_EQ(items.first()->text(), QStringLiteral("J11")) << "lowest sort order first";
    EXPECT_EQ(items.last()->text(), QString()) << "a journal without a name";
    EXPECT_EQ(QMXJournalOfMenuItem(items.last()), unnamed);
    for (int i = 0; i < items.size(); ++i) {
        // The digit keys have consecutive codes: index 0 gives Ctrl+1, index 8 gives Ctrl+9, and
        // from index 9 on an empty sequence is expected.
        const QKeySequence expected
            = i < 9 ? QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + i))) : QKeySequence();
        EXPECT_EQ(items.at(i)->shortcut(), expected) << i;
        EXPECT_EQ(items.at(i)->isChecked(), QMXJournalOfMenuItem(items.at(i)) == journals.at(3)) << i;
        EXPECT_FALSE(items.at(i)->icon().isNull()) << i;
    }
    EXPECT_EQ(menu.actions().first(), before);
    EXPECT_EQ(menu.actions().at(1), items.first()) << "placed right after the given item";
    EXPECT_EQ(menu.actions().last(), after);

    // Index 2 holds the journal with sort order 2, which is J09, since 11 - 9 = 2.
    items.at(2)->trigger();
    EXPECT_EQ(chosen, QList<QMJournal*> { journals.at(9) });

    // Refilling leaves one set of items and the caller's own.
    populator.setKeyEquivalentModifierMask(Qt::NoModifier);
    // Without a modifier the items lose their shortcuts altogether; they don't fall back to bare
    // digits. 13 journal items and the caller's two actions make 15, where leftovers of the first
    // filling would make 28.
    ASSERT_TRUE(populator.placeJournalItemsInMenu(&menu, before, &store.mainContext(), {}));
    EXPECT_EQ(journalItems(menu).size(), 13);
    EXPECT_EQ(menu.actions().size(), 15);
    for (QAction* item : journalItems(menu))
        EXPECT_TRUE(item->shortcut().isEmpty());
}

// "R&D" showed as "RD" with Alt+D on it, and "Walks & Talks" took Alt+Space.
TEST_F(QMXJournalMenusTest, names_with_an_ampersand_show_as_written_and_take_no_alt_key)
{
    // The ampersand stands between letters, between spaces, doubled, first and last. The array
    // index is also the sort order, so item i must show names[i].
    const QString names[] = { QStringLiteral("R&D"), QStringLiteral("Walks & Talks"), QStringLiteral("&&"),
        QStringLiteral("&Garden"), QStringLiteral("Tea&") };
    for (int i = 0; i < int(std::size(names)); ++i)
        makeJournal(names[i], i);
    QMTestStore::save(store.mainContext());

    QMenu menu;
    QMXJournalListMenuPopulator populator;
    ASSERT_TRUE(populator.placeJournalItemsInMenu(&menu, nullptr, &store.mainContext(), {}));
    const QList<QAction*> items = journalItems(menu);
    ASSERT_EQ(items.size(), qsizetype(std::size(names)));
    for (int i = 0; i < items.size(); ++i) {
        const QString text = items.at(i)->text();
        // The raw item text may differ from the name, so the name is compared with the text as a
        // menu would show it. Both the platform helper and Qt's own parser must then find no Alt
        // key in the raw text.
        EXPECT_EQ(platform::titleAsShown(text), names[i]) << text.toStdString();
        EXPECT_TRUE(platform::mnemonicOf(text).isNull()) << text.toStdString();
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    }
}

TEST_F(QMXJournalMenusTest, the_journal_icon_is_a_square_of_its_colour_or_dark_grey)
{
    QMJournal* coloured = makeJournal(QStringLiteral("Red"), 0);
    coloured->setColorHex(0xD0021B);
    QMJournal* unset = makeJournal(QStringLiteral("Unset"), 1);
    unset->setColorHex(std::nullopt);
    struct Case {
        QMJournal* journal;
        QColor colour;
    };
    // A journal without a colour and no journal at all must both give the same grey.
    for (const Case& c : { Case { coloured, QColor(0xD0, 0x02, 0x1B) }, Case { unset, QColor(0x36, 0x36, 0x36) },
             Case { nullptr, QColor(0x36, 0x36, 0x36) } }) {
        const QIcon icon = QMXJournalListMenuPopulator::generateImageIconForJournal(c.journal);
        // At ratio 2 the pixmap is measured in device pixels, up to 24 by 24 for this size;
        // deviceIndependentSize divides that back to 12 by 12.
        const QPixmap pixmap = icon.pixmap(QSize(12, 12), 2.0);
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(12, 12));
        const QImage image = pixmap.toImage();
        // The centre is taken from the image's own width and height because pixelColor counts
        // device pixels. The corner is read separately for its alpha, which rgb() leaves out.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), c.colour.rgb());
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corners";
    }
}

TEST_F(QMXJournalMenusTest, no_visible_journal_places_nothing)
{
    makeJournal(QStringLiteral("Hidden"), 0, true);
    QMTestStore::save(store.mainContext());
    QMenu menu;
    QMXJournalListMenuPopulator populator;
    // The false result tells the caller that nothing was placed, and the menu must stay completely
    // empty, without even a separator.
    EXPECT_FALSE(populator.placeJournalItemsInMenu(&menu, nullptr, &store.mainContext(), {}));
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(QMXJournalMenusTest, the_selector_menu_ticks_the_entrys_journal_and_reports_the_pick)
{
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0);
    QMJournal* work = makeJournal(QStringLiteral("Work"), 1);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setJournal(work);
    QMTestStore::save(store.mainContext());
    // Declared before the menu, so it is destroyed after it; the menu is given its address.
    RecordingSelectorDelegate delegate;
    QMXJournalSelectorMenu menu(entry, &delegate);
    const QList<QAction*> items = journalItems(menu);
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items.at(0)->isChecked());
    EXPECT_TRUE(items.at(1)->isChecked());
    items.at(0)->trigger();
    EXPECT_EQ(delegate.picked, QList<QMJournal*> { home });
    // The menu's items stay usable after this, but a pick no longer reaches the delegate: the
    // count stays at 1 although a second item is triggered.
    menu.clearDelegate();
    items.at(1)->trigger();
    EXPECT_EQ(delegate.picked.size(), 1);
}

TEST_F(QMXJournalMenusTest, the_name_field_refuses_too_long_names_and_keeps_a_first_character)
{
    QLineEdit field;
    auto* formatter = new QMXJournalNameFormatter(&field);
    field.setValidator(formatter);
    field.setText(QStringLiteral("Travel"));
    field.show();
    field.setFocus();

    // Select all and delete: the first character stays, cursor at the start.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("T"));
    EXPECT_EQ(field.cursorPosition(), 0);

    // The 141st character is refused.
    field.setText(QString(140, QLatin1Char('a')));
    // Puts the cursor at the end with nothing selected. Over a selection the "b" would replace
    // text instead of becoming unit 141.
    field.end(false);
    QTest::keyClicks(&field, QStringLiteral("b"));
    EXPECT_EQ(field.text(), QString(140, QLatin1Char('a')));

    // A name of one two-unit emoji is valid.
    QString emoji = QString::fromUtf8("🙂");
    // validate takes the text and the position by non-const reference, so both have to be
    // variables.
    int position = 0;
    EXPECT_EQ(formatter->validate(emoji, position), QValidator::Acceptable);

    EXPECT_EQ(QMXJournalNameFormatter::stringForObjectValue(QVariant()), QMJournal::defaultJournalName());
    EXPECT_EQ(QMXJournalNameFormatter::stringForObjectValue(QStringLiteral("Work")), QStringLiteral("Work"));
}

TEST_F(QMXJournalMenusTest, descriptions_may_be_empty_and_at_most_340_units)
{
    QMXJournalDescriptionFormatter formatter;
    struct Case {
        int length;
        QValidator::State state;
    };
    // Checks both sides of the limit. 341 must be Invalid and not Intermediate, because a line
    // edit lets Intermediate text be typed.
    for (const Case& c : { Case { 0, QValidator::Acceptable }, Case { 340, QValidator::Acceptable },
             Case { 341, QValidator::Invalid } }) {
        QString text(c.length, QLatin1Char('d'));
        int position = c.length;
        EXPECT_EQ(formatter.validate(text, position), c.state) << c.length;
    }
    // A value that is not text gives an empty string, not the number written out as "3".
    EXPECT_EQ(QMXJournalDescriptionFormatter::stringForObjectValue(QVariant(3)), QString());
}

TEST_F(QMXJournalMenusTest, attached_fields_refuse_typed_and_pasted_text_past_the_limits)
{
    QWidget window;
    auto* name = new QLineEdit(&window);
    auto* description = new QPlainTextEdit(&window);
    name->setText(QStringLiteral("Garden"));
    (new QMXJournalNameFormatter(name))->attachTo(name);
    // A stored description past the limit is shown whole, never cut.
    description->setPlainText(QString(345, QLatin1Char('s')));
    (new QMXJournalDescriptionFormatter(description))->attachTo(description);
    EXPECT_EQ(description->toPlainText().size(), 345);
    window.show();

    // Emptying the name keeps the first letter of the name set before.
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), QStringLiteral("G"));

    // A paste that would pass 140 units leaves the name as it was.
    name->setText(QString(130, QLatin1Char('n')));
    // 130 + 11 = 141, one unit too many. The whole paste is refused, although ten of its units
    // would have fitted.
    QApplication::clipboard()->setText(QString(11, QLatin1Char('p')));
    name->end(false);
    name->paste();
    EXPECT_EQ(name->text(), QString(130, QLatin1Char('n'))) << "not cut to fit";

    description->setPlainText(QString(339, QLatin1Char('d')));
    description->setFocus();
    // A widget has focus only in the active window, so the window is activated first; the
    // assertion ends the test here if that failed.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(description->hasFocus());
    // Setting the text leaves the cursor at the start, so it is moved to make "e" the last unit,
    // at position 340.
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, QStringLiteral("e"));
    EXPECT_EQ(description->toPlainText().size(), 340) << "the 340th unit is taken";
    QTest::keyClicks(description, QStringLiteral("f"));
    EXPECT_EQ(description->toPlainText(), QString(339, QLatin1Char('d')) + QLatin1Char('e')) << "the 341st is refused";
    EXPECT_EQ(description->textCursor().position(), 340) << "the cursor stays where it was";
    QApplication::clipboard()->setText(QStringLiteral("more"));
    // 340 + 4 units would pass the limit. Starting from position 0 also shows that a refused paste
    // leaves the cursor alone.
    description->moveCursor(QTextCursor::Start);
    description->paste();
    EXPECT_EQ(description->toPlainText().size(), 340) << "a paste past the limit is refused";
    EXPECT_EQ(description->textCursor().position(), 0);
}
