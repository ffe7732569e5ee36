// Text values derived from an entry's body: its exporter, plain text and
// title, the rewriting of embedded attachments in a text, and counts over a
// body text without its embedded media.

#include "core/entities/Entries/Entry/QMEntryBodyText.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Body/QMMarkdownToEditorText.h"
#include "core/entities/Body/QMUnmarkedMarkdown.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/foundation/Text/QMLineBreaks.h"

#include "platform/text/AttributedString.h"

#include <QFont>
#include <QTextBoundaryFinder>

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

// The body as editor text (at most `characterLimit` units of it): the rich
// text when the body uses it, else the markdown read as editor text. A
// document this version cannot read gives its markdown, as the lists and the
// editor show it: else the entry could not be found, counted or exported.
static platform::AttributedString bodyText(
    const QString& markdown, const QString& richTextJSON, std::optional<qint64> characterLimit)
{
    platform::AttributedString body;
    if (!richTextJSON.isEmpty()) {
        if (std::optional<platform::AttributedString> text
            = QMEditorRichTextSerialization::attributedString(richTextJSON, characterLimit))
            return std::move(*text);
    }
    if (!markdown.isEmpty()) {
        const std::optional<qsizetype> maxLength
            = characterLimit ? std::optional<qsizetype>(qsizetype(*characterLimit)) : std::nullopt;
        body = *QMMarkdownToEditorText::textStorageString(markdown, maxLength);
    }
    return body;
}

// An exporter over `body`. `plain`: attachments the text lacks are not
// embedded, styling is off and moments stay unresolved; otherwise moments
// resolve in `momentContext`.
static QMEditorRichTextExporter exporterOver(
    const platform::AttributedString& body, bool plain, platform::ManagedObjectContext* momentContext)
{
    auto storage = std::make_shared<QMRichTextStorage>();
    storage->stylist()->setSkipStyling(true);
    storage->insert(body, 0);

    QMEditorRichTextExporter exporter(storage);
    if (plain) {
        exporter.stylist().setSkipStyling(true);
        exporter.setMomentContext(nullptr);
        exporter.setDefaultMapperUsesTextAttachmentForMoments(false);
    } else {
        exporter.setMomentContext(momentContext);
    }
    return exporter;
}

// An exporter over the entry's body (at most `characterLimit` units of it).
// `plain`: attachments the text lacks are not embedded, styling is off and
// moments stay unresolved; otherwise moments resolve in the entry's context.
// `fromMarkdown`: the markdown is read even where there is a document.
static QMEditorRichTextExporter bodyExporter(
    QMEntry& entry, bool plain, std::optional<qint64> characterLimit, bool fromMarkdown = false)
{
    if (!plain)
        entry.embedAllNonEmbeddedAttachmentsInText();
    // Read after the embedding, which may change the body.
    const QString json = fromMarkdown ? QString() : entry.richTextJSON();
    return exporterOver(bodyText(entry.markdownText(), json, characterLimit), plain, entry.managedObjectContext());
}

QMEditorRichTextExporter QMEntryBodyText::richTextExporter(QMEntry& entry)
{
    return bodyExporter(entry, false, std::nullopt);
}

QString QMEntryBodyText::plainText(QMEntry& entry)
{
    // Most bodies are prose without marks, which reads as itself.
    if (!entry.usingRichText()) {
        if (std::optional<QString> plain = QMPlainTextOfUnmarkedMarkdown(entry.markdownText()))
            return *plain;
    }
    return bodyExporter(entry, true, std::nullopt).exportText(QMEditorRichTextExporter::noOptions).string();
}

QString QMEntryBodyText::plainTextOfBody(const QString& markdown, const QString& richTextJSON)
{
    return exporterOver(bodyText(markdown, richTextJSON, std::nullopt), true, nullptr)
        .exportText(QMEditorRichTextExporter::noOptions)
        .string();
}

QString QMEntryBodyText::title(QMEntry& entry)
{
    // A document this version cannot read is shown from its markdown, in the
    // lists as in the editor: its title is read from there too.
    const QString text = bodyExporter(entry, true, titleCharacterLimit, entry.hasUnreadableRichText())
                             .exportText(QMEditorRichTextExporter::noOptions)
                             .string();
    const qsizetype newline = firstNewlineIndex(text);
    return newline < 0 ? text : text.left(newline);
}

platform::MutableAttributedString QMEntryBodyText::attributedEntryTextWithFont(
    QMEntry& entry, const std::optional<QFont>& font)
{
    QMEditorRichTextExporter exporter = richTextExporter(entry);
    if (font)
        exporter.stylist().setBaseFont(font);
    return exporter.exportText();
}

platform::MutableAttributedString QMEntryBodyText::attributedEntryText(QMEntry& entry)
{
    return attributedEntryTextWithFont(entry, std::nullopt);
}

QString QMEntry::modifyText(const QString& text, const QMAttachmentTextMapper& mapper)
{
    static const QStringList types { QMEmbeddedURLTypeMoment, QMEmbeddedURLTypeImage, QMEmbeddedURLTypeAudio,
        QMEmbeddedURLTypeVideo, QMEmbeddedURLTypePDFAttachment };
    return modifyText(
        std::optional(text), types, [&mapper](QMAttachment* attachment) { return std::optional(mapper(attachment)); });
}

QMEditorRichTextExporter QMEntry::richTextExporter()
{
    return QMEntryBodyText::richTextExporter(*this);
}

QString QMEntry::plainText()
{
    return QMEntryBodyText::plainText(*this);
}

QString QMEntry::title()
{
    return QMEntryBodyText::title(*this);
}

platform::MutableAttributedString QMEntry::attributedEntryTextWithFont(const std::optional<QFont>& font)
{
    return QMEntryBodyText::attributedEntryTextWithFont(*this, font);
}

platform::MutableAttributedString QMEntry::attributedEntryText()
{
    return QMEntryBodyText::attributedEntryText(*this);
}

quint64 QMEntryBodyText::wordCountAfterRemovingEmbeddedMomentsForString(const QString& string)
{
    const QString text = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLs(string);
    // A word is a span between word boundaries that holds a letter, digit or
    // ideograph; spaces and punctuation between words do not count.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    quint64 words = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
            ++words;
    }
    return words;
}

quint64 QMEntryBodyText::characterCountAfterRemovingEmbeddedMomentsForString(const QString& string)
{
    QString text = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLs(string);
    text.remove(QLatin1Char('\n'));
    return quint64(text.size());
}

QString QMEntryBodyText::entryTextAfterRemovingEmbeddedPhotosFromString(const QString& string)
{
    if (string.isNull())
        return {};
    QMEmbeddedURLFinder finder;
    finder.addFindTypes({ QStringLiteral("image") });
    QString text = string;
    qsizetype removed = 0;
    finder.enumerateEmbeddedURLs(string, [&](const QMEmbeddedURLRef&, platform::TextRange range) {
        text.remove(range.location - removed, range.length);
        removed += range.length;
    });
    return text;
}

quint64 QMEntry::wordCountAfterRemovingEmbeddedMomentsForString(const QString& string)
{
    return QMEntryBodyText::wordCountAfterRemovingEmbeddedMomentsForString(string);
}

quint64 QMEntry::characterCountAfterRemovingEmbeddedMomentsForString(const QString& string)
{
    return QMEntryBodyText::characterCountAfterRemovingEmbeddedMomentsForString(string);
}

QString QMEntry::entryTextAfterRemovingEmbeddedPhotosFromString(const QString& string)
{
    return QMEntryBodyText::entryTextAfterRemovingEmbeddedPhotosFromString(string);
}
