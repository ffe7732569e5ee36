#pragma once
// Finding attachments by moment URL or by identifier.

#include "qmcoreentities_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>
#include <QUrl>

#include <optional>

// The attachment types ("image", "audio", "video", "pdfAttachment").
inline const QString QMAttachmentTypeImage = QStringLiteral("image");
inline const QString QMAttachmentTypeAudio = QStringLiteral("audio");
inline const QString QMAttachmentTypeVideo = QStringLiteral("video");
inline const QString QMAttachmentTypePDF = QStringLiteral("pdfAttachment");

// The concrete attachment entity of a type; empty for another type.
QMCOREENTITIES_EXPORT QString attachmentEntityNameForType(const QString& type);

// The attachment the moment URL names: its type picks the entity, its
// identifier the object. Null for another type or no match. Call on the
// context's queue.
QMCOREENTITIES_EXPORT platform::ManagedObject* existingObjectWithMomentURL(
    platform::ManagedObjectContext& context, const QUrl& momentURL);

// The attachment of `type` with `identifier` (and, when given, of the entry
// whose uuid is `entryID`). Several matches log a warning and answer the
// first one not yet saved, else the first. Null for another type, no match
// or a failed fetch. Call on the context's queue.
QMCOREENTITIES_EXPORT platform::ManagedObject* existingAttachmentWithIdentifier(platform::ManagedObjectContext& context,
    const QString& identifier, const QString& type, const std::optional<QString>& entryID = std::nullopt);
