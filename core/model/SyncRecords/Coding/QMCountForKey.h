#pragma once
// Counts read from fetched dictionaries and server payloads.

#include "qmcoremodel_export.h"
#include <QString>
#include <QVariantMap>

// The value under `key` as an integer: integers unchanged, other numbers
// converted (fractions cut off), 0 when absent or not a number.
QMCOREMODEL_EXPORT qint64 countForKey(const QVariantMap& dictionary, const QString& key);
