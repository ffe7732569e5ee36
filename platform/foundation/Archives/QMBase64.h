#pragma once
// Standard Base64 (the "+/" alphabet, padded to a multiple of four
// characters, no line breaks): the one strict reader and the one writer of
// the byte buffers the system keeps and sends as text.
//
// The reader takes exactly what the writer writes and refuses everything
// else: a length that is not a multiple of four, any character outside the
// alphabet (spaces, line breaks, the URL-safe "-" and "_", non-ASCII), and
// "=" anywhere but as one or two final characters. The empty text is the
// empty buffer. A format that asks to be read leniently (characters
// outside the alphabet skipped) uses the lenient reader and says why.

#include "platform_foundation_export.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>

PLATFORM_FOUNDATION_EXPORT std::optional<QByteArray> QMBase64Decode(QByteArrayView text);
PLATFORM_FOUNDATION_EXPORT std::optional<QByteArray> QMBase64Decode(const QString& text);
PLATFORM_FOUNDATION_EXPORT std::optional<QByteArray> QMBase64Decode(const std::string& text);
// Absent text reads as absent.
PLATFORM_FOUNDATION_EXPORT std::optional<QByteArray> QMBase64Decode(const std::optional<QString>& text);

// Every character outside the "+/" alphabet and "=" is skipped, so any text
// gives bytes; what the writer writes reads back the same.
PLATFORM_FOUNDATION_EXPORT QByteArray QMBase64DecodeLenient(const QString& text);

PLATFORM_FOUNDATION_EXPORT QByteArray QMBase64Encode(const QByteArray& bytes);
PLATFORM_FOUNDATION_EXPORT QString QMBase64EncodeText(const QByteArray& bytes);
