#pragma once
// What a hostile server serves to exhaust a client's memory: a gzip stream
// that inflates about a thousandfold, and an encrypted blob of it that opens
// like any other. Built without ever holding the inflated bytes.

#include <QByteArray>
#include <QString>

namespace testsupport {

// One gzip stream of `inflatedLength` zero bytes (a whole number of MiB,
// at least one): about 1 KiB of stream per MiB.
QByteArray QMFakeGzipBomb(qsizetype inflatedLength);

// A format-2 (compressed) blob of QMFakeGzipBomb(inflatedLength) under a
// fresh blob key locked to `publicKeyPEM`, unsigned as the server writes
// blobs, its digest trailer set. Empty when the key is unusable.
QByteArray QMFakeBlobBomb(const QString& publicKeyPEM, qsizetype inflatedLength);

} // namespace testsupport
