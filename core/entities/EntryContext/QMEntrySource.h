#pragma once
// Where an entry came from: a type and an identifier, stored as
// "<type name>-<identifier>" (e.g. "visit-ABC"). A source of no known type
// has no text form, so storing it clears the entry's source text.

#include "qmcoreentities_export.h"
#include <QString>

#include <optional>

class QMCOREENTITIES_EXPORT QMEntrySource {
public:
    enum class Type {
        None = 0,
        Visit = 1,
        Calendar = 2,
        Twitter = 3,
        Facebook = 4,
        PhotoMoment = 5,
        CheckIn = 6,
        Instagram = 7
    };

    QMEntrySource(Type type, const QString& identifier)
        : m_type(type)
        , m_identifier(identifier)
    {
    }
    // The source of a stored text; none only when the text has no "-". An
    // unknown type name gives type None (and a sync-log warning), since
    // older journals stored kinds this one no longer names.
    static std::optional<QMEntrySource> fromString(const QString& string);
    // The type of a raw value 0–7; none for any other number.
    static std::optional<Type> typeFromRawValue(int rawValue);

    Type type() const { return m_type; }
    const QString& identifier() const { return m_identifier; }
    // "<type name>-<identifier>", nothing escaped; none for type None.
    std::optional<QString> stringValue() const;
    // The type's text form; none for type None.
    static std::optional<QString> nameOfType(Type type);
    // Of the text form; 0 when there is none.
    size_t hash() const;

    // By text form: two sources without one are equal, so a None source's
    // identifier plays no part.
    bool operator==(const QMEntrySource& other) const { return stringValue() == other.stringValue(); }

private:
    Type m_type = Type::None;
    QString m_identifier;
};
