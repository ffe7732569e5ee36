// QMTextStorage: preparing text that is about to be inserted (embedded
// media duplicated for the entry, line styles carried over).

#include "core/entities/Editor/Storage/QMTextStorage.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Storage/QMTextStorageMutatorCalls.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// The embedded URLs of `content` with every attachment that exists in
// `context` replaced by a fresh copy of it.
QList<QMEmbeddedURLRef> duplicatedURLs(const QMTextEmbeddedContent& content, platform::ManagedObjectContext* context)
{
    QList<QMEmbeddedURLRef> urls;
    for (const QMEmbeddedURLRef& url : content.embeddedURLs()) {
        // Null references are dropped, so the result is empty only if the content held no usable
        // URL at all.
        if (!url)
            continue;
        // A URL whose object is not an attachment, or is not found in this context, gets no copy
        // and is passed on unchanged, which keeps the order and number of the remaining URLs.
        auto* attachment = dynamic_cast<QMAttachment*>(url->momentObject(context));
        QMAttachment* copy = attachment ? attachment->deepCopyAttachment() : nullptr;
        QMEmbeddedURLRef replacement;
        // The new URL keeps the moment type of the old one and changes only the identifier, so it
        // points to the copy as the same kind of media.
        if (copy)
            replacement
                = QMEmbeddedURL::createWithMomentURL(urlWithMomentType(momentType(url->url()), copy->identifier()));
        urls.append(replacement ? replacement : url);
    }
    return urls;
}

} // namespace

// Works in two stages: embedded media are duplicated first, then the line style is settled from
// the text around the insertion point. The storage itself is not changed; the caller gets the text
// to insert.
AttributedString QMTextStorage::textForInsertionAtLocation(
    qsizetype location, const AttributedString& replacement) const
{
    // Empty text or a location outside 0 to length() comes back untouched, without duplicating
    // attachments. The later steps rely on this, as they style the range (0, 1) and read
    // characters next to the location.
    if (replacement.length() == 0 || location > length() || location < 0)
        return replacement;
    MutableAttributedString copy(replacement);

    // Pasted or duplicated media become attachments of their own.
    platform::ManagedObjectContext* context = qm_text_storage_mutator::managedObjectContext(attachedMutator());
    if (context) {
        // The callback rewrites the attribute being enumerated. It changes only the range it was
        // handed and leaves the text length alone, so the ranges still to come keep their
        // positions.
        copy.enumerateAttribute(QMTextAttributes::embeddedContent(), TextRange(0, copy.length()),
            platform::EnumerationOptions::Reverse, [&](const QVariant& value, TextRange range, bool&) {
                const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
                if (!content)
                    return;
                const QList<QMEmbeddedURLRef> urls = duplicatedURLs(*content, context);
                if (urls.isEmpty())
                    copy.removeAttribute(QMTextAttributes::embeddedContent(), range);
                else
                    copy.addAttribute(QMTextAttributes::embeddedContent(),
                        platform::attributeValue(QMTextEmbeddedContent::create(urls)), range);
            });
    }

    // Looks at the first line without its line feed: for "abc\ndef" the range is the first 3
    // characters, and without a line feed it is the whole text. For text that starts with a line
    // feed the length is raised from 0 to 1, so that the line feed's own style is examined.
    const auto firstLineHasBlockStyle = [&copy] {
        const qsizetype end = copy.string().indexOf(QLatin1Char('\n'));
        const TextRange firstLine(0, end < 0 ? copy.length() : std::max<qsizetype>(end, 1));
        bool found = false;
        copy.enumerateAttribute(QMTextAttributes::lineStyle(), firstLine, platform::EnumerationOptions::Forward,
            [&](const QVariant& value, TextRange, bool& stop) {
                const auto style = lineStyleIn(value);
                if (style && style->hasBlockStyle()) {
                    found = true;
                    stop = true;
                }
            });
        return found;
    };

    // An empty storage has no neighbouring character to take a style from, so the suggested typing
    // style is used instead, and only if the text's first line brings no block style of its own.
    if (length() == 0) {
        if (m_autoBoldFirstLine) {
            const auto typingStyle
                = lineStyleIn(suggestedTypingAttributesForInsertionLocation(0).value(QMTextAttributes::lineStyle()));
            if (typingStyle && !firstLineHasBlockStyle())
                copy.addAttribute(
                    QMTextAttributes::lineStyle(), platform::attributeValue(typingStyle->copy()), TextRange(0, 1));
        }
        return copy;
    }

    // The style comes from the character at the location, or at the very end from the last one: in
    // a storage of 10 characters, location 10 reads index 9. The storage is not empty here, so the
    // index cannot fall below 0.
    const qsizetype source = location == length() ? location - 1 : location;
    const auto style = lineStyleIn(attribute(QMTextAttributes::lineStyle(), source));
    if (!style || !style->hasBlockStyle())
        return copy;
    // At the end, after the header's line feed, the text starts a body line
    // of its own and keeps its first line's style.
    const bool afterLastLine = location == length() && string().at(location - 1) == QLatin1Char('\n');
    // A header passes its style to the first inserted character only, so later lines of a longer
    // insertion are not turned into headers here.
    if (style->isHeader()) {
        if (afterLastLine)
            return copy;
        copy.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(style->copy()), TextRange(0, 1));
    } else if (style->isCodeBlock()) {
        // Inside a code block the text keeps nothing but its characters and the block's line
        // style; fonts, links and embedded content of the pasted text are left behind.
        platform::TextAttributes only;
        only.insert(QMTextAttributes::lineStyle(), platform::attributeValue(style));
        return AttributedString(copy.string(), only);
    } else if (style->isQuoted() || (style->isListItem() && !textContainsBlockStyle(copy))) {
        // A quote spreads over the whole insertion whatever styles it had. A list item does so
        // only if the text has no block style, so pasted lists or headers keep their own
        // structure.
        copy.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(style), TextRange(0, copy.length()));
    }
    return copy;
}
