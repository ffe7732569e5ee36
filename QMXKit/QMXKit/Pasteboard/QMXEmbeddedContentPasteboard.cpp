// Embedded content on the clipboard or in a drag: its file as plain text and its own archive.
#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"

#include "platform/text/TextRange.h"

namespace QMXEmbeddedContentPasteboard {

std::shared_ptr<const QMTextEmbeddedContent> soleEmbeddedContent(const platform::AttributedString& text)
{
    QString characters = text.string();
    // Line feeds are dropped wherever they stand, so a placeholder on a line of its own still
    // counts. Any other character, a space included, or a second placeholder makes the comparison
    // fail.
    characters.remove(QLatin1Char('\n'));
    if (characters != QString(QChar(0xFFFC)))
        return nullptr;
    const QMEditorContentAnalyzer analyzer(text);
    const auto contents = analyzer.embeddedContentsInRange(platform::TextRange(0, text.length()));
    // The character alone proves nothing: a bare U+FFFC with no content attached gets this far and
    // gives an empty list, hence null.
    return contents.size() == 1 ? contents.first() : nullptr;
}

void writeForms(const QMTextEmbeddedContent& content, platform::PasteboardItem& item)
{
    for (const QString& type : QMTextEmbeddedContent::writableTypeIdentifiersForItemProvider()) {
        // The callback holds `item` by reference, so it may run only while the caller's item
        // exists. An error is passed over and the loop goes on with the next type.
        content.loadData(type, [&](const std::optional<QByteArray>& data, const std::optional<QMError>&) {
            if (data)
                item.setData(*data, type);
        });
    }
}

bool hasEmbeddedContent(const platform::Pasteboard& pasteboard)
{
    // Asks for the same types as readEmbeddedContent. True means only that such data is offered;
    // decoding it can still fail.
    return pasteboard.availableType(QMTextEmbeddedContent::readableTypeIdentifiersForItemProvider()).has_value();
}

QMResult<std::shared_ptr<QMTextEmbeddedContent>> readEmbeddedContent(const platform::Pasteboard& pasteboard)
{
    // The type found here is used both to fetch the data and to decode it, so the two always
    // match.
    const std::optional<QString> type
        = pasteboard.availableType(QMTextEmbeddedContent::readableTypeIdentifiersForItemProvider());
    if (!type)
        return QMError::withDescription(
            QMCocoaErrorDomain, QMCoderValueNotFoundError, QStringLiteral("The pasteboard holds no embedded content."));
    return QMTextEmbeddedContent::objectWithItemProviderData(pasteboard.dataForType(*type), *type);
}

} // namespace QMXEmbeddedContentPasteboard
