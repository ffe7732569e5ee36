// The text tests' value-compared attribute object and compact description of a string's runs.
#include "TextTestSupport.h"

#include <QStringList>

namespace texttest {

// Turns the runs into one line of text, so a test can compare a whole string's attributes at once
// and read the difference on failure. An attribute-free run of three characters at 2 is "2+3{}",
// and a string without runs gives an empty result.
QString describeRuns(const platform::AttributedString& string)
{
    QStringList runs;
    for (const auto& run : string.runs()) {
        QStringList values;
        for (auto it = run.attributes.cbegin(); it != run.attributes.cend(); ++it) {
            // Null for any value that is not a Marker; such values are printed with toString, and
            // markers as their name in angle brackets.
            const auto object = platform::attributeObject<Marker>(it.value());
            values << it.key() + QLatin1Char('=')
                    + (object ? QStringLiteral("<") + object->name + QLatin1Char('>') : it.value().toString());
        }
        runs << QStringLiteral("%1+%2{%3}")
                    .arg(run.range.location)
                    .arg(run.range.length)
                    .arg(values.join(QLatin1Char(',')));
    }
    return runs.join(QLatin1Char(' '));
}

// Appends the pieces in order, so each piece's range begins where the one before it ends.
platform::MutableAttributedString makeString(const std::vector<std::pair<QString, platform::TextAttributes>>& pieces)
{
    platform::MutableAttributedString string;
    for (const auto& [characters, attributes] : pieces) {
        string.append(platform::AttributedString(characters, attributes));
    }
    return string;
}

} // namespace texttest
