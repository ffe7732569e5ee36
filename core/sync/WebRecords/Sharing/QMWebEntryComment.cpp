// Shared journal comments on the wire: their JSON coding, description and wrapper.
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

// The four identifiers come from jsonFields(). The other keys are read by hand, and a key added
// here needs its counterpart in encodeJSON().
void QMWebEntryComment::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, *this);
    container.decodeIfPresent("content", encryptedContent);
    container.decode("created_at", creationDate);
    container.decode("deleted_at", deletionDate);
    container.decode("updated_at", modifiedDate);
    container.decodeIfPresent("reactions", reactions);
    // The target may have been used before. Clearing the text keeps an earlier decrypted copy from
    // standing beside newly read ciphertext.
    richTextJSON.reset();
}

void QMWebEntryComment::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, *this);
    container.encodeIfPresent("content", encryptedContent);
    container.encode("created_at", creationDate);
    container.encode("deleted_at", deletionDate);
    container.encode("updated_at", modifiedDate);
    container.encodeIfPresent("reactions", reactions);
}

// Content is shown only by its size in bytes and reactions only by their number.
QString QMWebEntryComment::description() const
{
    const auto date = [](const ISO8601Coding& value) {
        const std::optional<QDateTime> wrapped = value.wrappedValue();
        return wrapped ? ISO8601Date::string(*wrapped) : QStringLiteral("nil");
    };
    // All values go into a single arg() call, which replaces the markers in one pass. With chained
    // calls, a "%2" inside an identifier would be taken for a marker.
    return QStringLiteral("QMWebEntryComment(uuid: %1, journalID: %2, entryID: %3, authorID: %4, "
                          "encryptedContent: %5, creationDate: %6, deletionDate: %7, modifiedDate: %8, reactions: %9)")
        .arg(uuid, journalID, entryID, authorID,
            encryptedContent ? QStringLiteral("%1 bytes").arg(encryptedContent->size()) : QStringLiteral("nil"),
            date(creationDate), date(deletionDate), date(modifiedDate),
            reactions ? QString::number(reactions->size()) : QStringLiteral("nil"));
}

void QMWebEntryCommentWrapper::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("comments", comments);
}

void QMWebEntryCommentWrapper::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("comments", comments);
}
