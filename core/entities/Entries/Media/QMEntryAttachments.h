#pragma once
// One entry's attachments as a whole: orderings, appending media to the
// body, removing and replacing one attachment in both the relationship and
// the text. The kind views (photos() and the like) are the entry's media
// members, updateMetdataWithAttachment() its metadata ones. None of these
// saves; call on the queue of the entry's context. QMEntry's members of the
// same names forward here.

#include "qmcoreentities_export.h"

#include <QList>

class QMAttachment;
class QMAudio;
class QMEntry;

class QMCOREENTITIES_EXPORT QMEntryAttachments {
public:
    QMEntryAttachments() = delete;

    // The attachments in no defined order.
    static QList<QMAttachment*> attachmentsArray(QMEntry& entry);

    // By orderInEntry ascending, ties in attachmentsArray() order.
    static QList<QMAttachment*> orderedAttachments(QMEntry& entry);

    // Favourites first by orderInEntry, then the others as
    // orderedAttachments() has them.
    static QList<QMAttachment*> orderedAttachmentsWithFavoritePriority(QMEntry& entry);

    // Attaches `attachments` to the entry, embeds their moment URLs at the
    // end of the body in list order (a rich-text entry below its last
    // paragraph, a markdown entry as "![](<url>)" lines after an empty line)
    // and renumbers orderInEntry by position in the text. An empty list does
    // nothing. False, with nothing attached, while bodyChangeRefusal()
    // holds: the caller keeps (or deletes) the attachments it made.
    static bool appendAttachments(QMEntry& entry, const QList<QMAttachment*>& attachments);
    static bool appendAudios(QMEntry& entry, const QList<QMAudio*>& audios);

    // Records "mac_attachment_delete", then detaches `attachment` and removes
    // its embeds from the body; a markdown body also loses embeds whose
    // attachment no longer exists. An attachment of another entry (or none)
    // is refused with a warning and nothing changes.
    static void removeAttachment(QMEntry& entry, QMAttachment* attachment);
    // The same without the record: for an attachment the system leaves
    // out (an import whose file was refused), not one the user deleted.
    static void leaveOutAttachment(QMEntry& entry, QMAttachment* attachment);

    // Puts `newAttachment` where `oldAttachment` is embedded and in the
    // relationship; the old one is detached. Refused with a warning when
    // `oldAttachment` is not the entry's.
    static void replaceAttachment(QMEntry& entry, QMAttachment* oldAttachment, QMAttachment* newAttachment);
};
