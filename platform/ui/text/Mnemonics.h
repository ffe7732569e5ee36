#pragma once
// Mnemonics (the underlined Alt letters) of a menu's items. An item keeps
// its own when no earlier item of the menu took the same letter; every other
// item gets the first free letter, trying the first letters of its words
// before the rest of its text, so lists that change (journals, windows,
// templates) and translated titles are covered as well. A lone "&" of a
// title that is not a mnemonic ("Walks & Talks") stays a visible "&".
//
// Main thread only.

#include "platform_ui_export.h"
#include <QSet>
#include <QString>

class QMenu;

namespace platform {

// The letter a title underlines (upper case); null when none.
PLATFORM_UI_EXPORT QChar mnemonicOf(const QString& title);
// The title as the menu shows it: without its marker, "&&" as one "&".
PLATFORM_UI_EXPORT QString titleAsShown(const QString& title);
// A title that shows `text` as it is (a journal's, a file's or an
// application's name): each "&" doubled, so none turns into a marker.
PLATFORM_UI_EXPORT QString titleShowing(const QString& text);
// The title with `letter` underlined: the first one of a word when there is
// one, else its first one; unchanged when `letter` is not in it.
PLATFORM_UI_EXPORT QString titleWithMnemonic(const QString& title, QChar letter);
// The title with a mnemonic none of `taken` has; unchanged when it already
// has a free one, or when every letter of it is taken.
PLATFORM_UI_EXPORT QString titleWithFreeMnemonic(const QString& title, const QSet<QChar>& taken);

// Gives the menu's items (separators and hidden items aside) unique
// mnemonics now.
PLATFORM_UI_EXPORT void assignMenuMnemonics(QMenu* menu);
// Gives them again each time the menu or one of its submenus is about to
// show. Call it once the menu is built: what fills the menu in when it shows
// must be connected before, a submenu's before the menu first shows.
PLATFORM_UI_EXPORT void keepMenuMnemonics(QMenu* menu);

} // namespace platform
