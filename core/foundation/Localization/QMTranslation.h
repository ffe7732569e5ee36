#pragma once
// The one road of every user text: Qt's translators first (the program's
// "quillmark_<language>.qm" files, which Qt Linguist makes from
// translations/quillmark.ts), then a bundle's string table, then the English
// text itself, which is the source and the key.
//
// Each module wraps its texts in a function of its own (QMMainLocalizedString,
// QMCoreLocalizedString, QMXKitLocalizedString, QMWidgetsLocalizedString)
// that calls QMTranslate with the module's fixed context; the "lupdate" build
// target reads those calls (scripts/extract-texts.py) with the comment as the
// text's disambiguation, exactly as QMTranslate looks it up.

#include "qmcorefoundation_export.h"
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace platform {
class Bundle;
}

inline constexpr const char* QMMainTranslationContext = "Quillmark";
inline constexpr const char* QMCoreTranslationContext = "QMCore";
inline constexpr const char* QMXKitTranslationContext = "QMXKit";
inline constexpr const char* QMWidgetsTranslationContext = "QMWidgets";

// The translation of `key` in `context` (with `comment` as disambiguation,
// when there is one), else `tables`' entry for it, else `key`. Installs the
// program's translators first, once the application object exists.
QMCOREFOUNDATION_EXPORT QString QMTranslate(
    const char* context, const QString& key, const QString& comment, const platform::Bundle* tables);

// Installs the translators of the user's interface languages from the core
// bundle's "translations" folder, once per process; English needs none.
// Returns how many were installed.
QMCOREFOUNDATION_EXPORT int QMInstallTranslations();

// The translator of `locale`'s languages among `folder`'s
// "quillmark_<language>.qm" files; none when no file fits.
QMCOREFOUNDATION_EXPORT std::unique_ptr<QTranslator> QMLoadTranslations(const QString& folder, const QLocale& locale);
