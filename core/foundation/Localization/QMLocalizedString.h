#pragma once
// Localised texts of the main program and of the core framework.

#include "qmcorefoundation_export.h"
#include "platform/foundation/Process/Bundle.h"

#include <QString>

#include <optional>

// The core framework's bundle.
QMCOREFOUNDATION_EXPORT platform::Bundle& coreBundle();

// The translation of `key` through QMTranslate (QMTranslation.h): the
// program's translators in the context "Quillmark" / "QMCore", then the
// default table of the main bundle / the core bundle; the key itself when
// there is none. `comment` tells translators what the text is for and tells
// equal texts apart.
QMCOREFOUNDATION_EXPORT QString QMMainLocalizedString(const QString& key, const QString& comment = {});
QMCOREFOUNDATION_EXPORT QString QMCoreLocalizedString(const QString& key, const QString& comment = {});

// The translation of `key` in the "Localizable" table of the first of
// `bundle`'s preferred localizations that has one; nothing when none has it.
QMCOREFOUNDATION_EXPORT std::optional<QString> preferredLocalizationForKey(
    const platform::Bundle& bundle, const QString& key);

// A count with its noun: `one` ("%d entry") for exactly one, else `other`
// ("%d entries"), each looked up in the main bundle, with "%d" replaced by
// the count as the system locale writes numbers.
QMCOREFOUNDATION_EXPORT QString QMMainLocalizedCount(
    qint64 count, const QString& one, const QString& other, const QString& comment = {});
// The same with the core framework's texts.
QMCOREFOUNDATION_EXPORT QString QMCoreLocalizedCount(
    qint64 count, const QString& one, const QString& other, const QString& comment = {});
