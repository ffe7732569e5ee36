#pragma once
// Response filters: each takes the value produced so far (the raw body bytes
// for the first of a chain) and the HTTP reply, and gives the value for the
// next filter, or nothing and an error. A chain stops at the first nothing.
// Filters keep no mutable state and may run on any thread.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QMap>

#include <any>
#include <memory>

class QMCORESYNC_EXPORT QMHTTPResponseFilter {
public:
    virtual ~QMHTTPResponseFilter() = default;
    virtual std::optional<std::any> filterObject(
        const std::any& object, const QMURLResponse& response, QMError* error) const = 0;
};

// Passes the object when the status is one of the success codes; otherwise
// the HTTP error.
class QMCORESYNC_EXPORT QMHTTPErrorFilter : public QMHTTPResponseFilter {
public:
    QMHTTPErrorFilter(); // 200...299
    explicit QMHTTPErrorFilter(QSet<int> successCodes);
    static std::shared_ptr<const QMHTTPErrorFilter> defaultFilter();

    const QSet<int>& successCodes() const { return m_successCodes; }
    std::optional<std::any> filterObject(
        const std::any& object, const QMURLResponse& response, QMError* error) const override;

private:
    QSet<int> m_successCodes;
};

// The server error document of an unsuccessful reply.
struct QMWebErrorDocument {
    int code = 0;
    QString error;
    std::optional<QVariant> key;
    std::optional<QVariantMap> fields;
};

// Turns an unsuccessful reply into a web error; 2xx passes unchanged.
class QMCORESYNC_EXPORT QMWebErrorFilter : public QMHTTPResponseFilter {
public:
    QMWebErrorFilter() = default;
    // Server field name → client field name, for the document's "fields".
    explicit QMWebErrorFilter(QVariantMap fieldMap)
        : m_fieldMap(std::move(fieldMap))
    {
    }
    static std::shared_ptr<const QMWebErrorFilter> defaultFilter();

    static bool responseHasDeletedUserHeader(const QMURLResponse& response);
    static std::optional<QMWebErrorDocument> parseErrorObjectFromData(const QByteArray& data);
    QVariantMap mapFieldErrors(const QVariantMap& fields) const;

    std::optional<std::any> filterObject(
        const std::any& object, const QMURLResponse& response, QMError* error) const override;

private:
    QVariantMap m_fieldMap;
};

// Parses the body as JSON, any top-level value allowed; the result is an
// nlohmann::json.
class QMCORESYNC_EXPORT QMHTTPJSONFilter : public QMHTTPResponseFilter {
public:
    static std::shared_ptr<const QMHTTPJSONFilter> defaultFilter();
    std::optional<std::any> filterObject(
        const std::any& object, const QMURLResponse& response, QMError* error) const override;
};

// The JSON parser's failure as an error value.
QMCORESYNC_EXPORT QMError QMJSONParseError(const QString& message);

// -100 for a filter that expects body bytes but was handed `object`.
QMCORESYNC_EXPORT QMError QMNotBytesError(const std::any& object, const QMURLResponse& response);
