#pragma once
// The errors of the legacy journal package classes: "QMErrorDomain" with a
// formatted description.

#include "core/entities/Journals/QMErrorDomain.h"

#include "platform/foundation/QMError.h"

#include <optional>

// The codes are QMErrorDomain's QMLegacyPackage…Error.
using QMLegacyPackageErrorCode = QMErrorCode;

QMError QMLegacyPackageError(
    QMErrorCode code, const QString& description, const std::optional<QMError>& underlying = std::nullopt);
