#pragma once
// Build numbers as the migrations compare them: whole decimal integers.

#include "qmcoreservices_export.h"
#include <QString>

#include <optional>

// The integer of `text` when it is decimal digits with an optional sign
// and nothing else (no spaces, no dots) and fits 64 bits; else nothing.
QMCORESERVICES_TESTING_EXPORT std::optional<qint64> QMParseBuildNumber(const QString& text);
