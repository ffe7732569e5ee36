#pragma once
// The marker drawn or written in front of a list line: a bullet, the item's
// number or a checkbox, as attributed text in a given font; and whether a
// text carries any block style.
//
// Markers by list style:
//   numbered the list number in the current locale's digits (plain decimal
//            digits when the locale gives none), then "."
//   checked  "☑" followed by U+FE0E (text presentation) when checked,
//            else "☐"
//   bullet   by indent level modulo 3: "◦" at 0, 3, …; "•" in
//            "quillmarkBlue" at 1, 4, …; "•" at 2, 5, …
//   Every other list style is drawn as a bullet.
// Every marker carries the font and the named colour "listItem" of the
// current appearance (QMTextStylist::usesDarkModeColors()), except the
// blue bullets.
//
// The plain marker is kept in the line style's symbol cache for one font
// (point size and family) and appearance; another size, font or appearance
// renders it again. Alignment and direction never enter the cache: the
// editor asks for right-aligned numbers, the rich-text export for plain
// ones, and each must get its own. For a numbered line they are applied to
// a copy of the cached marker as a paragraph style:
//   rightAlignNumbers  right alignment, so the full stop ends at the
//                      marker rectangle's trailing edge;
//   RightToLeft        a right-to-left base writing direction.
// Checkbox and bullet markers carry no paragraph style.
//
// Thread: the editor's (main) thread, like the line style's cache; a line
// style must not be asked for its marker from two threads at once.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// listItemSymbolWithRightAlignNumbers:textDirection:font: of QMTextLineStyle;
// none when `style` is not a list item.
QMCOREENTITIES_EXPORT std::optional<platform::AttributedString> listItemSymbolWithRightAlignNumbers(
    const QMTextLineStyle& style, bool rightAlignNumbers, platform::WritingDirection textDirection, const QFont& font);

// The marker's characters alone (no cache, no alignment or direction): the
// text of the table above; empty when `style` is not a list item.
QMCOREENTITIES_EXPORT QString listItemSymbolText(const QMTextLineStyle& style);

// The marker's colour for `style` in the light or dark appearance.
QMCOREENTITIES_EXPORT QColor listItemSymbolColor(const QMTextLineStyle& style, bool darkMode);

// The named colour "listItem" in the light or dark appearance.
QMCOREENTITIES_EXPORT QColor listItemSymbolColor(bool darkMode);

// Whether any line style (QMTextAttributes::lineStyle) of `text`, or of
// `range` of it, has a block style; stops at the first one found.
QMCOREENTITIES_EXPORT bool textContainsBlockStyle(const platform::AttributedString& text);
QMCOREENTITIES_EXPORT bool textContainsBlockStyle(const platform::AttributedString& text, platform::TextRange range);
