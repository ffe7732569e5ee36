// Stored preference values as sorted text for logs and the diagnostics report.
#include "core/foundation/Preferences/QMDictionaryDescription.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

// Used for the elements of containers. Strings get quotes, and everything else goes back to
// QMInterpolationText, so nested lists and dictionaries are handled by the two functions calling
// each other.
QString quotedIfString(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return QMInterpolationText(value);
}

QStringList sortedByCodePoint(QStringList keys)
{
    // QString's operator< compares UTF-16 code units, which orders surrogate
    // pairs after U+E000-U+FFFF; compare by code point instead.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        // For example, U+1F600 is stored as D83D DE00 and would sort before U+FF01 by code unit,
        // but comes after it by code point.
        const auto ua = a.toUcs4();
        const auto ub = b.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    return keys;
}

} // namespace

QString QMInterpolationText(const QVariant& value)
{
    switch (value.typeId()) {
    // This is the type of an invalid QVariant. A null QString still has the string type and gives
    // empty text, not "nil".
    case QMetaType::UnknownType:
        return QStringLiteral("nil");
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        QString text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        // A whole number such as 14 comes out as "14" and gets ".0" to show that it is a real.
        // Texts with an exponent, such as "1e+20", and inf or nan are left alone, as a suffix
        // would spoil them.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
            && !text.contains(QLatin1String("nan")))
            text += QStringLiteral(".0");
        return text;
    }
    case QMetaType::QDateTime:
        // The conversion to UTC must come first, as the offset is added as fixed text: 14:00 at
        // +02:00 becomes 12:00 +0000. Fractions of a second are dropped.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    case QMetaType::QByteArray:
        return QStringLiteral("%1 bytes").arg(value.toByteArray().size());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts.append(quotedIfString(element));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        // Without this case an empty dictionary would come out as "[]", just like an empty list.
        if (map.isEmpty())
            return QStringLiteral("[:]");
        QStringList parts;
        // The map's own order is by UTF-16 code unit, so its keys are sorted again.
        for (const QString& key : sortedByCodePoint(map.keys()))
            parts.append(QLatin1Char('"') + key + QStringLiteral("\": ") + quotedIfString(map.value(key)));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Integers end up here and come out in decimal; a type that QVariant cannot convert to a
    // string gives empty text.
    default:
        return value.toString();
    }
}

QString QMDescriptionRedactingKeys(const QVariantMap& dictionary, const QStringList& redactedKeys)
{
    QStringList lines;
    for (const QString& key : sortedByCodePoint(dictionary.keys())) {
        // A redacted key keeps its line, so a reader can see that a value is set, and the value is
        // not turned into text at all. Strings at this level stay without quotes.
        const QString text = redactedKeys.contains(key) ? QStringLiteral("(Present but redacted)")
                                                        : QMInterpolationText(dictionary.value(key));
        lines.append(key + QStringLiteral(" : ") + text);
    }
    return lines.join(QLatin1Char('\n'));
}

QString QMDescriptionRedactingKeys(const QVariant& dictionary, const QStringList& redactedKeys)
{
    const int type = dictionary.typeId();
    // The empty result is also what an empty dictionary gives, so a caller cannot tell the two
    // apart.
    if (type != QMetaType::QVariantMap && type != QMetaType::QVariantHash)
        return QString();
    return QMDescriptionRedactingKeys(dictionary.toMap(), redactedKeys);
}
