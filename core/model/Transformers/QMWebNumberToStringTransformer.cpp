// "QMWebNumberToString": numbers to and from POSIX text, whatever the locale.
#include "core/model/Transformers/QMWebNumberToStringTransformer.h"

#include <QLocale>

#include <cmath>

namespace {

// Converts numbers to text and back through one shared C-locale object that neither writes nor
// accepts group separators. Going forward, the variant's type picks the signed, unsigned or
// floating-point route; going back, the text itself decides between integer and double.
const QLocale& posix()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return c;
    }();
    return locale;
}

} // namespace

QVariant QMWebNumberToStringTransformer::transformedObject(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return posix().toString(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        // Unsigned types have their own route because values above 9223372036854775807 do not fit
        // a signed 64-bit integer.
        return posix().toString(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return {};
        // Writes the fewest digits that read back as the same double. A float is widened first, so
        // 0.1f gives "0.10000000149011612".
        return posix().toString(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return {};
    }
}

QVariant QMWebNumberToStringTransformer::reverseTransformedObject(const QVariant& value) const
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString().trimmed();
    bool ok = false;
    // Integers are tried first: "42" gives a 64-bit integer and "42.0" a double. An integer too
    // large for 64 signed bits falls through to the double.
    if (const qlonglong integer = posix().toLongLong(text, &ok); ok)
        return integer;
    if (const double number = posix().toDouble(text, &ok); ok && std::isfinite(number))
        return number;
    return {};
}
