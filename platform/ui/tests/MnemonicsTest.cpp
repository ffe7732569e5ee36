// Menu mnemonics: a title's own letter, the free letter a title is given
// (first letters of words before the others, "&" shown as it was), and a
// menu whose items end with one letter each.

#include "platform/ui/text/Mnemonics.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using platform::mnemonicOf;
using platform::titleWithFreeMnemonic;
using platform::titleWithMnemonic;

// Checks the functions that find, choose and show the "&" letters of titles, first on single
// titles and then on whole menus. mnemonicOf reads a letter, titleWithFreeMnemonic picks one
// outside a set of taken letters, and titleWithMnemonic marks a given one; titleShowing and
// titleAsShown convert between a visible name and a title. assignMenuMnemonics goes over a menu
// once, while keepMenuMnemonics gives letters again when the menu or its submenu is about to show.
TEST(Mnemonics, a_title_names_its_own_letter)
{
    const struct {
        const char* title;
        // Letters are reported in upper case, so "F&ormat" gives O. A null QChar means no letter:
        // "&&" is a visible ampersand, and an "&" before a space, before "…" or at the end marks
        // nothing.
        QChar letter;
    } cases[] = {
        { "&File", u'F' },
        { "F&ormat", u'O' },
        { "Walks && T&alks", u'A' },
        { "Walks & Talks", QChar() },
        { "Fish && Chips", QChar() },
        { "Plain", QChar() },
        { "Ends with &", QChar() },
        { "Print&…", QChar() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(mnemonicOf(QString::fromUtf8(c.title)), c.letter) << c.title;
    EXPECT_EQ(platform::titleAsShown(QStringLiteral("Walks && T&alks")), QStringLiteral("Walks & Talks"));
    // A lone "&" before a space is already visible text and stays, so this title and the one above
    // show the same.
    EXPECT_EQ(platform::titleAsShown(QStringLiteral("Walks & Talks")), QStringLiteral("Walks & Talks"));
    EXPECT_EQ(platform::titleAsShown(QStringLiteral("F&ormat")), QStringLiteral("Format"));
}

TEST(Mnemonics, a_free_letter_starts_a_word_when_it_can_and_keeps_ampersands_visible)
{
    const struct {
        const char* title;
        // Upper-case letters already in use, one per character. With NEIW all the word starts of
        // "New Entry In New Window" are gone, and so are the e and w of "New" and the n of
        // "Entry", which leaves the t: "New En&try". With SYNCOW nothing in "Sync Now" is free and
        // the title comes back unchanged.
        const char* taken;
        // A title's own letter is kept when free and moved when taken: "&Cut" becomes "C&ut". A
        // lone "&" is doubled once a letter is marked, so that it still shows.
        const char* expected;
    } cases[] = {
        { "New Entry", "", "&New Entry" },
        { "New Entry In New Window", "N", "New &Entry In New Window" },
        { "New Entry In New Window", "NE", "New Entry &In New Window" },
        { "New Entry In New Window", "NEIW", "New En&try In New Window" },
        { "Copy", "C", "C&opy" },
        { "&Cut", "", "&Cut" },
        { "&Cut", "C", "C&ut" },
        { "Walks & Talks", "W", "Walks && &Talks" },
        { "Print Preview…", "P", "P&rint Preview…" },
        { "Sync Now", "SYNCOW", "Sync Now" },
        { "2024", "", "&2024" },
    };
    for (const auto& c : cases) {
        QSet<QChar> taken;
        for (const char* letter = c.taken; *letter; ++letter)
            taken.insert(QChar::fromLatin1(*letter));
        EXPECT_EQ(titleWithFreeMnemonic(QString::fromUtf8(c.title), taken).toStdString(), c.expected) << c.title;
    }
    // The w that starts "Window" is preferred to the earlier one that ends "Show".
    EXPECT_EQ(titleWithMnemonic(QStringLiteral("Show Journal Window"), u'w'), QStringLiteral("Show Journal &Window"));
    EXPECT_EQ(titleWithMnemonic(QStringLiteral("Show"), u'h'), QStringLiteral("S&how"));
    // A letter the title lacks leaves it unmarked.
    EXPECT_EQ(titleWithMnemonic(QStringLiteral("Show"), u'x'), QStringLiteral("Show"));
}

TEST(Mnemonics, a_name_put_in_a_menu_shows_as_it_is_and_reads_back_the_same)
{
    // These are names as a user typed them, not titles: "&&" stands for two visible ampersands,
    // and the D of "R&D" must not become a mnemonic.
    for (const char* name : { "R&D", "Walks & Talks", "&&", "Plain", "Ends with &" }) {
        const QString text = QString::fromUtf8(name);
        const QString title = platform::titleShowing(text);
        EXPECT_TRUE(mnemonicOf(title).isNull()) << name;
        EXPECT_EQ(platform::titleAsShown(title), text) << name;
        // A letter given later leaves the name as it was shown.
        EXPECT_EQ(platform::titleAsShown(titleWithFreeMnemonic(title, {})), text) << name;
    }
}

TEST(Mnemonics, every_shown_item_of_a_menu_ends_with_a_letter_of_its_own)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Cut"));
    menu.addAction(QStringLiteral("&Copy"));
    menu.addAction(QStringLiteral("&Paste"));
    menu.addAction(QStringLiteral("Paste and &Match Style"));
    // Claims a letter another item chose first.
    menu.addAction(QStringLiteral("&Print"));
    menu.addSeparator();
    menu.addMenu(QStringLiteral("Colour"));
    QAction* hidden = menu.addAction(QStringLiteral("Hidden"));
    hidden->setVisible(false);

    // Letters the items bring along are settled before free ones are given out. "Cut" comes first
    // but gets U, because "&Copy" claims C. "&Paste" holds P before "&Print", which moves on to R,
    // and "Colour" finds C taken and gets O.
    platform::assignMenuMnemonics(&menu);

    QSet<QChar> letters;
    QStringList titles;
    for (QAction* action : menu.actions()) {
        // Separators and hidden items take no letter, so the uniqueness check passes them over.
        if (action->isSeparator() || !action->isVisible())
            continue;
        titles.append(action->text());
        const QChar letter = mnemonicOf(action->text());
        EXPECT_FALSE(letter.isNull()) << action->text().toStdString();
        EXPECT_FALSE(letters.contains(letter)) << action->text().toStdString();
        letters.insert(letter);
    }
    EXPECT_EQ(titles, (QStringList { "C&ut", "&Copy", "&Paste", "Paste and &Match Style", "P&rint", "C&olour" }));
    EXPECT_EQ(hidden->text(), QStringLiteral("Hidden"));
}

TEST(Mnemonics, a_kept_menu_gives_letters_to_items_added_before_it_shows)
{
    QMenu menu;
    QMenu* submenu = menu.addMenu(QStringLiteral("Journals"));
    // Called before the second item exists and before the submenu has its filling handler. Qt runs
    // directly connected slots in the order they were connected, so the letters expected at the
    // end show that items added by a later handler are reached as well.
    platform::keepMenuMnemonics(&menu);
    // Filled in when shown, as the journal lists are.
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu] {
        // Without the clear, a second showing would list the journals twice.
        submenu->clear();
        submenu->addAction(QStringLiteral("Travel"));
        submenu->addAction(QStringLiteral("Tea"));
    });
    menu.addAction(QStringLiteral("Journal Settings"));
    // Emitting the signal by hand stands in for opening the menu, so no window is needed.
    emit menu.aboutToShow();
    emit submenu->aboutToShow();
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles.append(action->text());
    // "Journals" takes J, so "Journal Settings" goes on to its next word.
    EXPECT_EQ(titles, (QStringList { "&Journals", "Journal &Settings" }));
    titles.clear();
    for (const QAction* action : submenu->actions())
        titles.append(action->text());
    // A submenu has letters of its own, apart from its parent's: "Travel" takes T and "Tea" falls
    // back to its e.
    EXPECT_EQ(titles, (QStringList { "&Travel", "T&ea" }));
}
