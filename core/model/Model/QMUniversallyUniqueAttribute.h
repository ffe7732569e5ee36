#pragma once
// A value object that carries one UUID and nothing else. Subclass instances
// are the values of the editor's atomicUnit and protectedContent text
// attributes: each marked run gets its own object, and because two objects
// are equal only when they are of the same class and carry the same
// identifier, adjacent runs with different identifiers stay separate runs.
//
// As attribute values they go into attribute maps with
// platform::attributeValue(). Objects live in shared pointers; copy() hands
// out the receiver itself, so
// the value counts as immutable for copying although resetIdentifier() can
// change it.
//
// Archived form: one object reference, "_identifier", to an NSUUID object
// (QMArchivedUUID). Decoding needs the class allowed by the caller; see
// secureCodingClasses().

#include "qmcoremodel_export.h"
#include "core/model/Model/QMArchivedUUID.h"

#include "platform/text/TextAttributeObject.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <mutex>

namespace platform {
class KeyedUnarchiver;
}

class QMCOREMODEL_EXPORT QMUniversallyUniqueAttribute
    : public platform::TextAttributeObject,
      public std::enable_shared_from_this<QMUniversallyUniqueAttribute> {
public:
    // A new random identifier.
    static std::shared_ptr<QMUniversallyUniqueAttribute> create();
    static std::shared_ptr<QMUniversallyUniqueAttribute> createWithIdentifier(const QUuid& identifier);

    // Registers this class and its subclasses with the keyed archive (once
    // per process) and returns the allow-list that decoding them needs.
    static QSet<QString> secureCodingClasses();
    static constexpr bool supportsSecureCoding() { return true; }

    QUuid identifier() const;
    void setIdentifier(const QUuid& identifier) { resetIdentifier(identifier); }
    void resetIdentifier(const QUuid& identifier);

    // The receiver itself.
    std::shared_ptr<QMUniversallyUniqueAttribute> copy() { return shared_from_this(); }
    std::shared_ptr<QMUniversallyUniqueAttribute> mutableCopy() { return shared_from_this(); }

    // True only for an object of exactly the receiver's class with an equal
    // identifier; false for null.
    bool isEqual(const QMUniversallyUniqueAttribute* other) const;
    // The same rule for any attribute object.
    bool isEqual(const platform::TextAttributeObject& other) const override;
    size_t hash() const override;
    // "<ClassName: 0x…  identifier=UPPER-CASE-UUID" (no closing bracket).
    QString description() const;

    QString className() const override { return QStringLiteral("QMUniversallyUniqueAttribute"); }
    void encode(platform::KeyedArchiver& archiver) const override;

protected:
    struct CreationKey { };

public:
    QMUniversallyUniqueAttribute(CreationKey, const QUuid& identifier)
        : m_identifier(identifier)
    {
    }
    QMUniversallyUniqueAttribute(const QMUniversallyUniqueAttribute&) = delete;
    QMUniversallyUniqueAttribute& operator=(const QMUniversallyUniqueAttribute&) = delete;

protected:
    // The decoders of this class and its subclasses: null when "_identifier"
    // is missing or holds anything but an NSUUID object.
    template <typename T> static std::shared_ptr<platform::Codable> decodeAs(platform::KeyedUnarchiver& unarchiver);
    static std::optional<QUuid> decodeIdentifier(platform::KeyedUnarchiver& unarchiver);

private:
    mutable std::mutex m_mutex;
    // Kept as the archived object itself: the archiver identifies objects by
    // address, so each attribute must hand it the same, distinct object.
    QMArchivedUUID m_identifier;
};

// The value of the atomicUnit text attribute.
class QMCOREMODEL_EXPORT QMTextAtomicUnit : public QMUniversallyUniqueAttribute {
public:
    using QMUniversallyUniqueAttribute::QMUniversallyUniqueAttribute;
    static std::shared_ptr<QMTextAtomicUnit> create();
    static std::shared_ptr<QMTextAtomicUnit> createWithIdentifier(const QUuid& identifier);
    QString className() const override { return QStringLiteral("QMTextAtomicUnit"); }
};

// The value of the protectedContent text attribute.
class QMCOREMODEL_EXPORT QMTextProtectedContent : public QMUniversallyUniqueAttribute {
public:
    using QMUniversallyUniqueAttribute::QMUniversallyUniqueAttribute;
    static std::shared_ptr<QMTextProtectedContent> create();
    static std::shared_ptr<QMTextProtectedContent> createWithIdentifier(const QUuid& identifier);
    QString className() const override { return QStringLiteral("QMTextProtectedContent"); }
};
