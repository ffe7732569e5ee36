#pragma once
// The errors of the legacy journal package classes: "QMErrorDomain" with a
// formatted description.

#include "platform/foundation/QMError.h"

#include <optional>

enum QMLegacyPackageErrorCode {
    QMLegacyPackageUnreadableError = 2, // unreadable or malformed file
    QMLegacyPackageNotADirectoryError = 3,
    QMLegacyPackageNotFoundError = 4,
    QMLegacyPackageNotDownloadedError = 8,
};

QMError QMLegacyPackageError(
    int code, const QString& description, const std::optional<QMError>& underlying = std::nullopt);
