#pragma once
// MIME multipart bodies: the form-data body of an entry upload and the
// related body of a cloud-drive upload. Only bytes are made here; sending
// them is the caller's job.
//
// Each part: "--" boundary CRLF, "Content-Disposition: <disposition>
// [; name=\"N\"][; filename=\"F\"]" CRLF, "Content-Type: T" CRLF, CRLF, the
// content, CRLF. After the last part "--" boundary "--", with no CRLF.
//
// Names and file names go into the header quoted but unescaped, so a part
// whose name or file name is empty or holds anything but printable ASCII
// (spaces included) other than '"', '\\' and '/' is refused (nothing is
// appended): no outside text can end the value or the header, add a header,
// or turn a file name into a path.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

enum QMMultipartErrorCode : int;
inline const QMErrorDomainOf<QMMultipartErrorCode> QMMultipartErrorDomain = QStringLiteral("QMMultipartErrorDomain");
enum QMMultipartErrorCode : int {
    QMMultipartErrorInvalidPartName = 1,
};

// True when `text` is non-empty printable ASCII without '"', '\\' or '/'.
QMCORESYNC_EXPORT bool QMIsSafeMultipartName(const QString& text);

struct QMCORESYNC_EXPORT MultipartSegment {
    QByteArray content;
    QString mimeType;
    std::optional<QString> name;
    std::optional<QString> filename;
    QString disposition = QStringLiteral("attachment");

    // Bytes: `name` is both the name and the file name.
    static MultipartSegment withData(
        const QByteArray& data, const std::optional<QString>& name, const QString& mimeType);
    // Text as UTF-8 under "text/plain; charset=utf-8", without file name.
    static MultipartSegment withString(const QString& string, const std::optional<QString>& name);
};

class QMCORESYNC_EXPORT MultipartBody {
public:
    enum class MultipartType { formData, generic, related };
    static QString rawValue(MultipartType type);
    // Exactly "multipart/form-data", "multipart/mixed" or "multipart/related".
    static std::optional<MultipartType> typeFromRawValue(const QString& text);
    // "Boundary-" and four random 32-bit numbers in lower-case hex.
    static QString makeBoundary();

    explicit MultipartBody(MultipartType type);
    MultipartBody(MultipartType type, QString boundary);

    MultipartType multipartType() const { return m_type; }
    const QString& boundaryIdentifier() const { return m_boundary; }
    const QList<MultipartSegment>& segments() const { return m_segments; }

    // Appends the segment; a form-data body gives it the disposition
    // "form-data". Refused when a name or file name is not safe.
    [[nodiscard]] QMStatus addPart(MultipartSegment segment);
    [[nodiscard]] QMStatus addPart(const QByteArray& data, const QString& mimeType, const std::optional<QString>& name);
    // Bytes under "application/octet-stream".
    [[nodiscard]] QMStatus addPart(const QByteArray& data, const QString& name);
    [[nodiscard]] QMStatus addPart(const QString& string, const QString& name);

    // The type's raw value, "; boundary=" and the boundary.
    QString contentType() const;
    QByteArray bodyData() const;

private:
    MultipartType m_type;
    QString m_boundary;
    QList<MultipartSegment> m_segments;
};

// The form-data body of an entry upload.
class QMCORESYNC_EXPORT QMMultipartEncoder {
public:
    QMMultipartEncoder();
    // A fixed boundary (tests, repeatable uploads).
    explicit QMMultipartEncoder(QString boundary);

    [[nodiscard]] QMStatus addDataPart(const QByteArray& data, const QString& name, const QString& mimeType);
    // The part's type is `mimeType` when one is given, else
    // "text/plain; charset=utf-8"; no file name.
    [[nodiscard]] QMStatus addStringPart(
        const QString& string, const QString& name, const std::optional<QString>& mimeType = std::nullopt);

    QByteArray bodyData() const { return m_body.bodyData(); }
    const QString& boundaryIdentifier() const { return m_body.boundaryIdentifier(); }
    const MultipartBody& body() const { return m_body; }

private:
    MultipartBody m_body;
};
