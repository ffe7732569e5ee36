// Text values derived from an entry's body: its exporter, plain text and
// title, and the rewriting of embedded attachments in a text.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Body/QMMarkdownToEditorText.h"
#include "core/entities/Body/QMUnmarkedMarkdown.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/foundation/Text/QMLineBreaks.h"

#include "platform/text/AttributedString.h"

#include <QFont>

namespace {

// The length a title is read from, in UTF-16 units.
constexpr qint64 titleCharacterLimit = 80;

qsizetype firstNewlineIndex(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (qm_isLineBreak(text.at(i)))
            return i;
    }
    return -1;
}

} // namespace

// An exporter over the entry's body (at most `characterLimit` units of it).
// `plain`: attachments the text lacks are not embedded, styling is off and
// moments stay unresolved; otherwise moments resolve in the entry's context.
// `fromMarkdown`: the markdown is read even where there is a document.
static QMEditorRichTextExporter bodyExporter(
    QMEntry& entry, bool plain, std::optional<qint64> characterLimit, bool fromMarkdown = false)
{
    if (!plain)
        entry.embedAllNonEmbeddedAttachmentsInText();

    platform::AttributedString body;
    if (entry.usingRichText() && !fromMarkdown) {
        const QString json = entry.richTextJSON();
        if (!json.isEmpty()) {
            if (std::optional<platform::AttributedString> text
                = QMEditorRichTextSerialization::attributedString(json, characterLimit))
                body = std::move(*text);
        }
    } else {
        const std::optional<qsizetype> maxLength
            = characterLimit ? std::optional<qsizetype>(qsizetype(*characterLimit)) : std::nullopt;
        body = *QMMarkdownToEditorText::textStorageString(entry.markdownText(), maxLength);
    }

    auto storage = std::make_shared<QMRichTextStorage>();
    storage->stylist()->setSkipStyling(true);
    storage->insert(body, 0);

    QMEditorRichTextExporter exporter(storage);
    if (plain) {
        exporter.stylist().setSkipStyling(true);
        exporter.setMomentContext(nullptr);
        exporter.setDefaultMapperUsesTextAttachmentForMoments(false);
    } else {
        exporter.setMomentContext(entry.managedObjectContext());
    }
    return exporter;
}

QMEditorRichTextExporter QMEntry::richTextExporter()
{
    return bodyExporter(*this, false, std::nullopt);
}

QString QMEntry::plainText()
{
    // Most bodies are prose without marks, which reads as itself.
    if (!usingRichText()) {
        if (std::optional<QString> plain = QMPlainTextOfUnmarkedMarkdown(markdownText()))
            return *plain;
    }
    return bodyExporter(*this, true, std::nullopt).exportText(QMEditorRichTextExporter::noOptions).string();
}

QString QMEntry::title()
{
    // A document this version cannot read is shown from its markdown, in the
    // lists as in the editor: its title is read from there too.
    const QString text = bodyExporter(*this, true, titleCharacterLimit, hasUnreadableRichText())
                             .exportText(QMEditorRichTextExporter::noOptions)
                             .string();
    const qsizetype newline = firstNewlineIndex(text);
    return newline < 0 ? text : text.left(newline);
}

platform::MutableAttributedString QMEntry::attributedEntryTextWithFont(const std::optional<QFont>& font)
{
    QMEditorRichTextExporter exporter = richTextExporter();
    if (font)
        exporter.stylist().setBaseFont(font);
    return exporter.exportText();
}

platform::MutableAttributedString QMEntry::attributedEntryText()
{
    return attributedEntryTextWithFont(std::nullopt);
}

QString QMEntry::modifyText(const QString& text, const QMAttachmentTextMapper& mapper)
{
    static const QStringList types { QMEmbeddedURLTypeMoment, QMEmbeddedURLTypeImage, QMEmbeddedURLTypeAudio,
        QMEmbeddedURLTypeVideo, QMEmbeddedURLTypePDFAttachment };
    return modifyText(
        std::optional(text), types, [&mapper](QMAttachment* attachment) { return std::optional(mapper(attachment)); });
}
