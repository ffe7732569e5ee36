#pragma once
// Filling the printf-style formats of localised texts ("%ld steps",
// "%@ + %d others") with values already written as text.

#include "qmcoreentities_export.h"
#include <QString>
#include <QStringList>

// `format` with its conversions ("%@", "%d", "%ld", "%i", "%g", "%0.2f", …)
// replaced in order by `values`; "%%" gives "%". A conversion without a
// value left is removed; values beyond the conversions are ignored.
QMCOREENTITIES_EXPORT QString fillingFormat(const QString& format, const QStringList& values);
