// The URL request and reply values' header access, with case-insensitive names.
#include "core/sync/WebClient/QMURLRequest.h"

namespace {

// Scans in list order, so the first of several fields with the same name wins. A field stored with
// an empty value still gives a value, unlike an absent one.
std::optional<QByteArray> findField(const QMHTTPHeaderFields& fields, const QByteArray& name)
{
    for (const auto& [key, value] : fields) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> QMURLRequest::value(const QByteArray& name) const
{
    return findField(headerFields, name);
}

void QMURLRequest::setValue(const QByteArray& name, const std::optional<QByteArray>& value)
{
    for (qsizetype i = 0; i < headerFields.size(); ++i) {
        if (headerFields[i].first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The caller's spelling replaces the stored one: setting "content-type" over
        // "Content-Type" keeps the position but renames the field.
        if (value)
            headerFields[i] = { name, *value };
        else
            headerFields.removeAt(i);
        return;
    }
    // Reached only when no field matched, so removing an absent field changes nothing.
    if (value)
        headerFields.append({ name, *value });
}

std::optional<QByteArray> QMURLResponse::value(const QByteArray& name) const
{
    return findField(headerFields, name);
}
