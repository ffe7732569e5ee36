#pragma once
// Which candidates an import into an entry may take: at most a number of
// attachments per entry (existing ones counted) by the journal's type, and
// the size rule of each candidate's kind. The filter imports nothing; the
// caller imports what is permitted and tells the user about the rest.
// Synchronous, on the caller's thread (a video's length is read there).

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/Import/QMAttachmentContents.h"
#include "core/entities/Journals/QMJournalType.h"

#include <QList>
#include <QUrl>

#include <vector>

enum class QMExcludedAttachmentReason {
    attachmentTooLarge, // a PDF over the byte limit, a video over the length limit
    maxLimitReached, // the entry holds as many attachments as its journal type allows
};

struct QMExcludedAttachment {
    QMExcludedAttachmentReason reason;
    QMAttachmentContentsRef content;

    QMAttachmentType type() const { return content->type(); }
    const std::optional<QString>& name() const { return content->displayName(); }
};

struct QMFilteredAttachmentContents {
    std::vector<QMAttachmentContentsRef> permittedAttachments;
    std::vector<QMExcludedAttachment> excludedAttachments;

    qsizetype totalAttachmentCount() const
    {
        return qsizetype(permittedAttachments.size() + excludedAttachments.size());
    }
};

class QMCOREENTITIES_EXPORT QMAttachmentFilter {
public:
    // Attachments an entry may hold, by journal type.
    static constexpr int personalJournalAttachmentLimit = 30;
    static constexpr int sharedJournalAttachmentLimit = 30;
    static int attachmentLimit(QMJournalType journalType);

    // In input order: once the count limit is reached every further
    // candidate is excluded as maxLimitReached without its size being
    // looked at; a candidate failing its size rule is excluded as
    // attachmentTooLarge and does not count, so a later one may still fit.
    static QMFilteredAttachmentContents filteredPermittedAttachments(
        const std::vector<QMAttachmentContentsRef>& contents, QMJournalType journalType, int existingAttachmentCount);
    // The files as URL candidates; files of no attachment kind are left out
    // of both lists.
    static QMFilteredAttachmentContents filteredPermittedAttachmentsFromURLs(
        const QList<QUrl>& urls, QMJournalType journalType, int existingAttachmentCount);
    // Photo-library assets; those of no image, video or audio type are left
    // out of both lists.
    static QMFilteredAttachmentContents filteredAttachmentContents(
        const QList<platform::PhotoAsset>& assets, QMJournalType journalType, int existingAttachmentCount);

    // The texts of the maxLimitReached alert (the personal limit whatever
    // was filtered).
    static QString maxLimitReachedTitle();
    static QString maxLimitReachedDetail();
};
