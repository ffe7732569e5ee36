#pragma once
// The marker drawn or written in front of a list line: a bullet, the item's
// number or a checkbox, as attributed text in a given font.
//
// Markers by list style:
//   bullet   "•" at indent levels 0 and 1, "◦" at 2, "▪" from 3 on, again
//            "•" ... in a cycle of three
//   numbered the list number in the current locale's digits, then "."
//   checked  "☑" when checked, else "☐"
// Every marker carries the font and the list-marker colour of the current
// appearance (QMTextStylist::usesDarkModeColors()).
//
// The plain marker is kept in the line style's symbol cache for one font
// size and appearance; another size or appearance renders it again. Right
// alignment and direction are applied to a copy of the cached marker:
//   rightAlignNumbers (numbered items only) puts a tab in front, so that the
//            number ends on a right-aligned tab stop;
//   RightToLeft appends a right-to-left mark (U+200F), so that the full stop
//            stays on the number's trailing side in right-to-left text.
//
// Thread: the editor's (main) thread, like the line style's cache.

#include "QMCore/Editor/QMTextLineStyle.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// listItemSymbolWithRightAlignNumbers:textDirection:font: of QMTextLineStyle;
// none when `style` is not a list item.
std::optional<platform::AttributedString> listItemSymbolWithRightAlignNumbers(const QMTextLineStyle& style,
                                                                              bool rightAlignNumbers,
                                                                              platform::WritingDirection textDirection,
                                                                              const QFont& font);

// The marker's characters alone (no cache, no alignment or direction): the
// text of the table above; empty when `style` is not a list item.
QString listItemSymbolText(const QMTextLineStyle& style);

// The colour of list markers in the light or dark appearance.
QColor listItemSymbolColor(bool darkMode);
