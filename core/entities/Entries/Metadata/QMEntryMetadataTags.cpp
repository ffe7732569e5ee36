// Entry tags and hashtags, the entry's source, deep copies and the values of
// legacy entry files.

#include "core/entities/Entries/Metadata/QMEntryTags.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/QMHashtagMatch.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Tags/QMTag.h"

#include <QCollator>

#include <algorithm>

namespace {

// Keeps an entry's tags in line with its text and builds full copies of an entry. The QMEntry
// members pass the entry to the static QMEntryTags functions, which read its tags or body and
// write tags back through its context. Hashtags flow from the body's plain text into a set, and
// from there into tag changes. A deep copy shares tags and journal with the original but gets its
// own attachments, music, location, activity and weather.
template <class T> T* attachedCopyOf(T* object)
{
    // A missing object, or a copy of another type, gives null, so the setters below simply receive
    // "none".
    return object ? dynamic_cast<T*>(attachedCopy(*object)) : nullptr;
}

} // namespace

QList<QMTag*> QMEntryTags::orderedTags(QMEntry& entry)
{
    // Use count and name are read once per tag, so the sort compares plain values instead of
    // asking the objects again.
    struct Ranked {
        QMTag* tag;
        qsizetype uses;
        QString name;
    };
    QList<Ranked> ranked;
    for (QMTag* tag : entry.tags())
        ranked.append({ tag, tag->entries().size(), tag->name() });
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.uses != b.uses)
            return a.uses > b.uses;
        // Plain QString order is case-sensitive: with equal uses, "Zoo" comes before "apple",
        // unlike in tagNames.
        return a.name < b.name;
    });
    QList<QMTag*> result;
    for (const Ranked& rank : ranked)
        result.append(rank.tag);
    return result;
}

QStringList QMEntryTags::tagNames(QMEntry& entry)
{
    QStringList names;
    for (QMTag* tag : entry.tags())
        names.append(tag->name());
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(
        names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

void QMEntryTags::addTagsWithTagNames(QMEntry& entry, const QStringList& names)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (names.isEmpty() || !context)
        return;
    // The call blocks until the block has run, which is why capturing by reference is sound here.
    context->performAndWait([&] {
        QList<QMTag*> found;
        for (const QString& name : names) {
            QMTag* tag = QMTag::tagWithName(name, *context);
            // Two names can lead to the same tag; it is added once.
            if (tag && !found.contains(tag))
                found.append(tag);
        }
        if (!found.isEmpty())
            entry.addTags(found);
    });
}

QSet<QString> QMEntryTags::hashtagsSet(QMEntry& entry)
{
    // The rich text is preferred; the markdown is read only when the JSON yields no text or an
    // empty one.
    const QString json = entry.richTextJSON();
    const std::optional<QString> content
        = QMEditorRichTextSerialization::textContentFromJsonString(json.isNull() ? std::nullopt : std::optional(json));
    return hashtags(content && !content->isEmpty() ? *content : entry.markdownText());
}

// With starting hashtags {a, b} and a text that now holds {b, c}, the tag a is removed, b is kept,
// and c is looked up or created and then added.
QSet<QString> QMEntryTags::ensureHashtagsWithStartingHashtags(QMEntry& entry, const QSet<QString>& startingHashtags)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context || entry.isDeleted())
        return {};
    const QSet<QString> current = hashtagsSet(entry);
    for (const QString& name : startingHashtags) {
        if (current.contains(name))
            continue;
        // Looks up only existing tags, so that no tag is created merely to be removed.
        if (QMTag* tag = QMTag::existingTagWithName(name, *context))
            entry.removeTagsObject(tag);
    }
    // Read after the removals, so the check below works against the tags the entry still has.
    const QList<QMTag*> owned = entry.tags();
    QList<QMTag*> added;
    for (const QString& name : current) {
        QMTag* tag = QMTag::existingTagWithName(name, *context);
        if (!tag)
            tag = QMTag::tagWithName(name, *context);
        if (tag && !owned.contains(tag) && !added.contains(tag))
            added.append(tag);
    }
    if (!added.isEmpty())
        entry.addTags(added);
    return current;
}

QList<QMTag*> QMEntry::orderedTags()
{
    return QMEntryTags::orderedTags(*this);
}

QStringList QMEntry::tagNames()
{
    return QMEntryTags::tagNames(*this);
}

void QMEntry::addTagsWithTagNames(const QStringList& names)
{
    QMEntryTags::addTagsWithTagNames(*this, names);
}

QSet<QString> QMEntry::hashtagsSet()
{
    return QMEntryTags::hashtagsSet(*this);
}

QSet<QString> QMEntry::ensureHashtagsWithStartingHashtags(const QSet<QString>& startingHashtags)
{
    return QMEntryTags::ensureHashtagsWithStartingHashtags(*this, startingHashtags);
}

std::optional<QMEntrySource> QMEntry::source()
{
    const QString string = sourceString();
    // No stored string means no source, which is also what setSource leaves behind for an empty
    // optional.
    if (string.isEmpty())
        return std::nullopt;
    return QMEntrySource::fromString(string);
}

void QMEntry::setSource(const std::optional<QMEntrySource>& source)
{
    setSourceString(source ? source->stringValue().value_or(QString()) : QString());
}

QMEntry* QMEntry::deepCopy()
{
    auto* copy = dynamic_cast<QMEntry*>(attachedCopy(*this));
    if (!copy)
        return nullptr;
    // The copy needs an identifier of its own, or two entries would share one.
    copy->setUuid(QMUUIDString());
    copy->setTags(tags());
    copy->setJournal(journal());
    QList<QMAttachment*> copiedAttachments;
    for (QMAttachment* attachment : attachments()) {
        if (QMAttachment* copied = attachment->deepCopyAttachment()) {
            // The copied text still names the original identifiers.
            copied->setIdentifier(attachment->identifier());
            copiedAttachments.append(copied);
        }
    }
    // The attachments go in before the identifiers are regenerated, while text and attachments
    // still agree on the original ones.
    copy->setAttachments(copiedAttachments);
    copy->regenerateIdentifiersForEmbeddedContent();
    copy->setMusic(attachedCopyOf(music()));
    copy->setLocation(attachedCopyOf(location()));
    copy->setUserActivity(attachedCopyOf(userActivity()));
    // Set after the location, because storing "no place" clears an entry's weather.
    copy->setWeather(attachedCopyOf(weather()));
    copy->setPublishURL(publishURL());
    return copy;
}
