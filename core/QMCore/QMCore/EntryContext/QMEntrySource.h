#pragma once
// Where an entry came from: a type and an identifier, stored as
// "<type name>-<identifier>" (e.g. "visit-ABC").

#include <QString>

#include <optional>

class QMEntrySource {
public:
    enum class Type { None = 0, Visit = 1, Calendar = 2, Twitter = 3, Facebook = 4, PhotoMoment = 5, CheckIn = 6, Instagram = 7 };

    QMEntrySource(Type type, const QString& identifier) : m_type(type), m_identifier(identifier) {}
    // The source of a stored string; none when the type name is unknown or
    // the "-" is missing.
    static std::optional<QMEntrySource> fromString(const QString& string);

    Type type() const { return m_type; }
    const QString& identifier() const { return m_identifier; }
    QString stringValue() const;
    static QString nameOfType(Type type);

    bool operator==(const QMEntrySource&) const = default;

private:
    Type m_type = Type::None;
    QString m_identifier;
};
