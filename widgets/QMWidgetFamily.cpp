// The widget sizes and what each measures in points.
#include "widgets/QMWidgetFamily.h"

#include <array>

namespace {

// Keeps the name and measure of each widget size in one table, which the lookups by family and by
// name both scan. Adding a size means adding its enum value, its row and the array's count
// together.
struct FamilyFacts {
    QMWidgetFamily family;
    const char* name;
    QSizeF size;
};

const std::array<FamilyFacts, 4>& families()
{
    static const std::array<FamilyFacts, 4> facts { {
        { QMWidgetFamily::systemSmall, "systemSmall", QSizeF(170, 170) },
        { QMWidgetFamily::systemMedium, "systemMedium", QSizeF(364, 170) },
        { QMWidgetFamily::systemLarge, "systemLarge", QSizeF(364, 382) },
        { QMWidgetFamily::systemExtraLarge, "systemExtraLarge", QSizeF(748, 382) },
    } };
    return facts;
}

const FamilyFacts& factsOf(QMWidgetFamily family)
{
    for (const FamilyFacts& facts : families()) {
        if (facts.family == family)
            return facts;
    }
    // A value that matches no row, such as a cast integer, is treated as systemSmall, so the
    // returned reference is valid for any argument.
    return families().front();
}

} // namespace

QString QMWidgetFamilyName(QMWidgetFamily family)
{
    return QString::fromLatin1(factsOf(family).name);
}

std::optional<QMWidgetFamily> QMWidgetFamilyFromName(const QString& name)
{
    for (const FamilyFacts& facts : families()) {
        // The match is exact, case included: "SystemSmall" gives none.
        if (name == QLatin1String(facts.name))
            return facts.family;
    }
    return std::nullopt;
}

QSizeF QMWidgetFamilyDisplaySize(QMWidgetFamily family)
{
    return factsOf(family).size;
}

const QList<QMWidgetFamily>& QMDefaultWidgetFamilies()
{
    // systemExtraLarge is not among them; a widget has to list it itself.
    static const QList<QMWidgetFamily> defaults { QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium,
        QMWidgetFamily::systemLarge };
    return defaults;
}
