#pragma once
// The kit's texts: the English text is the key, looked up through
// QMTranslate (QMTranslation.h) in the context "QMXKit", then in the kit
// bundle's string table, and is its own fallback. The comment tells
// translators what the text is for and tells equal texts apart.

#include "qmxkit_export.h"
#include <QString>

QMXKIT_EXPORT QString QMXKitLocalizedString(const QString& key, const QString& comment = {});
