#pragma once
// The checks every reply of the web client passes before its body is used:
// a transport error wins; a missing or non-HTTP reply is sync error 1; an
// unsuccessful status becomes the web error of the default web error filter;
// then the body is decoded (or handed on as bytes). Nothing is retried.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"
#include "core/sync/WebClient/QMHTTPResponseFilter.h"
#include "core/sync/WebClient/QMNetwork.h"

#include <any>
#include <concepts>

namespace QMResponseChecks {

enum class Flavor {
    Standard, // "That's weird.", sync log 101
    Passthru, // "That's unexpected.", sync log 101
    Juniper, // "That's unexpected.", sync log 102
};

// Steps shared by every check: the body bytes (empty when none came) of a
// successful HTTP reply, or the error.
QMCORESYNC_EXPORT QMResult<QByteArray> checkedBody(
    const QMURLRequest& request, const QMDataTaskResult& result, Flavor flavor);

// The pass-through parser: the body bytes.
inline QMResult<QByteArray> passthru(const QMURLRequest& request, const QMDataTaskResult& result)
{
    return checkedBody(request, result, Flavor::Passthru);
}

// The standard check and decode, with any decoder that has decode<T>(bytes).
template <typename T, typename Decoder>
QMResult<T> standard(const QMURLRequest& request, const QMDataTaskResult& result, const Decoder& decoder)
{
    QMResult<QByteArray> body = checkedBody(request, result, Flavor::Standard);
    if (!body)
        return body.error();
    return decoder.template decode<T>(*body);
}

// The route-table check: the reply through the shared route table, relative
// to `baseURL`. The value is whatever the route's chain made.
QMCORESYNC_EXPORT QMResult<std::any> routeTable(
    const QMURLRequest& request, const QMDataTaskResult& result, const QUrl& baseURL);

// The juniper-record check, decoding with `T::decoded(bytes, info)` where
// the information carries the key syncer's last key import of this process
// as "CryptoKeySyncDate" (none when keys were never imported).
template <typename T> QMResult<T> juniper(const QMURLRequest& request, const QMDataTaskResult& result)
{
    QMResult<QByteArray> body = checkedBody(request, result, Flavor::Juniper);
    if (!body)
        return body.error();
    return T::decoded(*body, QMWebRecordCodingInfo::juniperResponseDecoder());
}

// The user information's text entries as a JSON object, or nothing.
QMCORESYNC_EXPORT std::optional<QString> errorUserInfoJSONString(const QMError& error);

} // namespace QMResponseChecks

// A reply parser for QMWebClient::executeParsing: `parse` turns the
// transport's outcome into the parser's output or an error.
template <typename Parser, typename Output>
concept QMResponseParser = requires(const Parser& parser, const QMURLRequest& request, const QMDataTaskResult& result)
{
    {
        parser.parse(request, result)
        } -> std::same_as<QMResult<Output>>;
};

// The body bytes of a successful reply (empty when none came).
struct QMPassthruResponseParser {
    QMResult<QByteArray> parse(const QMURLRequest& request, const QMDataTaskResult& result) const
    {
        return QMResponseChecks::passthru(request, result);
    }
};

// A record of the record sync (or its change feed page) decoded from a
// successful reply.
template <typename T> struct QMJuniperResponseParser {
    QMResult<T> parse(const QMURLRequest& request, const QMDataTaskResult& result) const
    {
        return QMResponseChecks::juniper<T>(request, result);
    }
};
