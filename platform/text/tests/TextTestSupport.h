#pragma once
// Fixtures shared by the text tests: a value-compared attribute object and
// a compact description of a string's runs.

#include "platform/foundation/Archives/KeyedArchiver.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"
#include "platform/text/AttributedString.h"

#include <QString>

#include <utility>
#include <vector>

namespace texttest {

// An attribute object equal to any other Marker with the same name.
class Marker : public platform::TextAttributeObject {
public:
    explicit Marker(QString name)
        : name(std::move(name))
    {
    }
    explicit Marker(platform::KeyedUnarchiver& u)
        : name(u.decodeString(QStringLiteral("name")))
    {
    }

    QString className() const override { return QStringLiteral("TestMarker"); }
    void encode(platform::KeyedArchiver& a) const override { a.encode(QStringLiteral("name"), name); }
    bool isEqual(const platform::TextAttributeObject& other) const override
    {
        const auto* marker = dynamic_cast<const Marker*>(&other);
        return marker && marker->name == name;
    }
    size_t hash() const override { return qHash(name); }

    QString name;
};

inline QVariant marker(const QString& name)
{
    return platform::attributeValue(std::make_shared<Marker>(name));
}

// "location+length{key=value,...}" per run, joined by " ".
QString describeRuns(const platform::AttributedString& string);

// A string built from (characters, attributes) pieces.
platform::MutableAttributedString makeString(const std::vector<std::pair<QString, platform::TextAttributes>>& pieces);

} // namespace texttest
