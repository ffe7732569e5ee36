// The stored "TemplateCategory": versions, insertion, its templates, and sorted and single category
// fetches.
#include "core/entities/Templates/QMTemplateCategory.h"

#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

using platform::Expression;

namespace {

// The one place where this file's fetches run. Without a predicate it matches every category. A
// failed fetch and a fetch without matches look the same to the caller: an empty list.
QList<QMTemplateCategory*> fetchWith(
    const std::optional<platform::Predicate>& predicate, platform::ManagedObjectContext& context, int fetchLimit = 0)
{
    platform::FetchRequest request = QMTemplateCategory::fetchRequest();
    request.predicate = predicate;
    request.fetchLimit = fetchLimit;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return {};
    return objectsAs<QMTemplateCategory>(result->objects);
}

} // namespace

// These texts are what the store holds, so changing one would cut existing records off from their
// version. Everything but v1 maps to "2", so a further version needs its own case here and in
// versionFromRawValue.
QString QMTemplateCategory::rawValue(Version version)
{
    return version == Version::v1 ? QStringLiteral("1") : QStringLiteral("2");
}

// Only the exact texts match; "01" or an unset version gives none.
std::optional<QMTemplateCategory::Version> QMTemplateCategory::versionFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("1"))
        return Version::v1;
    if (rawValue == QLatin1String("2"))
        return Version::v2;
    return std::nullopt;
}

QMTemplateCategory* QMTemplateCategory::insertWithVersion(Version version, platform::ManagedObjectContext& context)
{
    QMTemplateCategory* category = insertInManagedObjectContext(&context);
    // The version is set straight away because fetchCategories filters on it: without one, the
    // category would be missing from both the v1 and the v2 list.
    if (category)
        category->setVersion(rawValue(version));
    return category;
}

QList<QMTemplate*> QMTemplateCategory::templatesArray()
{
    return templates();
}

// Sorts in memory after the fetch, so orders 2, 0, 1 come back as 0, 1, 2. The stable sort leaves
// equal orders as the fetch delivered them, and that fetch asks for no order.
QList<QMTemplateCategory*> QMTemplateCategory::sortedCategories(
    Version version, platform::ManagedObjectContext& context)
{
    QList<QMTemplateCategory*> categories = fetchCategories(version, context);
    std::stable_sort(categories.begin(), categories.end(),
        [](QMTemplateCategory* a, QMTemplateCategory* b) { return a->orderValue() < b->orderValue(); });
    return categories;
}

QList<QMTemplateCategory*> QMTemplateCategory::fetchCategories(
    std::optional<Version> version, platform::ManagedObjectContext& context)
{
    // No filter at all, so categories stored without a version are included too.
    if (!version)
        return fetchWith(std::nullopt, context);
    return fetchWith(Expression::keyPath(QMTemplateCategoryAttributes::version()).equalTo(rawValue(*version)), context);
}

// Null means either no match or a failed fetch. The version is not checked, and if several
// categories shared a uuid, which one comes back would not be fixed.
QMTemplateCategory* QMTemplateCategory::fetchCategory(const QString& uuid, platform::ManagedObjectContext& context)
{
    const QList<QMTemplateCategory*> categories
        = fetchWith(Expression::keyPath(QMTemplateCategoryAttributes::uuid()).equalTo(uuid), context, 1);
    return categories.isEmpty() ? nullptr : categories.first();
}

QList<QMTemplateCategory*> QMTemplateCategory::fetchCategoriesWithoutVersion(platform::ManagedObjectContext& context)
{
    // An empty QVariant stands for null here, so this matches records whose version was never set.
    return fetchWith(Expression::keyPath(QMTemplateCategoryAttributes::version()).equalTo(QVariant()), context);
}
