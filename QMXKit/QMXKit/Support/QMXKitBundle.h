#pragma once
// The kit's own bundle (identifier "com.fernwright.QMXKit", its resources
// in share/quillmark/QMXKit beside the library) and the kit's texts.

#include "platform/foundation/Bundle.h"

#include <QString>

class QMXKitBundle {
public:
    // Looked up once; should the installation lack the directory, the main
    // bundle stands in (with a warning).
    static platform::Bundle& bundle();
};

// The translation of `key` (the English text) in the kit's string table; the
// key itself when there is none. `comment` is for translators only.
QString QMXKitLocalizedString(const QString& key, const QString& comment = {});
