#pragma once
// A stored "Attachment" record: the abstract kind of photos, audio
// recordings, videos and PDF documents of entries. Every call runs on the
// queue of the attachment's context.

#include "_QMAttachment.h"

#include <QUrl>

#include <functional>

namespace platform {
class ManagedObjectContext;
}

// Observers learn of a new identifier; user information "old" and "new".
inline const QString QMAttachmentIdentifierDidChangeNotification =
    QStringLiteral("QMAttachmentIdentifierDidChangeNotification");

class QMJournal;

class QMAttachment : public _QMAttachment {
public:
    // Attachments of the journal's entries ("entry.journal == journal").
    static platform::FetchRequest fetchRequestForJournal(QMJournal* journal);

    // "image", "audio", "video" or "pdfAttachment" by entity; "" for an
    // attachment of no concrete kind.
    virtual QString momentType();
    // The moment URL of the identifier ("(missing)" without one) and kind.
    QUrl momentURL();
    static QUrl momentURLWithIdentifier(const QString& identifier, const QString& momentType);
    // The entity name of a moment kind; "" for another kind.
    static QString entityNameForMomentType(const QString& momentType);

    // A new UUID string as identifier, announced with the old one.
    void generateNewIdentifier();
    // A copy in the same context with a new identifier and copies of its
    // place and thumbnail; not attached to an entry.
    QMAttachment* deepCopyAttachment();

    // The attachment of `entityName` with `identifier` in `context`; null for
    // none (a failed fetch is logged).
    static QMAttachment* existingAttachmentOfEntity(const QString& entityName, const QString& identifier,
                                                    platform::ManagedObjectContext& context);
};
