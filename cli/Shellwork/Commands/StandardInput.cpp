// Reading the `new` command's text from standard input to its end, as is.
#include "Shellwork/Commands/StandardInput.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cerrno>
#include <unistd.h>

namespace shellwork {

std::optional<QString> decodeStrictUTF8(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end is an error, not a wait for more.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> readStandardInputText()
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        bytes.append(buffer, count);
    }
    return decodeStrictUTF8(bytes);
}

} // namespace shellwork
