#pragma once
// Locale tests that decide which texts and consent rules apply.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QStringList>

// The 32 region codes for which data-protection consent rules apply.
QMCOREFOUNDATION_EXPORT const QStringList& QMGDPRRegionCodes();

// True when any preferred language tag contains "en" (case-sensitive).
QMCOREFOUNDATION_EXPORT bool languagesIncludeEnglish(const QStringList& preferredLanguages);
// The same over the user's preferred languages.
QMCOREFOUNDATION_EXPORT bool languagesIncludeEnglish();

// Whether the region of `localeIdentifier` ("sv_SE", "en-GB",
// "en_US@rg=sezzzz") is one of QMGDPRRegionCodes(); a region override ("rg")
// wins over the locale's region. False without a region.
QMCOREFOUNDATION_EXPORT bool isGDPRCountry(const QString& localeIdentifier);
// The same for the process's current locale (from the environment; a locale
// given without a region has none).
QMCOREFOUNDATION_EXPORT bool isGDPRCountry();
