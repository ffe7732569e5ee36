#pragma once
// A stored "TemplateCategory" record: a group of suggested templates in the
// template gallery, in display `order`, belonging to a content version.
// Every call runs on the queue of the context it is given; failed fetches
// answer an empty list or null without a report.

#include "qmcoreentities_export.h"
#include "_QMTemplateCategory.h"

#include <QList>
#include <QString>

#include <optional>

class QMTemplate;

class QMCOREENTITIES_EXPORT QMTemplateCategory : public _QMTemplateCategory {
public:
    // The content version a category belongs to; stored as its raw value.
    enum class Version { v1, v2 };
    // "1" / "2".
    static QString rawValue(Version version);
    // v1 for "1", v2 for "2", none for any other text.
    static std::optional<Version> versionFromRawValue(const QString& rawValue);

    // A new category in `context` whose `version` is the version's raw value;
    // the other properties keep the model's defaults.
    static QMTemplateCategory* insertWithVersion(Version version, platform::ManagedObjectContext& context);

    // The templates in their stored order.
    QList<QMTemplate*> templatesArray();

    // The categories of `version`, lowest `order` first (equal orders in no
    // particular order).
    static QList<QMTemplateCategory*> sortedCategories(Version version, platform::ManagedObjectContext& context);
    // The categories of `version` (every category without one), unsorted.
    static QList<QMTemplateCategory*> fetchCategories(
        std::optional<Version> version, platform::ManagedObjectContext& context);
    // The category with `uuid`, or null.
    static QMTemplateCategory* fetchCategory(const QString& uuid, platform::ManagedObjectContext& context);
    // The categories stored without a version.
    static QList<QMTemplateCategory*> fetchCategoriesWithoutVersion(platform::ManagedObjectContext& context);
};
