#pragma once
// Text values derived from one entry's body: its exporter, attributed and
// plain text and title, and the plain text and counts of a body text not
// (yet) stored in an entry. Call on the queue of the entry's context. QMEntry's members of
// the same names forward here.

#include "qmcoreentities_export.h"

#include <QString>

#include <optional>

class QFont;
class QMEditorRichTextExporter;
class QMEntry;

namespace platform {
class MutableAttributedString;
}

class QMCOREENTITIES_EXPORT QMEntryBodyText {
public:
    QMEntryBodyText() = delete;

    // The body exported by richTextExporter() with `font` as the base font
    // (the exporter's own when none).
    static platform::MutableAttributedString attributedEntryTextWithFont(
        QMEntry& entry, const std::optional<QFont>& font);
    static platform::MutableAttributedString attributedEntryText(QMEntry& entry);

    // The body as unstyled plain text; attachments the text does not show
    // are not added and moments are not resolved.
    static QString plainText(QMEntry& entry);
    // The plain text of a body of `markdown` and `richTextJSON` (the rich
    // text when not empty, as usingRichText() reads them), as plainText()
    // gives it for an entry holding them.
    static QString plainTextOfBody(const QString& markdown, const QString& richTextJSON);

    // An exporter over the body resolving moments in the entry's context;
    // first embeds the attachments the text does not show yet, which changes
    // the entry.
    static QMEditorRichTextExporter richTextExporter(QMEntry& entry);

    // The first line (up to any newline character) of the plain text of at
    // most the first 80 UTF-16 units of the body; of the markdown while
    // hasUnreadableRichText() holds, as the entry is shown from it.
    static QString title(QMEntry& entry);

    // Counts over a body text without its embedded media references. Pure;
    // any thread.
    static quint64 wordCountAfterRemovingEmbeddedMomentsForString(const QString& string);
    static quint64 characterCountAfterRemovingEmbeddedMomentsForString(const QString& string);

    // The text without its embedded photo references; null for a null text.
    static QString entryTextAfterRemovingEmbeddedPhotosFromString(const QString& string);
};
