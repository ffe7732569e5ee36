// The cover faces by name: packaged Lato, and the non-free display and label faces taken from the
// PDF preferences.
#include "core/services/Books/QMPDFCoverFonts.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/services/Books/QMBookPageFont.h"
#include "core/services/PDFContext/QMPDFPrefs.h"

#include <QFile>
#include <QFontDatabase>

#include <mutex>
#include <optional>

namespace {

const QString kRobotoCondensed = QStringLiteral("Roboto Condensed");

// Adds the packaged condensed faces once per process when the font database
// does not list them (a configuration that does not scan the package).
void addPackagedRobotoCondensed()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QFontDatabase::hasFamily(kRobotoCondensed))
            return;
        for (const char* file : { "RobotoCondensed-Medium.ttf", "RobotoCondensed-Regular.ttf" }) {
            const QString path = QMPackagedRobotoCondensedFolder + QLatin1Char('/') + QLatin1String(file);
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
    });
}

// The face under the preference's family name: the family itself for the
// plain face, "<family>-<face>" for a named face.
std::optional<QFont> preferredFont(const QString& family, const QString& face, double size)
{
    if (family.trimmed().isEmpty())
        return std::nullopt;
    const QString name
        = face.isEmpty() || family.contains(QLatin1Char('-')) ? family : family + QLatin1Char('-') + face;
    return installedBookPageFont(name, size);
}

} // namespace

QFont coverFont(const QString& faceName, double size)
{
    if (!haveFontSystem())
        return systemFontOfSize(size);
    if (faceName == QMCoverDisplayFaceName) {
        if (std::optional<QFont> chosen = preferredFont(QMPDFPrefs::shared().bookCoverDisplayFontName(), {}, size))
            return *chosen;
        addPackagedRobotoCondensed();
        if (std::optional<QFont> fallback = font(kRobotoCondensed, size)) {
            fallback->setWeight(QFont::Medium);
            return *fallback;
        }
        return systemFontOfSize(size);
    }
    if (faceName == QMCoverLabelFaceName || faceName == QMCoverLabelBlackFaceName) {
        const bool black = faceName == QMCoverLabelBlackFaceName;
        const QString family = QMPDFPrefs::shared().bookCoverLabelFontName();
        if (std::optional<QFont> chosen = preferredFont(family, black ? QStringLiteral("Black") : QString(), size))
            return *chosen;
        return bookPageFont(black ? QStringLiteral("Lato-Black") : QStringLiteral("Lato"), size);
    }
    return bookPageFont(faceName, size);
}
