// Multi-line property descriptions: the declared property names, the ignore list, reference
// descriptions and indented value lines.
#include "core/foundation/Appearance/QMPropertyDescription.h"

#include <QLocale>
#include <QMetaType>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString indentText(unsigned indent)
{
    return QString(int(indent) * 4, QLatin1Char(' '));
}

// Compares exact type ids. Byte arrays and strings are not collections here, so they stay on the
// property's own line.
bool isCollection(const QVariant& value)
{
    const int type = value.userType();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList || type == QMetaType::QVariantMap
        || type == QMetaType::QVariantHash;
}

// Declared ahead because describeCollection and describeValue call each other for nested values.
QString describeValue(const QVariant& value, unsigned indent);

// The collection over several lines: its brackets at `indent`, its elements
// one level deeper.
QString describeCollection(const QVariant& value, unsigned indent)
{
    const QString outer = indentText(indent);
    const QString inner = indentText(indent + 1);
    // A nested collection comes back with its opening bracket already indented. Trimming drops
    // that, so the bracket follows the key or the inner indent directly, while the lines inside
    // keep their deeper indentation.
    const auto element = [indent](const QVariant& item) {
        return isCollection(item) ? describeValue(item, indent + 1).trimmed() : describeValue(item, indent + 1);
    };
    QStringList lines;
    if (value.userType() == QMetaType::QVariantMap || value.userType() == QMetaType::QVariantHash) {
        // A hash becomes a map here, which sorts its entries by key, so the text does not depend
        // on hash order.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            lines.append(inner + it.key() + QStringLiteral(" = ") + element(it.value()) + QLatin1Char(';'));
        return outer + QStringLiteral("{\n") + lines.join(QLatin1Char('\n'))
            + (lines.isEmpty() ? QString() : QStringLiteral("\n")) + outer + QLatin1Char('}');
    }
    // toList() also turns a string list into variants, so both list types share this path. An
    // empty list gives its two brackets on separate lines with nothing between them.
    const QVariantList list = value.toList();
    for (const QVariant& item : list)
        lines.append(inner + element(item));
    return outer + QStringLiteral("(\n") + lines.join(QStringLiteral(",\n"))
        + (lines.isEmpty() ? QString() : QStringLiteral("\n")) + outer + QLatin1Char(')');
}

QString describeBytes(const QByteArray& bytes)
{
    QString text = QStringLiteral("<");
    const QByteArray hex = bytes.toHex();
    // Eight hex digits are four bytes, and mid() stops at the end of the text, so the last group
    // may be shorter: the bytes 01 02 03 04 05 give "<01020304 05>", and an empty array gives
    // "<>".
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(hex.mid(i, 8));
    }
    return text + QLatin1Char('>');
}

QString describeValue(const QVariant& value, unsigned indent)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    if (isCollection(value))
        return describeCollection(value, indent);
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // Writes the fewest digits that still read back as the same double.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return describeBytes(value.toByteArray());
    default:
        break;
    }
    // An object is shown by its reference and not expanded, so objects that point at each other
    // cannot cause endless recursion.
    if (value.userType() == qMetaTypeId<const QMPropertyDescribing*>()) {
        const auto* object = value.value<const QMPropertyDescribing*>();
        return object ? object->qm_referenceDescription() : QStringLiteral("(null)");
    }
    return value.toString();
}

} // namespace

const QSet<QString>& QMNSObjectForPropertyIgnoreList::propertyNames()
{
    static const QSet<QString> names { QStringLiteral("hash"), QStringLiteral("superclass"),
        QStringLiteral("description"), QStringLiteral("debugDescription") };
    return names;
}

const QSet<QString>& QMPropertyDescribing::qm_nsObjectPropertyNames()
{
    return QMNSObjectForPropertyIgnoreList::propertyNames();
}

QStringList QMPropertyDescribing::qm_propertyNames() const
{
    QStringList names;
    for (const QMDescribedProperty& property : qm_declaredProperties()) {
        if (!qm_nsObjectPropertyNames().contains(property.name))
            names.append(property.name);
    }
    return names;
}

QString QMPropertyDescribing::qm_referenceDescription() const
{
    return QStringLiteral("<%1: %2>").arg(qm_className(), QString::asprintf("%p", static_cast<const void*>(this)));
}

QString QMPropertyDescribing::qm_propertyDescriptionWithIndent(unsigned indent) const
{
    QList<QMDescribedProperty> properties = qm_declaredProperties();
    properties.removeIf([](const QMDescribedProperty& p) { return qm_nsObjectPropertyNames().contains(p.name); });

    // Measured after the ignored names are removed, so they do not widen the name column. With
    // "id" and "title" the width is 5, and "id" gets three trailing spaces.
    qsizetype longest = 0;
    for (const QMDescribedProperty& property : std::as_const(properties))
        longest = std::max(longest, property.name.size());

    const QString indentString = indentText(indent);
    QString text = indentString + QStringLiteral("{\n");
    for (const QMDescribedProperty& property : std::as_const(properties)) {
        QString valueText;
        const QVariant& value = property.value;
        if (value.userType() == qMetaTypeId<const QMPropertyDescribing*>()
            && value.value<const QMPropertyDescribing*>() == this) {
            valueText = qm_referenceDescription();
        } else if (isCollection(value)) {
            // The line break puts the opening bracket on a line of its own, one level deeper than
            // the property list.
            valueText = QStringLiteral("\n") + describeCollection(value, indent + 1);
        } else {
            valueText = describeValue(value, indent);
            // The limit counts characters of the text, not bytes. 44 bytes give 88 digits, 10
            // spaces and 2 brackets, exactly 100, and stay whole; 45 bytes give 103 and are cut to
            // 99 characters followed by "... (45 bytes)".
            if (value.userType() == QMetaType::QByteArray && valueText.size() > 100) {
                valueText = QStringLiteral("%1... (%2)")
                                .arg(valueText.left(99), QMByteCountDescription(value.toByteArray().size()));
            }
        }
        // All three markers are filled in one arg() call, so a "%1" or "%2" inside a value is left
        // as it is.
        text += QStringLiteral("%1\t%2 : %3\n").arg(indentString, property.name.leftJustified(longest), valueText);
    }
    return text + indentString + QLatin1Char('}');
}

QString QMByteCountDescription(qint64 byteCount)
{
    // Counts that pass this test have a magnitude of at least 1024, so the loop below runs at
    // least once and `unit` is a valid index by the time it is used.
    if (byteCount < 1024 && byteCount > -1024)
        return byteCount == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(byteCount);
    static const char* const units[] = { "KB", "MB", "GB", "TB", "PB" };
    double value = double(byteCount);
    int unit = -1;
    // Stops at index 4, "PB", so larger counts stay in that unit. 1536 is divided once and gives
    // "1.5 KB".
    while ((value >= 1024 || value <= -1024) && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // Rounding comes after the unit is chosen, so 1048575 gives "1024 KB" and not "1 MB". The
    // pattern drops a trailing ".0" alone.
    return QStringLiteral("%1 %2").arg(
        QString::number(value, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$"))), QLatin1String(units[unit]));
}
