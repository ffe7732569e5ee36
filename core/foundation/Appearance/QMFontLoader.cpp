// Registering bundled font files once per folder, .ttf before .otf, and remembering which files
// were registered.
#include "core/foundation/Appearance/QMFontLoader.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMForceNSLog.h"

#include "platform/foundation/Process/Bundle.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

#include <mutex>

namespace {

struct FontLoaderState {
    std::mutex lock;
    QSet<QString> folders;
    QStringList files;
};

FontLoaderState& fontLoaderState()
{
    // Built on first use, and C++ makes that initialisation thread-safe.
    static FontLoaderState state;
    return state;
}

} // namespace

void QMFontLoader::registerCoreFonts()
{
    registerFontsFromBundle(coreBundle());
}

int QMFontLoader::registerFontsFromBundle(const platform::Bundle& bundle)
{
    return registerFontsInFolder(bundle.path());
}

int QMFontLoader::registerFontsInFolder(const QString& folder)
{
    // Returns before the folder is recorded, so a call made too early can be repeated once the
    // application exists.
    if (!haveFontSystem())
        return 0;
    // Different spellings of one path, such as "fonts" and "fonts/../fonts", share a key; symbolic
    // links are not resolved.
    const QString key = QDir::cleanPath(QDir(folder).absolutePath());
    FontLoaderState& state = fontLoaderState();
    // Held until the return, so a second thread asking for the same folder waits and then gets 0.
    // The mutex is not recursive: nothing called below may come back into this class.
    std::lock_guard lock(state.lock);
    if (state.folders.contains(key))
        return 0;
    // Recorded before loading, so a folder with no fonts or with refused files is not tried again.
    state.folders.insert(key);
    const QDir dir(key);
    QStringList candidates;
    for (const char* pattern : { "*.ttf", "*.otf" })
        candidates += dir.entryList({ QString::fromLatin1(pattern) }, QDir::Files, QDir::Name);
    int added = 0;
    QStringList refused;
    for (const QString& file : candidates) {
        const QString path = dir.filePath(file);
        // Qt answers -1 for a file it cannot load.
        if (QFontDatabase::addApplicationFont(path) >= 0) {
            state.files.append(path);
            ++added;
        } else {
            refused.append(path + QStringLiteral(": not a usable font file"));
        }
    }
    if (!refused.isEmpty())
        QMForceNSLog(refused.join(QStringLiteral(", ")));
    return added;
}

QStringList QMFontLoader::registeredFontFiles()
{
    FontLoaderState& state = fontLoaderState();
    std::lock_guard lock(state.lock);
    return state.files;
}
