#pragma once
// gzip streams in memory (zlib, window bits 15 + 16 for the gzip wrapper,
// memory level 8, default level and strategy): the compression of format-2
// encrypted blobs.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace QMGzip {

enum class Error : int;
inline const QMErrorDomainOf<Error> errorDomain = QStringLiteral("QMCore.Gzip");
enum class Error : int { malformed = 1, tooLarge = 2 };

// None only when zlib fails (out of memory).
QMCORESYNC_TESTING_EXPORT std::optional<QByteArray> compress(const QByteArray& data);
// The inflated bytes of one gzip stream; Error::malformed for damaged or
// truncated streams, Error::tooLarge once the output would pass `maximumLength`
// (a gzip bomb fails before it fills memory).
QMCORESYNC_TESTING_EXPORT QMResult<QByteArray> decompress(const QByteArray& gzip, qsizetype maximumLength);

} // namespace QMGzip
