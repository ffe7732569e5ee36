// The rich-text serialization error as a QMError: its domain, with the case as the code.
#include "core/entities/Body/QMEditorRichTextSerializationError.h"

// Packs a serialization error case into a QMError as domain and code, and its counterpart below
// turns such an error back into the case.
QMError QMEditorRichTextSerializationErrorMake(QMEditorRichTextSerializationError code)
{
    return QMError(QMEditorRichTextSerializationErrorDomain, code);
}

std::optional<QMEditorRichTextSerializationError> QMEditorRichTextSerializationErrorCase(const QMError& error)
{
    // Codes mean something only within their domain: a 1 from elsewhere must not read as
    // cannotEncode.
    if (error.domain() != QMEditorRichTextSerializationErrorDomain)
        return std::nullopt;
    switch (error.code()) {
    case static_cast<int>(QMEditorRichTextSerializationError::cannotDecode):
        return QMEditorRichTextSerializationError::cannotDecode;
    case static_cast<int>(QMEditorRichTextSerializationError::cannotEncode):
        return QMEditorRichTextSerializationError::cannotEncode;
    // An unlisted code, such as 2, gives none and is never cast to a case.
    default:
        return std::nullopt;
    }
}
