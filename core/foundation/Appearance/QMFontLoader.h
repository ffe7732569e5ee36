#pragma once
// Font files that ship inside bundles, registered with the font system
// once per folder: the .ttf files, then the .otf files, at the top level of
// a bundle's resources (none there: nothing registered, nothing logged).
// Files the font system refuses are logged past the logging framework
// (QMForceNSLog). Registering needs the font system of a GUI application;
// without one nothing happens and the folder counts as not yet registered.
//
// Thread: any; registration and the list of registered files are guarded
// by one lock.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QStringList>

namespace platform {
class Bundle;
}

class QMCOREFOUNDATION_EXPORT QMFontLoader {
public:
    QMFontLoader() = delete;

    // The core framework's own fonts.
    static void registerCoreFonts();
    // The fonts of `bundle`; answers how many files were added this time.
    static int registerFontsFromBundle(const platform::Bundle& bundle);
    // The fonts in `folder`; answers how many files were added this time
    // (0 when the folder was registered before).
    static int registerFontsInFolder(const QString& folder);
    // The font files registered so far, in the order they were added.
    static QStringList registeredFontFiles();
};
