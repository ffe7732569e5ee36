#pragma once
// Reads a multipart/form-data body (RFC 7578) the way a server does: the
// boundary from the request's Content-Type, then every part with its name,
// media type and bytes. Part bytes are taken as they are (binary safe); a
// part ends only at CRLF "--" boundary.

#include <QByteArray>
#include <QList>

#include <optional>

namespace testsupport {

struct QMFakeMultipartPart {
    QByteArray name; // from Content-Disposition's name="..."
    QByteArray contentType;
    QByteArray bytes;
};

// The boundary parameter of a "multipart/form-data; boundary=..." header,
// quotes removed; none for another media type or without a boundary.
std::optional<QByteArray> QMFakeMultipartBoundary(const QByteArray& contentType);

// The parts of `body` in order; none when the body does not open with the
// boundary, a part has no header end, or the closing delimiter is missing.
std::optional<QList<QMFakeMultipartPart>> QMFakeMultipartParts(const QByteArray& body, const QByteArray& boundary);

} // namespace testsupport
