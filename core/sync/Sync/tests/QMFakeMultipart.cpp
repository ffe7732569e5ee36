// A server-side reader of multipart/form-data bodies for tests: the boundary, and each part's name,
// type and bytes.
#include "core/sync/Sync/tests/QMFakeMultipart.h"

namespace testsupport {

namespace {

// The value of `parameter="..."` (or unquoted up to ';') in a header line.
QByteArray headerParameter(const QByteArray& line, const QByteArray& parameter)
{
    // The search runs on a lower-case copy, so `parameter` must be passed in lower case. The value
    // is cut from `line` and keeps its case; positions agree because lowering works byte for byte.
    const QByteArray lower = line.toLower();
    qsizetype at = 0;
    while ((at = lower.indexOf(parameter + '=', at)) >= 0) {
        // Only a whole parameter name: "filename=" is not "name=".
        if (at == 0 || lower[at - 1] == ' ' || lower[at - 1] == ';')
            break;
        // In `filename="a"; name="b"` a search for "name" first hits inside "filename", steps past
        // it here and finds the whole name next.
        at += parameter.size();
    }
    if (at < 0)
        return {};
    qsizetype start = at + parameter.size() + 1;
    if (start < line.size() && line[start] == '"') {
        const qsizetype end = line.indexOf('"', start + 1);
        // A quoted value without its closing quote counts as empty.
        return end < 0 ? QByteArray() : line.mid(start + 1, end - start - 1);
    }
    qsizetype end = line.indexOf(';', start);
    if (end < 0)
        end = line.size();
    return line.mid(start, end - start).trimmed();
}

} // namespace

std::optional<QByteArray> QMFakeMultipartBoundary(const QByteArray& contentType)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return std::nullopt;
    return boundary;
}

std::optional<QList<QMFakeMultipartPart>> QMFakeMultipartParts(const QByteArray& body, const QByteArray& boundary)
{
    const QByteArray opening = "--" + boundary;
    const QByteArray delimiter = "\r\n--" + boundary;
    if (!body.startsWith(opening))
        return std::nullopt;
    QList<QMFakeMultipartPart> parts;
    qsizetype at = opening.size();
    while (true) {
        // `at` stands just behind a boundary here: "--" ends the body, CRLF starts another part,
        // and anything else is malformed.
        if (body.mid(at, 2) == "--")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", at);
        if (headerEnd < 0)
            return std::nullopt;
        QMFakeMultipartPart part;
        for (const QByteArray& line : body.mid(at, headerEnd - at).split('\n')) {
            // Splitting at line feeds leaves a carriage return on the lines, which trimmed() takes
            // off.
            const QByteArray trimmed = line.trimmed();
            const QByteArray lower = trimmed.toLower();
            if (lower.startsWith("content-disposition:"))
                part.name = headerParameter(trimmed, "name");
            else if (lower.startsWith("content-type:"))
                part.contentType = trimmed.mid(13).trimmed();
        }
        const qsizetype bytesStart = headerEnd + 4;
        // The delimiter begins with CRLF, so that line break is not counted as part of the bytes.
        // When it follows the headers directly, bytesEnd equals bytesStart and the part is empty.
        const qsizetype bytesEnd = body.indexOf(delimiter, bytesStart);
        if (bytesEnd < 0)
            return std::nullopt;
        part.bytes = body.mid(bytesStart, bytesEnd - bytesStart);
        parts.append(std::move(part));
        at = bytesEnd + delimiter.size();
    }
}

} // namespace testsupport
