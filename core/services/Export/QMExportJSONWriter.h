#pragma once
// The pretty-printed JSON text of the export documents: two spaces of
// indentation per level, " : " between a key and its value, one member or
// element per line, keys in sorted order, no line feed after the last
// bracket. Empty arrays and objects are written "[]" and "{}". This is a
// writer of its own, not the compact one of QMVariantJSON.h, because other
// programs that read exported journals compare its bytes: the layout is the
// export format's.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QVariant>

// The UTF-8 text of `value` (a JSON-shaped QVariant, see QMVariantJSON.h),
// or the failure of a value JSON cannot carry: dates, byte arrays, NaN or
// infinite numbers (QMCocoaErrorDomain / QMPropertyListWriteInvalidError).
QMCORESERVICES_TESTING_EXPORT QMResult<QByteArray> QMExportPrettyJSON(const QVariant& value);
