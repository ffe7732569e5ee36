/*
 * Registers the font files of a folder with Qt, handling each folder at most once per process. The
 * core and bundle calls both end in registerFontsInFolder, which returns how many files Qt
 * accepted.
 */
#include "QMCore/Appearance/QMFontLoader.h"

#include "QMCore/Appearance/QMFont.h"
#include "QMCore/Localization/QMLocalizedString.h"

#include "platform/foundation/Bundle.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

#include <mutex>

namespace {

std::mutex& fontLoaderLock()
{
    static std::mutex lock;
    return lock;
}

QSet<QString>& registeredFontFolders()
{
    static QSet<QString> folders;
    return folders;
}

} // namespace

void QMFontLoader::registerCoreFonts()
{
    registerFontsFromBundle(coreBundle());
}

int QMFontLoader::registerFontsFromBundle(const platform::Bundle& bundle)
{
    return registerFontsInFolder(QDir(bundle.path()).filePath(QStringLiteral("Fonts")));
}

int QMFontLoader::registerFontsInFolder(const QString& folder)
{
    // Returns before the folder is marked, so a later call can still register it once there is a
    // font system.
    if (!haveFontSystem())
        return 0;
    // The normalised path makes "Fonts" and "Fonts/" one key.
    const QString key = QDir::cleanPath(QDir(folder).absolutePath());
    std::lock_guard lock(fontLoaderLock());
    if (registeredFontFolders().contains(key))
        return 0;
    // Marked before loading, so a folder whose fonts fail is not tried again.
    registeredFontFolders().insert(key);
    int added = 0;
    const QDir dir(key);
    const QStringList files = dir.entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc") },
        QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++added;
    }
    return added;
}
