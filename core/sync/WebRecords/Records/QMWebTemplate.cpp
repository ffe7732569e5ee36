// The sealed "template" content: its kind, made from the local template and applied back.
#include "core/sync/WebRecords/Records/QMWebTemplate.h"

#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Templates/QMTemplate.h"

namespace {

// One value for the whole type: after setKind(), each later kind() call returns the new text.
QMTypeWideValue<QString>& templateKindValue()
{
    static QMTypeWideValue<QString> value(QStringLiteral("template"));
    return value;
}

// Only null means absent. An empty title is not null, so it travels as a present "".
Lenient<QString> templatePresentText(const QString& text)
{
    if (text.isNull())
        return {};
    return text;
}

const QString& templateTagsKey()
{
    static const QString key = QStringLiteral("tags");
    return key;
}

// The stored tag list; absent when the attribute is not set.
std::optional<QStringList> templateStoredTags(QMTemplate& localTemplate)
{
    // Both an invalid and a null variant count as no list, so a stored empty list stays distinct
    // from an unset one.
    const QVariant value = localTemplate.valueForKey(templateTagsKey());
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toStringList();
}

} // namespace

QString QMWebTemplate::kind()
{
    return templateKindValue().get();
}

void QMWebTemplate::setKind(const QString& kind)
{
    templateKindValue().set(kind);
}

QMWebTemplate QMWebTemplate::fromSyncable(QMTemplate& localTemplate)
{
    QMWebTemplate content;
    content.title = templatePresentText(localTemplate.title());
    content.richText = templatePresentText(localTemplate.richTextJSON());
    content.order = localTemplate.orderValue();
    content.journalSyncID = templatePresentText(localTemplate.journalSyncID());
    content.journalName = templatePresentText(localTemplate.journalName());
    content.tags = templateStoredTags(localTemplate);
    content.defaultMedia = templatePresentText(localTemplate.defaultMedia());
    return content;
}

// A record with no fields at all still has an effect: it clears the texts and the tags, keeps the
// order and ends the placeholder state.
void QMWebTemplate::update(QMTemplate& localTemplate) const
{
    using Helpers = QMManagedObjectHelpers;
    // value_or turns an absent field into a null QString, the store's form of a missing text, so
    // clearing and setting share one path.
    Helpers::updateIfNotEqual(
        localTemplate, &QMTemplate::title, &QMTemplate::setTitle, title.value.value_or(QString()));
    Helpers::updateIfNotEqual(
        localTemplate, &QMTemplate::richTextJSON, &QMTemplate::setRichTextJSON, richText.value.value_or(QString()));
    Helpers::updateIfNotEqual(localTemplate, &QMTemplate::journalSyncID, &QMTemplate::setJournalSyncID,
        journalSyncID.value.value_or(QString()));
    Helpers::updateIfNotEqual(
        localTemplate, &QMTemplate::journalName, &QMTemplate::setJournalName, journalName.value.value_or(QString()));
    // Compared as optionals: an absent list equals only an absent one, not an empty one, and the
    // order of tags counts, so a, b against b, a is written. An absent list is stored as an
    // invalid QVariant, which templateStoredTags() reads back as absent.
    if (templateStoredTags(localTemplate) != tags.value)
        localTemplate.setValueForKey(templateTagsKey(), tags.value ? QVariant(*tags.value) : QVariant());
    Helpers::updateIfNotEqual(
        localTemplate, &QMTemplate::defaultMedia, &QMTemplate::setDefaultMedia, defaultMedia.value.value_or(QString()));
    // The presence test must come first, since dereferencing an absent order is undefined.
    if (order && localTemplate.order() != order.value)
        localTemplate.setOrderValue(*order.value);
    if (localTemplate.isPlaceholderValue())
        localTemplate.setIsPlaceholderValue(false);
}
