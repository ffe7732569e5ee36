#pragma once
// The error of rich-text serialization. It has no message of its own; as a
// QMError it is the domain below with the case as its code.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

enum class QMEditorRichTextSerializationError : int {
    cannotDecode = 0,
    cannotEncode = 1,
};

inline const QMErrorDomainOf<QMEditorRichTextSerializationError> QMEditorRichTextSerializationErrorDomain
    = QStringLiteral("QMEditorRichTextSerializationError");

QMCOREENTITIES_EXPORT QMError QMEditorRichTextSerializationErrorMake(QMEditorRichTextSerializationError code);
// The case of an error of this domain, absent for any other error.
QMCOREENTITIES_EXPORT std::optional<QMEditorRichTextSerializationError> QMEditorRichTextSerializationErrorCase(
    const QMError& error);
