#pragma once
// The order people expect in lists of names: case and accents ignored, and
// runs of digits compared by their value ("tag2" before "tag10"), the same
// in every locale; names equal that way fall back to their code points so
// the order is total.

#include "qmxkit_export.h"
#include <QString>

// Negative, zero or positive.
QMXKIT_TESTING_EXPORT int QMXLocalizedStandardCompare(const QString& a, const QString& b);
