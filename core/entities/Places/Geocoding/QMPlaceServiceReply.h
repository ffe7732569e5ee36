#pragma once
// Reading a reply of the place service (search and reverse geocoding share
// its shape: a JSON object whose "results" array holds one object a place).

#include "core/model/HTTP/QMHTTPClient.h"

#include "platform/foundation/QMError.h"

#include <nlohmann/json.hpp>

#include <QString>

struct QMPlaceServiceErrors {
    QMError status; // the service answered with an error status
    QMError malformed; // the reply is not an object with a "results" array
    QString serviceName; // as the messages name the service: "place service"
};

// The reply's "results" array, or the caller's error for a refused status or
// an unreadable reply.
QMResult<nlohmann::json> QMPlaceServiceResults(const QMHTTPResponse& response, const QMPlaceServiceErrors& errors);

// A place object's text field, empty where it is missing or not text.
QString QMPlaceServiceText(const nlohmann::json& object, const char* key);
