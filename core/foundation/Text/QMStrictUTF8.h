#pragma once
// Bytes read as UTF-8 text, refusing malformed input instead of replacing
// it, so decrypted or stored text is never silently altered.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

inline std::optional<QString> QMStrictUTF8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
