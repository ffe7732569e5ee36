// The JSON form of a template, as entry export and import carry it.

#include "core/entities/Templates/QMTemplate.h"

#include "core/model/ManagedObjects/QMJSONProp.h"

namespace {

std::shared_ptr<QMJSONPropBlock> templateTagsDescriptor()
{
    auto prop = QMJSONPropBlock::propWithKeyPath(QMTemplateAttributes::tags());
    prop->exportBlock = [](platform::ManagedObject* object) -> std::optional<QVariant> {
        auto* templ = dynamic_cast<QMTemplate*>(object);
        if (!templ || templ->tags().isEmpty())
            return std::nullopt;
        return QVariant(templ->tags());
    };
    // Only the string elements of an array are tag names.
    prop->importBlock = [](platform::ManagedObject* object, const QVariant& value) {
        auto* templ = dynamic_cast<QMTemplate*>(object);
        if (!templ || value.typeId() != QMetaType::QVariantList)
            return;
        QStringList tags;
        for (const QVariant& element : value.toList()) {
            if (element.typeId() == QMetaType::QString && !element.toString().isEmpty())
                tags.append(element.toString());
        }
        templ->setTags(tags);
    };
    return prop;
}

// A template names its journal by name and sync identifier only, so this key
// has nothing to carry in either direction.
std::shared_ptr<QMJSONPropBlock> journalDescriptor()
{
    return QMJSONPropBlock::propWithReadOnlyKeyPath(QStringLiteral("journal"));
}

} // namespace

QMJSONProps QMTemplate::jsonProps() const
{
    return {
        { QStringLiteral("journal"), journalDescriptor() },
        { QStringLiteral("richTextJSON"), QMJSONPropClass<QMJSONPropStr>() },
        { QStringLiteral("uuid"), QMJSONPropClass<QMJSONPropStr>() },
        { QStringLiteral("title"), QMJSONPropClass<QMJSONPropStr>() },
        { QStringLiteral("defaultMedia"), QMJSONPropClass<QMJSONPropStr>() },
        { QStringLiteral("tags"), templateTagsDescriptor() },
        { QStringLiteral("userModifiedDate"), QMJSONPropClass<QMJSONPropDate>() },
    };
}
