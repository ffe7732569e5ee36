#pragma once
// Font files that ship inside bundles, registered with the font system
// once per bundle: every .ttf, .otf and .ttc file of the bundle's "Fonts"
// folder (none there: nothing registered). Registering needs the font
// system of a GUI application; without one nothing happens and the bundle
// counts as not yet registered.
//
// Thread: any; registration is serialised.

#include <QString>

namespace platform {
class Bundle;
}

class QMFontLoader {
public:
    QMFontLoader() = delete;

    // The core framework's own fonts.
    static void registerCoreFonts();
    // The fonts of `bundle`; answers how many files were added this time.
    static int registerFontsFromBundle(const platform::Bundle& bundle);
    // The fonts in `folder`; answers how many files were added this time
    // (0 when the folder was registered before).
    static int registerFontsInFolder(const QString& folder);
};
