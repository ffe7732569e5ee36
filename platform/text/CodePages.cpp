// Reading 8-bit code page text through ICU's converters, unknown numbers as 1252.
#include "platform/text/CodePages.h"

#include <unicode/ucnv.h>

#include <memory>

namespace platform::CodePages {

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed open needs no special case.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Tries ICU names in order and returns the first that opens, or null when none does. For 1251 it
// asks for windows-1251, then cp1251, then ibm-1251; 10000 has macintosh ahead of these.
Converter openConverter(int codePage)
{
    QList<QByteArray> names;
    if (codePage == 10000)
        names.append("macintosh");
    names.append("windows-" + QByteArray::number(codePage));
    names.append("cp" + QByteArray::number(codePage));
    names.append("ibm-" + QByteArray::number(codePage));
    for (const QByteArray& name : names) {
        // Reset for each name: ICU calls return at once when handed a status that already holds a
        // failure.
        UErrorCode status = U_ZERO_ERROR;
        Converter converter(ucnv_open(name.constData(), &status));
        if (converter && U_SUCCESS(status))
            return converter;
    }
    return nullptr;
}

} // namespace

bool isKnown(int codePage)
{
    return codePage > 0 && openConverter(codePage) != nullptr;
}

QString decode(const QByteArray& bytes, int codePage)
{
    if (bytes.isEmpty())
        return QString();
    Converter converter = codePage > 0 ? openConverter(codePage) : nullptr;
    if (!converter) {
        // The number is changed too, so the repair of unassigned bytes below also runs for text
        // that fell back to 1252.
        codePage = Windows1252;
        converter = openConverter(codePage);
    }
    if (!converter)
        return QString::fromLatin1(bytes);
    // No code page gives more than two UTF-16 units a byte.
    QString text(bytes.size() * 2 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
        bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    // The length ICU returns leaves out the terminating null, for which the buffer has its extra
    // unit.
    text.truncate(length);
    if (codePage == Windows1252 && text.size() == bytes.size()) {
        // One unit a byte: an unassigned byte is put back as its control character.
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == QChar::ReplacementCharacter)
                text[i] = QChar(char16_t(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

} // namespace platform::CodePages
