#pragma once
// Plain (non-atomic) writes of the report's files.

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QUrl>

#include <nlohmann/json.hpp>

// Replaces the file at `url` with `data`; a file-write error of the Cocoa
// domain (with the path and the system's reason) when that fails.
QMStatus QMDiagnosticWriteData(const QByteArray& data, const QUrl& url);
// `value` as indented JSON (two blanks, one member per line).
QMStatus QMDiagnosticWriteJSON(const nlohmann::json& value, const QUrl& url);
