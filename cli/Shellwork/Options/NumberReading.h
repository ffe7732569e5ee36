#pragma once
// The command line's number reading: an optional minus sign as the first
// character, then decimal digits and the decimal separator of the process's
// C locale. Anything else (a plus sign, an exponent, a blank) makes the word
// unreadable, so option values are never half-read.

#include "shellwork_export.h"
#include <QChar>
#include <QString>

#include <optional>

namespace shellwork {

// The decimal separator of the current C locale (LC_NUMERIC).
SHELLWORK_TESTING_EXPORT QChar currentDecimalSeparator();
SHELLWORK_TESTING_EXPORT std::optional<double> readCommandLineNumber(const QString& word, QChar decimalSeparator);

} // namespace shellwork
