#pragma once
// Body updates that keep richTextJSON and markdownText in step. A rich-text
// entry is one whose usingRichText() holds; the other kind (markdown only)
// is changed on its markdown. None of these saves; call on the queue of the
// entry's context. QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class QMEntry;
class QMRichTextStorage;
class QMTextEmbeddedContent;

class QMCOREENTITIES_EXPORT QMEntryBodyUpdates {
public:
    QMEntryBodyUpdates() = delete;

    // The editor's save: the storage (reduced to the product's own
    // attributes) as a new document. Nothing is written when that equals
    // the stored JSON as JSON, nor over a document hasUnreadableRichText()
    // (logged); otherwise the JSON is stored directly and markdownText is
    // set from the storage itself.
    static void updateRichTextJSON(QMEntry& entry, QMRichTextStorage& textStorage);

    // Appends `text` without attributes and without a separator. A rich-text
    // entry whose stored JSON does not decode is left unchanged (logged).
    static void appendText(QMEntry& entry, const QString& text);

    // What appending `text` to an empty rich-text entry stores, when `text`
    // is prose without marks (most bodies an import brings). It is made from
    // the text alone, so an import may make it on any thread, ahead of its
    // entries. None for text with marks.
    struct PlainBody {
        QString richTextJSON;
        QString markdownText;
    };
    static std::optional<PlainBody> plainBody(const QString& text);
    // appendText(entry, text), writing `body` (plainBody(text), made ahead)
    // where the entry is empty and rich text.
    static void appendText(QMEntry& entry, const QString& text, const std::optional<PlainBody>& body);

    // Appends rendered `markdown` after the body with its trailing line
    // breaks removed; `withTrailingNewline` puts one line break between
    // them when the body ends with text; list markdown ("- ", "* ") gets one
    // more. Undecodable stored JSON: unchanged (logged).
    static void appendMarkdown(QMEntry& entry, const QString& markdown, bool withTrailingNewline);

    // Appends the nodes of the document `json` after the stored ones (the
    // stored metadata kept); a markdown entry is converted to rich text
    // first. `json` that does not decode is logged and ignored (a line
    // break from `onNewLine` stays). Undecodable stored JSON: unchanged
    // (logged).
    static void appendRichTextJSON(QMEntry& entry, const QString& json, bool onNewLine);

    // Adds `text` below the audio's embedded content in a rich-text entry;
    // a markdown entry is refused with a warning; a body without readable
    // JSON is left unchanged.
    static void insertTranscriptionText(
        QMEntry& entry, const QString& text, const std::shared_ptr<const QMTextEmbeddedContent>& below);

    // The hyphen checklist items of the markdown ("- [ ]", "- [x]", "- [X]"
    // after optional white space at a line start) into checklistTotalItems
    // and checklistCompletedItems; both are always written.
    static void updateChecklistItemCountsFromMarkdownText(QMEntry& entry);
    // How many markdown texts that count has read item by item in this
    // process: its tests count which texts it reads.
    static quint64 checklistScanCount();
};
