#pragma once
// A small RTF writer for exported rich text: turns platform attributed text
// (fonts, colours, underline, strikethrough, links, paragraph styles with
// text lists) into an RTF document that word processors read.
//
// Output shape:
//   {\rtf1\ansi\ansicpg1252\deff0
//   {\fonttbl{\f0\fnil <family>;}...}
//   {\colortbl;\red<r>\green<g>\blue<b>;...}
//   <paragraphs>}
// Fonts are numbered in order of first use (\f0 is the first run's family,
// "Helvetica" for text without fonts); colours from 1 (0 is "auto").
// Each paragraph starts with \pard, its indents and alignment; a paragraph
// whose style holds a text list starts with the item's marker text from
// that list (its number counted from the list's starting number across
// consecutive paragraphs of the same list) and a tab. A line feed, carriage
// return or U+2029 ends a paragraph (\par); U+2028 is \line; a tab is \tab.
// Runs write \b, \i, \ul, \strike and \fs (half points) only when they
// change. A link run is a field:
//   {\field{\*\fldinst{HYPERLINK "<url>"}}{\fldrslt <text>}}
// Text escaping: "\", "{" and "}" get a backslash; characters above U+007F
// are written as \uN? with N the signed 16-bit value of each UTF-16 unit
// (so above 32767 it is negative, and a character above U+FFFF is two
// \u, one per surrogate); the object replacement character U+FFFC is left
// out. Other control characters are left out.
//
// Thread: any; no state is shared.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QString>

class QMCOREENTITIES_TESTING_EXPORT QMRTFWriter {
public:
    // The RTF document of the whole text. Fails (QMRTFWriterErrorDomain) only
    // when an attribute value has the wrong type for its name.
    static QMResult<QByteArray> rtfData(const platform::AttributedString& text);

    // `text` escaped for RTF body text (the rules above, no paragraph handling).
    static QString escapedText(const QString& text);
};

enum QMRTFWriterErrorCode : int;
inline const QMErrorDomainOf<QMRTFWriterErrorCode> QMRTFWriterErrorDomain = QStringLiteral("QMRTFWriterErrorDomain");
enum QMRTFWriterErrorCode : int {
    QMRTFWriterErrorInvalidAttribute = 1,
};
