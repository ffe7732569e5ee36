#pragma once
// Reads fields out of the body of a failed HTTP response that an error
// value carries as text under QMHTTPErrorResponseStringKey.

#include "platform/foundation/QMError.h"

#include <QVariant>

#include <optional>

// The value under `key` of the response body's JSON object. A body that is
// not JSON (a proxy's plain sentence) answers the body text itself, for any
// key. Nothing when the error carries no body text, the JSON is not an
// object, or the object lacks `key`.
std::optional<QVariant> getValueFromQMHTTPErrorResponseStringKey(const QMError& error, const QString& key);
