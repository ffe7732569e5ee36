// Pasteboard results as attachment filter candidates: kind, shown name and size rules, and the
// filter over a list.
#include "QMXKit/Pasteboard/QMXPasteboardAttachmentContents.h"

#include "core/entities/Attachments/Records/QMAttachment.h"

QMXPasteboardAttachmentContents::QMXPasteboardAttachmentContents(
    QMXPasteboardResult result, QMAttachmentType type, std::optional<QString> displayName, bool sizeAllowed)
    : QMAttachmentContents(type, std::move(displayName))
    , m_result(std::move(result))
    , m_sizeAllowed(sizeAllowed)
{
}

// Tries the sources from the richest to the poorest: a file, then bytes with their type, then the
// type alone. A source that yields no contents falls through to the next, so a file that can't be
// used doesn't rule out the data beside it.
std::shared_ptr<QMXPasteboardAttachmentContents> QMXPasteboardAttachmentContents::make(
    const QMXPasteboardResult& result)
{
    std::optional<QUrl> file = result.url;
    // The result's own URL comes first; the attachment's file is used only without one, and only
    // when its URL isn't empty.
    if (!file && result.attachment) {
        const QUrl data = result.attachment->dataURL();
        if (!data.isEmpty())
            file = data;
    }
    const auto made = [&](QMAttachmentType type, std::optional<QString> name, bool allowed) {
        return std::shared_ptr<QMXPasteboardAttachmentContents>(
            new QMXPasteboardAttachmentContents(result, type, std::move(name), allowed));
    };
    if (file)
        if (const std::shared_ptr<QMAttachmentURLContents> contents = QMAttachmentURLContents::make(*file))
            return made(contents->type(), contents->displayName(), contents->isSizeAllowed());
    // Bytes bring no file name, so the shown name stays unset, but their size is still checked.
    if (result.data && result.type)
        if (const std::shared_ptr<QMAttachmentDataContents> contents
            = QMAttachmentDataContents::make(*result.data, *result.type))
            return made(contents->type(), std::nullopt, contents->isSizeAllowed());
    // With only a type there is nothing to measure, so the size counts as allowed.
    if (result.type)
        if (const std::optional<QMAttachmentType> type = QMAttachmentTypes::fromUTType(*result.type))
            return made(*type, std::nullopt, true);
    // Nothing usable was found; the filter below leaves such a result out.
    return nullptr;
}

QMFilteredAttachmentContents QMXPasteboardAttachmentFilter::filteredAttachmentContents(
    const QList<QMXPasteboardResult>& results, int existingAttachmentCount, QMJournalType journalType)
{
    std::vector<QMAttachmentContentsRef> contents;
    // Results without contents are dropped before the filter sees them: of three results with one
    // unusable, two candidates go on, in their original order. The attachments already there are
    // passed as a number, apart from the candidates.
    for (const QMXPasteboardResult& result : results)
        if (auto candidate = QMXPasteboardAttachmentContents::make(result))
            contents.push_back(std::move(candidate));
    return QMAttachmentFilter::filteredPermittedAttachments(contents, journalType, existingAttachmentCount);
}
