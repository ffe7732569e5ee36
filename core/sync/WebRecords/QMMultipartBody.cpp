// Multipart bodies: data and text segments, type texts, fresh boundaries, and adding parts.
#include "core/sync/WebRecords/QMMultipartBody.h"

#include <QRandomGenerator>

bool QMIsSafeMultipartName(const QString& text)
{
    // A part without a name must pass nullopt, since an empty string is refused.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Tests UTF-16 units, so "é" (0xe9) and both halves of a surrogate pair fail, while a
        // space (0x20) passes.
        const char16_t u = c.unicode();
        // Printable ASCII only: a control character (CR, LF) would end the
        // header line, a quote the quoted value, a backslash is an escape to
        // some readers and a slash would make a file name a path.
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\' || u == '/')
            return false;
    }
    return true;
}

MultipartSegment MultipartSegment::withData(
    const QByteArray& data, const std::optional<QString>& name, const QString& mimeType)
{
    // The one name serves as field name and file name, so bodyData writes both attributes;
    // withString leaves the file name out.
    return MultipartSegment { data, mimeType, name, name };
}

MultipartSegment MultipartSegment::withString(const QString& string, const std::optional<QString>& name)
{
    return MultipartSegment { string.toUtf8(), QStringLiteral("text/plain; charset=utf-8"), name, std::nullopt };
}

QString MultipartBody::rawValue(MultipartType type)
{
    switch (type) {
    case MultipartType::formData:
        return QStringLiteral("multipart/form-data");
    case MultipartType::generic:
        return QStringLiteral("multipart/mixed");
    case MultipartType::related:
        return QStringLiteral("multipart/related");
    }
    return {};
}

std::optional<MultipartBody::MultipartType> MultipartBody::typeFromRawValue(const QString& text)
{
    // Searches through rawValue so that both directions share one set of texts. The match is
    // exact: "Multipart/Mixed" or a value with a boundary parameter gives nullopt. A new type must
    // be added to this list too.
    for (MultipartType type : { MultipartType::formData, MultipartType::generic, MultipartType::related }) {
        if (text == rawValue(type))
            return type;
    }
    return std::nullopt;
}

QString MultipartBody::makeBoundary()
{
    QRandomGenerator* random = QRandomGenerator::system();
    QString boundary = QStringLiteral("Boundary-");
    // Four 32-bit draws in unpadded hex give 4 to 32 digits, so the boundary has 13 to 41
    // characters, within the 70 that multipart allows. Part contents are not searched for it; the
    // randomness is what makes a clash improbable.
    for (int i = 0; i < 4; ++i)
        boundary += QString::number(random->generate(), 16);
    return boundary;
}

MultipartBody::MultipartBody(MultipartType type)
    : MultipartBody(type, makeBoundary())
{
}

// The boundary is used as given, unquoted in the header, so it must need no quoting there and must
// not occur in a part's content.
MultipartBody::MultipartBody(MultipartType type, QString boundary)
    : m_type(type)
    , m_boundary(std::move(boundary))
{
}

QMStatus MultipartBody::addPart(MultipartSegment segment)
{
    // Both texts are checked before anything is stored, because bodyData puts them between quotes
    // without escaping. A refused part leaves the body unchanged.
    for (const std::optional<QString>& text : { segment.name, segment.filename }) {
        if (text && !QMIsSafeMultipartName(*text))
            return QMError::withDescription(QMMultipartErrorDomain, QMMultipartErrorInvalidPartName,
                QStringLiteral(
                    "A multipart part name may hold only printable ASCII other than quotes, backslashes and slashes."));
    }
    // The type's value ends the header line; a line break in it would add
    // headers of its own.
    if (segment.mimeType.contains(QLatin1Char('\r')) || segment.mimeType.contains(QLatin1Char('\n')))
        return QMError::withDescription(QMMultipartErrorDomain, QMMultipartErrorInvalidPartName,
            QStringLiteral("A multipart part type may not hold a line break."));
    // Form data overrides whatever disposition the segment came with; the other types keep the
    // segment's own.
    if (m_type == MultipartType::formData)
        segment.disposition = QStringLiteral("form-data");
    m_segments.append(std::move(segment));
    return {};
}

QMStatus MultipartBody::addPart(const QByteArray& data, const QString& mimeType, const std::optional<QString>& name)
{
    return addPart(MultipartSegment::withData(data, name, mimeType));
}

QMStatus MultipartBody::addPart(const QByteArray& data, const QString& name)
{
    return addPart(data, QStringLiteral("application/octet-stream"), name);
}

QMStatus MultipartBody::addPart(const QString& string, const QString& name)
{
    return addPart(MultipartSegment::withString(string, name));
}

QString MultipartBody::contentType() const
{
    // Must be sent with the bodyData of the same object, as a reader finds the parts by this
    // boundary.
    return rawValue(m_type) + QStringLiteral("; boundary=") + m_boundary;
}

QByteArray MultipartBody::bodyData() const
{
    const QByteArray boundary = m_boundary.toUtf8();
    QByteArray data;
    // Parts go out in the order they were added. With boundary B, a form-data text part "a"
    // holding "hi" becomes --B, the disposition with name="a", the content type, a blank line, hi,
    // then --B--. Without parts only --B-- remains.
    for (const MultipartSegment& segment : m_segments) {
        data += "--" + boundary + "\r\n";
        data += "Content-Disposition: " + segment.disposition.toUtf8();
        if (segment.name)
            data += "; name=\"" + segment.name->toUtf8() + "\"";
        if (segment.filename)
            data += "; filename=\"" + segment.filename->toUtf8() + "\"";
        data += "\r\n";
        data += "Content-Type: " + segment.mimeType.toUtf8() + "\r\n\r\n";
        data += segment.content;
        // This line break belongs to the next delimiter, not to the content, so content that ends
        // in a line break of its own keeps it.
        data += "\r\n";
    }
    data += "--" + boundary + "--";
    return data;
}

QMMultipartEncoder::QMMultipartEncoder()
    : m_body(MultipartBody::MultipartType::formData)
{
}

QMMultipartEncoder::QMMultipartEncoder(QString boundary)
    : m_body(MultipartBody::MultipartType::formData, std::move(boundary))
{
}

QMStatus QMMultipartEncoder::addDataPart(const QByteArray& data, const QString& name, const QString& mimeType)
{
    // The name arrives as a present optional, so an empty one is refused here rather than treated
    // as no name.
    return m_body.addPart(data, mimeType, name);
}

QMStatus QMMultipartEncoder::addStringPart(
    const QString& string, const QString& name, const std::optional<QString>& mimeType)
{
    MultipartSegment segment = MultipartSegment::withString(string, name);
    // Replaces only the declared type; the bytes stay UTF-8, so a given type should not name
    // another charset.
    if (mimeType)
        segment.mimeType = *mimeType;
    return m_body.addPart(std::move(segment));
}
