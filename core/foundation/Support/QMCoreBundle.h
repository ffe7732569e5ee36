#pragma once
// The core framework's bundle (its resource directory, share/quillmark/QMCore
// beside the library) and the images it carries: the one place through
// which the kit, the application and the core itself reach them. Its named
// colours are read by qm_colorNamed() (Appearance/QMPaletteColors.h).

#include "qmcorefoundation_export.h"
#include <QImage>
#include <QString>

#include <memory>

namespace platform {
class Bundle;
}

class QMCOREFOUNDATION_EXPORT QMCoreBundle {
public:
    // The bundle of the library that contains this class. Should the
    // installation lack the directory, the main bundle stands in (with a
    // warning) so that callers still get a bundle, one without the core's
    // resources.
    static platform::Bundle& bundle();

    // The image resource `name` (a PNG, JPEG or SVG file of the bundle).
    // Images live in one process-wide table under "<bundle identifier>-"
    // followed by the resource name; `name` may be given in either form,
    // and both answer the same image object. The first request loads the
    // file; a name without a file answers none and registers nothing.
    static std::shared_ptr<const QImage> imageNamed(const QString& name);
};
