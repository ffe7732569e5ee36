#pragma once
// The one RTF reader of the system: the text of an RTF document (files,
// shared data, rich text pasted from other programs) and the places of the
// files a rich-text package attaches to it. Formatting is not kept: what
// takes outside text keeps only its own attributes anyway.
//
// Read: \par, \line, \sect, \page and \row, and a backslash before a line
// break, become line feeds; \tab and \cell a tab; \'hh is a byte of the
// document's code page (\ansicpg, Windows-1252 by default; \mac and \pc
// name their own), so bytes of a multi-byte code page make one character;
// \uN is a UTF-16 unit followed by \ucN (default 1) substitutes that are
// skipped; \~ \- \_ are a no-break space, nothing and a no-break hyphen;
// the named quotes, dashes and bullet. Left out: groups that are no text
// (font, colour and style tables, document info, headers and footers,
// pictures, objects, fields' instructions, and every {\* ...} destination).
// Unknown control words are ignored, as readers of RTF do.
//
// Attachments: a "\NeXTGraphic <file name>" group names a file attached at
// that place of the text; the attachment character that follows the group
// (U+00AC) is not part of the text.
//
// Thread: any; no state is shared.

#include "platform_text_export.h"
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform::RTFReader {

struct AttachmentPlace {
    qsizetype location = 0; // UTF-16 offset in the text where it stood
    QString fileName; // as the document names it, unchecked
    bool operator==(const AttachmentPlace&) const = default;
};

struct Document {
    QString text;
    QList<AttachmentPlace> attachments;
    // False when a group did not close or groups nested deeper than
    // maximumDepth (reading stopped there); the text is what came before.
    bool complete = true;
};

inline constexpr int maximumDepth = 256;

// None when the data does not begin with "{\rtf".
PLATFORM_TEXT_EXPORT std::optional<Document> read(const QByteArray& data);

// The text of read(), without the line feed of the document's last
// paragraph mark, also for a document that is not complete.
PLATFORM_TEXT_EXPORT std::optional<QString> plainText(const QByteArray& data);

} // namespace platform::RTFReader
