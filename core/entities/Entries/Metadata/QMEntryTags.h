#pragma once
// The tags of one entry and the hashtags of its body. Call on the queue of
// the entry's context. QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QMEntry;
class QMTag;

class QMCOREENTITIES_EXPORT QMEntryTags {
public:
    QMEntryTags() = delete;

    // Most used first, then by name.
    static QList<QMTag*> orderedTags(QMEntry& entry);

    // Sorted by localised case-insensitive comparison.
    static QStringList tagNames(QMEntry& entry);

    // Finds or creates a tag per name and adds them in one step.
    static void addTagsWithTagNames(QMEntry& entry, const QStringList& names);

    // The hashtags of the body's plain text.
    static QSet<QString> hashtagsSet(QMEntry& entry);

    // Tags for the body's hashtags; hashtags in `startingHashtags` that
    // left the text lose their tag on this entry (the tag itself stays).
    // Answers the current hashtags; empty without a context or when deleted.
    static QSet<QString> ensureHashtagsWithStartingHashtags(QMEntry& entry, const QSet<QString>& startingHashtags);
};
