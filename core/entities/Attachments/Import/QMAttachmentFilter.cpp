// The import filter: the per-entry attachment limit by journal type, the candidates it permits, and
// the limit-reached title and detail.
#include "core/entities/Attachments/Import/QMAttachmentFilter.h"

#include "core/foundation/Localization/QMLocalizedString.h"

int QMAttachmentFilter::attachmentLimit(QMJournalType journalType)
{
    // Every type other than shared gets the personal limit.
    return journalType == QMJournalType::shared ? sharedJournalAttachmentLimit : personalJournalAttachmentLimit;
}

// Candidates must not be null, as each is dereferenced for its size check. Every one ends up in
// exactly one of the two lists, both in input order.
QMFilteredAttachmentContents QMAttachmentFilter::filteredPermittedAttachments(
    const std::vector<QMAttachmentContentsRef>& contents, QMJournalType journalType, int existingAttachmentCount)
{
    QMFilteredAttachmentContents result;
    const int limit = attachmentLimit(journalType);
    int count = existingAttachmentCount;
    for (const QMAttachmentContentsRef& candidate : contents) {
        // With a limit of 30 and 29 existing attachments, the first fitting candidate passes (30 >
        // 30 is false) and raises count to 30; the next gives 31 > 30 and is excluded. Testing the
        // count first also spares a full entry the cost of reading files.
        if (count + 1 > limit)
            result.excludedAttachments.push_back({ QMExcludedAttachmentReason::maxLimitReached, candidate });
        else if (!candidate->isSizeAllowed())
            result.excludedAttachments.push_back({ QMExcludedAttachmentReason::attachmentTooLarge, candidate });
        else {
            result.permittedAttachments.push_back(candidate);
            ++count;
        }
    }
    return result;
}

QMFilteredAttachmentContents QMAttachmentFilter::filteredPermittedAttachmentsFromURLs(
    const QList<QUrl>& urls, QMJournalType journalType, int existingAttachmentCount)
{
    // Files that make rejects are dropped before counting, so they use up no place, and
    // totalAttachmentCount can be smaller than the number of URLs.
    std::vector<QMAttachmentContentsRef> contents;
    for (const QUrl& url : urls)
        if (std::shared_ptr<QMAttachmentURLContents> candidate = QMAttachmentURLContents::make(url))
            contents.push_back(std::move(candidate));
    return filteredPermittedAttachments(contents, journalType, existingAttachmentCount);
}

QMFilteredAttachmentContents QMAttachmentFilter::filteredAttachmentContents(
    const QList<platform::PhotoAsset>& assets, QMJournalType journalType, int existingAttachmentCount)
{
    // The same conversion as for URLs, with the asset's media type deciding instead of a file
    // extension.
    std::vector<QMAttachmentContentsRef> contents;
    for (const platform::PhotoAsset& asset : assets)
        if (std::shared_ptr<QMAttachmentAssetContents> candidate = QMAttachmentAssetContents::make(asset))
            contents.push_back(std::move(candidate));
    return filteredPermittedAttachments(contents, journalType, existingAttachmentCount);
}

QString QMAttachmentFilter::maxLimitReachedTitle()
{
    return QMCoreLocalizedString(QStringLiteral("Media Limit Reached"));
}

QString QMAttachmentFilter::maxLimitReachedDetail()
{
    // The text is looked up with "%d" still in it, so the lookup key stays the same when the limit
    // changes. The number goes in afterwards, giving "up to 30 photos"; a translation has to keep
    // "%d" to show it.
    return QMCoreLocalizedString(
        QStringLiteral(
            "To keep your journal running fast and smooth, we support up to %d photos, videos, audios or pdf "
            "attachments in each journal entry. If you’d like to add more media, simply create another journal "
            "entry. (Otherwise, you can remove one of the existing photo, video, or audio attachments to free up "
            "space.)"))
        .replace(QStringLiteral("%d"), QString::number(personalJournalAttachmentLimit));
}
