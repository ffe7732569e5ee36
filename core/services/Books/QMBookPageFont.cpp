// The book page fonts by face name, adding the packaged Lato files once when the font database
// lacks them.
#include "core/services/Books/QMBookPageFont.h"

#include "core/foundation/Appearance/QMFont.h"

#include <QFile>
#include <QFontDatabase>

#include <mutex>

namespace {

// Adds the packaged Lato faces the pages use, once per process, when the
// font database does not know the family (a font configuration that does
// not scan the package's folder). Needs the font system.
void addPackagedLato()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Lato")))
            return;
        for (const char* file : { "Lato-Regular.ttf", "Lato-Bold.ttf", "Lato-Medium.ttf" }) {
            const QString path = QMPackagedLatoFolder + QLatin1Char('/') + QLatin1String(file);
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
    });
}

} // namespace

QFont bookPageFont(const QString& faceName, double size)
{
    if (std::optional<QFont> installed = installedBookPageFont(faceName, size))
        return *installed;
    return systemFontOfSize(size);
}

std::optional<QFont> installedBookPageFont(const QString& faceName, double size)
{
    if (!haveFontSystem())
        return std::nullopt;
    if (faceName.startsWith(QLatin1String("Lato")))
        addPackagedLato();
    if (std::optional<QFont> exact = font(faceName, size))
        return *exact;
    // Installed families are named without the face: "Lato" with its Bold.
    const qsizetype dash = faceName.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        if (std::optional<QFont> family = font(faceName.left(dash), size)) {
            const QString face = faceName.mid(dash + 1);
            if (face == QLatin1String("Bold"))
                family->setWeight(QFont::Bold);
            else if (face == QLatin1String("Medium"))
                family->setWeight(QFont::Medium);
            else if (face == QLatin1String("Black"))
                family->setWeight(QFont::Black);
            return family;
        }
    }
    return std::nullopt;
}
