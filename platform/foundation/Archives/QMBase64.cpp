// Standard Base64: the padded writer, the strict reader refusing anything else, and the lenient
// reader.
#include "platform/foundation/Archives/QMBase64.h"

namespace {

bool isAlphabetCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::optional<QByteArray> QMBase64Decode(QByteArrayView text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (size > 0 && text[size - 1] == '=')
        padding = text[size - 2] == '=' ? 2 : 1;
    for (qsizetype i = 0; i < size - padding; ++i) {
        if (!isAlphabetCharacter(text[i]))
            return std::nullopt;
    }
    QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

std::optional<QByteArray> QMBase64Decode(const QString& text)
{
    // Latin-1 would turn other characters into '?', which the alphabet
    // refuses anyway; checking first keeps that from being a coincidence.
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    return QMBase64Decode(QByteArrayView(text.toLatin1()));
}

std::optional<QByteArray> QMBase64Decode(const std::string& text)
{
    return QMBase64Decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::optional<QByteArray> QMBase64Decode(const std::optional<QString>& text)
{
    return text ? QMBase64Decode(*text) : std::nullopt;
}

QByteArray QMBase64DecodeLenient(const QString& text)
{
    // Qt's decoder without the abort option skips what is not base64; a
    // character beyond Latin-1 becomes '?', which it skips as well.
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64Encoding);
}

QByteArray QMBase64Encode(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

QString QMBase64EncodeText(const QByteArray& bytes)
{
    return QString::fromLatin1(QMBase64Encode(bytes));
}
