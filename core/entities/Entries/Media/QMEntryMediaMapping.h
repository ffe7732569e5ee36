#pragma once
// Rewriting the media embeds of one entry's body: embedding the attachments
// it lacks, mapping each embed through a caller's text, and new identifiers
// for the embedded media. None of these saves; call on the queue of the
// entry's context. QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMAttachment;
class QMEntry;

class QMCOREENTITIES_EXPORT QMEntryMediaMapping {
public:
    QMEntryMediaMapping() = delete;

    // Gets the attachment an embed resolves to (null for none) and answers
    // the embed's replacement; none removes the embed.
    using AttachmentMapper = std::function<std::optional<QString>(QMAttachment* attachment)>;

    // Embeds the entry's attachments whose identifiers the body lacks, at
    // its end or start: a rich-text body as embedded content of its JSON
    // (unchanged, and logged, when the serializer fails), a markdown body as
    // embed lines separated by empty lines. Without attachments the body is
    // not read.
    static void embedAllNonEmbeddedAttachmentsInTextAtEnd(QMEntry& entry, bool atEnd);

    // `text` with each embed of `types` replaced by `mapper`'s answer for
    // the attachment it resolves to in the entry's context. A missing text
    // gives the empty string.
    static QString modifyText(
        QMEntry& entry, const std::optional<QString>& text, const QStringList& types, const AttachmentMapper& mapper);
    // The same over every moment type, over images, over audio.
    static QString modifyTextByMappingEmbeddedAttachments(
        QMEntry& entry, const std::optional<QString>& text, const AttachmentMapper& mapper);
    static QString modifyTextByMappingEmbeddedPhotos(
        QMEntry& entry, const std::optional<QString>& text, const AttachmentMapper& mapper);
    static QString modifyTextByMappingEmbeddedAudios(
        QMEntry& entry, const std::optional<QString>& text, const AttachmentMapper& mapper);
    // The entry's markdown mapped over its images, over every moment type.
    static QString entryTextByMappingEmbeddedPhotos(QMEntry& entry, const AttachmentMapper& mapper);
    static QString entryTextByMappingEmbeddedMoments(QMEntry& entry, const AttachmentMapper& mapper);

    // New identifiers for the entry's media, and the body rewritten to name
    // them: the rich-text JSON when there is one (every attachment renewed,
    // embedded or not), else the markdown (each embedded attachment once).
    static void regenerateIdentifiersForEmbeddedContent(QMEntry& entry);
    static void regenerateIdentifiersForEmbeddedContentFromRichTextJSON(QMEntry& entry);
};
