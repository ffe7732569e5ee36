#pragma once
// A small RTF reader for rich text that other programs hand over: the body
// text with its paragraph breaks, tabs and special characters, and the
// places of the file attachments it names ("\NeXTGraphic <file name>"
// groups, as rich-text packages write them). Formatting is not kept: the
// editor keeps only its own attributes of outside text anyway.
//
// Read: \par and a backslash before a line break end a paragraph ("\n"),
// \line is U+2028, \tab a tab; \uN (with \ucN fallback characters skipped),
// \'hh in Windows-1252; the named quotes, dashes and bullet; \~, \_ and \-.
// Skipped: \* destinations and the tables and side texts (fonts, colours,
// styles, lists, info, headers, footers, pictures, field instructions).
// The attachment character that follows an attachment group (U+00AC) is
// not part of the text.
//
// Thread: any; no state is shared.

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct QMRTFAttachmentPlace {
    qsizetype location = 0; // UTF-16 offset in the text where it stood
    QString fileName; // as the document names it, unchecked
    bool operator==(const QMRTFAttachmentPlace&) const = default;
};

struct QMRTFDocument {
    QString text;
    QList<QMRTFAttachmentPlace> attachments;
};

class QMRTFReader {
public:
    // Fails (QMRTFReaderErrorDomain) for bytes that do not open with
    // "{\rtf", groups that do not close or nest deeper than 256.
    static QMResult<QMRTFDocument> read(const QByteArray& rtf);
};

inline const QString QMRTFReaderErrorDomain = QStringLiteral("QMRTFReaderErrorDomain");
inline constexpr int QMRTFReaderErrorNotRTF = 1;
inline constexpr int QMRTFReaderErrorUnbalanced = 2;
