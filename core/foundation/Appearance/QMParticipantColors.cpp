// The shared-journal profile colours: the read-only table of "SharedJournalColor1" …
// "SharedJournalColor10", mapping names to values and back.
#include "core/foundation/Appearance/QMParticipantColors.h"

#include "core/foundation/Appearance/QMColor.h"

#include <QRandomGenerator>

#include <array>
#include <utility>

namespace {

// This name must stay equal to the name of a row in table(): the two default colour getters
// dereference their lookup result without a check, and an empty optional there is undefined
// behaviour.
const QString& defaultName()
{
    static const QString name = QStringLiteral("SharedJournalColor1");
    return name;
}

// Name to value; values are distinct. A function-local static, so the table
// is built once, thread-safely, on first use.
const std::array<std::pair<QString, QString>, 10>& table()
{
    // The row count is part of the type, here and in the return type. A new row needs both raised,
    // while a removed row without lowering them leaves an empty name and value pair at the end.
    static const std::array<std::pair<QString, QString>, 10> rows { {
        { QStringLiteral("SharedJournalColor1"), QStringLiteral("A66059") },
        { QStringLiteral("SharedJournalColor2"), QStringLiteral("A67E59") },
        { QStringLiteral("SharedJournalColor3"), QStringLiteral("A69359") },
        { QStringLiteral("SharedJournalColor4"), QStringLiteral("5AA57A") },
        { QStringLiteral("SharedJournalColor5"), QStringLiteral("598CA6") },
        { QStringLiteral("SharedJournalColor6"), QStringLiteral("595CA6") },
        { QStringLiteral("SharedJournalColor7"), QStringLiteral("9859A6") },
        { QStringLiteral("SharedJournalColor8"), QStringLiteral("A65977") },
        { QStringLiteral("SharedJournalColor9"), QStringLiteral("333B40") },
        { QStringLiteral("SharedJournalColor10"), QStringLiteral("CACED0") },
    } };
    return rows;
}

} // namespace

std::optional<QString> participantHexColor(const QString& name)
{
    for (const auto& [rowName, value] : table()) {
        if (rowName == name)
            return value;
    }
    return std::nullopt;
}

std::optional<QColor> participantColor(const QString& name)
{
    const std::optional<QString> hex = participantHexColor(name);
    if (!hex)
        return std::nullopt;
    // The optional is known to be filled here, so an unknown name never reaches the hex
    // conversion.
    return colorWithHexColor(*hex);
}

QColor defaultParticipantColor()
{
    // The default row is part of the table, so both lookups succeed.
    return *participantColor(defaultName());
}

QString defaultParticipantHexColor()
{
    return *participantHexColor(defaultName());
}

std::optional<QString> participantColorName(const QString& hexColor)
{
    // Walks the same rows in the opposite direction. Because the values are distinct, the first
    // match is the sole one: "5AA57A" gives "SharedJournalColor4", while "5aa57a" matches no row.
    for (const auto& [name, value] : table()) {
        if (value == hexColor)
            return name;
    }
    return std::nullopt;
}

QStringList participantHexColors()
{
    QStringList values;
    values.reserve(qsizetype(table().size()));
    for (const auto& row : table())
        values.append(row.second);
    return values;
}

QString defaultParticipantColorName()
{
    return defaultName();
}

QString randomParticipantColorName()
{
    // bounded() excludes its upper limit, so with ten rows the index runs from 0 to 9 and stays
    // inside the array.
    const auto index = QRandomGenerator::system()->bounded(quint32(table().size()));
    return table()[index].first;
}
