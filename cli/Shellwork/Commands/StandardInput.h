#pragma once
// The `new` command's text from standard input: read to its end, as is.

#include <QString>

#include <optional>

namespace shellwork {

// Everything on standard input until end of file, decoded as UTF-8 (a
// leading byte-order mark and the final line break kept); none when the
// bytes are not UTF-8 or reading fails.
std::optional<QString> readStandardInputText();
// The same decoding of given bytes.
std::optional<QString> decodeStrictUTF8(const QByteArray& bytes);

} // namespace shellwork
