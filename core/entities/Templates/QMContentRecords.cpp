// The content service's answer records: prompts, schedules and templates read from the accepted
// JSON.
#include "core/entities/Templates/QMContentRecords.h"

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Body/QMTemplateFormatter.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/foundation/JSON/QMJSONMember.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"

namespace {

using nlohmann::json;

// A value of another type, such as null or a number, counts as absent. An empty string is a value
// and is returned as such.
std::optional<QString> optionalText(const json& map, const QString& key)
{
    const json& value = QMJSONMember(map, key.toStdString());
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

// Returns a copy, so the nested object can be kept in a record of its own, independent of `map`.
std::optional<json> optionalObject(const json& map, const QString& key)
{
    const json& value = QMJSONMember(map, key.toStdString());
    if (!value.is_object())
        return std::nullopt;
    return value;
}

// Elements that aren't objects are skipped and the rest keep their order: an array of object,
// null, object gives two records, so positions may differ from the JSON. A value that isn't an
// array gives an empty list.
template <class Record> QList<Record> records(const json& map, const QString& key)
{
    QList<Record> result;
    const json& list = QMJSONMember(map, key.toStdString());
    if (!list.is_array())
        return result;
    for (const json& element : list) {
        if (element.is_object())
            result.append(Record { element });
    }
    return result;
}

// Nothing fails here when the text is absent: the caller receives a null QString.
QString requiredText(const json& map, const QString& key)
{
    return optionalText(map, key).value_or(QString());
}

// Template formatting works on attributed text, so it has to run after the Markdown is parsed and
// before the conversion to nodes. A null result from the builder is treated as empty text.
QString templateBody(const QString& markdown)
{
    QMEditorContentBuilder builder;
    const std::shared_ptr<platform::MutableAttributedString> text
        = builder.textStorageStringFromEntryMarkdownText(markdown);
    const platform::MutableAttributedString formatted
        = QMTemplateFormatter::textFormattedForTemplate(text ? *text : platform::MutableAttributedString());
    return QMEditorTextToNodes::document(formatted).jsonString();
}

} // namespace

QString QMContentPromptRecord::id() const
{
    return requiredText(resultMap, QStringLiteral("id"));
}
std::optional<QString> QMContentPromptRecord::content() const
{
    return optionalText(resultMap, QStringLiteral("content"));
}

QString QMContentScheduleRecord::id() const
{
    return requiredText(resultMap, QStringLiteral("id"));
}
std::optional<QString> QMContentScheduleRecord::date() const
{
    return optionalText(resultMap, QStringLiteral("date"));
}
// Nullopt means that the schedule has no prompt object; a prompt without content still gives a
// record, whose content() is then nullopt.
std::optional<QMContentPromptRecord> QMContentScheduleRecord::prompt() const
{
    const std::optional<json> map = optionalObject(resultMap, QStringLiteral("prompt"));
    if (!map)
        return std::nullopt;
    return QMContentPromptRecord { *map };
}

QString QMContentTemplateRecord::id() const
{
    return requiredText(resultMap, QStringLiteral("id"));
}
std::optional<QString> QMContentTemplateRecord::name() const
{
    return optionalText(resultMap, QStringLiteral("name"));
}
std::optional<QString> QMContentTemplateRecord::content() const
{
    return optionalText(resultMap, QStringLiteral("content"));
}
// Nullopt depends on the color object alone. When the object is there but holds no hex text, the
// result is a set optional with a null string.
std::optional<QString> QMContentTemplateRecord::colorHex() const
{
    const std::optional<json> color = optionalObject(resultMap, QStringLiteral("color"));
    if (!color)
        return std::nullopt;
    return requiredText(*color, QStringLiteral("hex"));
}
// The pair is the image's id, then its url; update() relies on this order.
std::optional<std::pair<QString, QString>> QMContentTemplateRecord::image() const
{
    const std::optional<json> image = optionalObject(resultMap, QStringLiteral("image"));
    if (!image)
        return std::nullopt;
    return std::make_pair(requiredText(*image, QStringLiteral("id")), requiredText(*image, QStringLiteral("url")));
}

// Values are compared before they are written, so equal ones don't reach the setters. The name
// fills both title and galleryTemplateName, the id both uuid and galleryTemplateID. Saving is left
// to the caller.
void QMContentTemplateRecord::update(QMTemplate& storedTemplate) const
{
    using Helpers = QMManagedObjectHelpers;
    const QString nameText = name().value_or(QString());
    Helpers::updateIfNotEqual(storedTemplate, &QMTemplate::title, &QMTemplate::setTitle, nameText);
    Helpers::updateIfNotEqual(storedTemplate, &QMTemplate::uuid, &QMTemplate::setUuid, id());
    // Whatever the template was before, it ends up marked as suggested and not as a placeholder.
    if (!storedTemplate.isSuggestedValue())
        storedTemplate.setIsSuggestedValue(true);
    if (storedTemplate.isPlaceholderValue())
        storedTemplate.setIsPlaceholderValue(false);
    Helpers::updateIfNotEqual(
        storedTemplate, &QMTemplate::galleryTemplateName, &QMTemplate::setGalleryTemplateName, nameText);
    Helpers::updateIfNotEqual(storedTemplate, &QMTemplate::galleryTemplateID, &QMTemplate::setGalleryTemplateID, id());
    // A missing color keeps the stored hexColor, and a missing image below keeps both image
    // fields. A missing name or content is different: it overwrites the stored value with that of
    // an empty text.
    if (const std::optional<QString> hex = colorHex())
        Helpers::updateIfNotEqual(storedTemplate, &QMTemplate::hexColor, &QMTemplate::setHexColor, *hex);
    if (const auto picture = image()) {
        Helpers::updateIfNotEqual(
            storedTemplate, &QMTemplate::imageIdentifier, &QMTemplate::setImageIdentifier, picture->first);
        Helpers::updateIfNotEqual(storedTemplate, &QMTemplate::imageURL, &QMTemplate::setImageURL, picture->second);
    }
    // The Markdown is converted on each update, even when the stored body turns out to be equal,
    // because the comparison needs the finished JSON.
    Helpers::updateIfNotEqual(storedTemplate, &QMTemplate::richTextJSON, &QMTemplate::setRichTextJSON,
        templateBody(content().value_or(QString())));
}

QString QMContentCategoryRecord::id() const
{
    return requiredText(resultMap, QStringLiteral("id"));
}
std::optional<QString> QMContentCategoryRecord::name() const
{
    return optionalText(resultMap, QStringLiteral("name"));
}
QList<QMContentTemplateRecord> QMContentCategoryRecord::templates() const
{
    return records<QMContentTemplateRecord>(resultMap, QStringLiteral("templates"));
}

// Only the category's own name and uuid are written; its templates must be updated separately
// through templates().
void QMContentCategoryRecord::update(QMTemplateCategory& category) const
{
    QMManagedObjectHelpers::updateIfNotEqual(
        category, &QMTemplateCategory::name, &QMTemplateCategory::setName, name().value_or(QString()));
    QMManagedObjectHelpers::updateIfNotEqual(category, &QMTemplateCategory::uuid, &QMTemplateCategory::setUuid, id());
}

// Reads the answers of both schedule queries. `data` must be the object that holds the query's
// top-level field, and an absent list can't be told from an empty one.
QList<QMContentScheduleRecord> dailyPromptSchedules(const json& data)
{
    return records<QMContentScheduleRecord>(data, QStringLiteral("dailyPromptSchedules"));
}

QList<QMContentPromptRecord> prompts(const json& data)
{
    return records<QMContentPromptRecord>(data, QStringLiteral("prompts"));
}

// Categories stay in the order received, which the query requests as sort_ASC.
QList<QMContentCategoryRecord> categories(const json& data)
{
    return records<QMContentCategoryRecord>(data, QStringLiteral("categories"));
}

// Cuts the text before its first "T": with the T at index 10, the first ten characters remain. No
// time zone conversion takes place, and a text without a T is returned whole.
QString dayStringFromServiceDate(const QString& dateText)
{
    const qsizetype t = dateText.indexOf(QLatin1Char('T'));
    return t < 0 ? dateText : dateText.left(t);
}
