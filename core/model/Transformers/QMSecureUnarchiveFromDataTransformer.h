#pragma once
// Stores a value as a keyed archive and reads it back only as one of the
// transformer's allowed top-level classes. Decoding treats the stored bytes
// as untrusted: classes outside the allow-list are refused before anything
// is built, and input size, object count and nesting are bounded. A value
// that cannot be archived, and data that does not decode into an allowed
// class, give no value and a log line; nothing throws.
//
// Subclasses name their allowed classes and convert between the in-memory
// value and its archivable object. Stateless; usable from any thread.

#include "qmcoremodel_export.h"
#include "core/model/Transformers/QMValueTransformer.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <QStringList>

#include <memory>

class QMCOREMODEL_EXPORT QMSecureUnarchiveFromDataTransformer : public QMDataValueTransformer {
public:
    static QString transformedValueClass() { return QStringLiteral("NSData"); }

    virtual QStringList allowedTopLevelClasses() const = 0;
    // The class names stored archives may carry for the allowed classes:
    // those names, plus any older name a class was archived under.
    virtual QStringList archivedTopLevelClassNames() const { return allowedTopLevelClasses(); }

    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;

    // Bounds for stored values: far above any real attribute value.
    static platform::KeyedArchiveLimits archiveLimits();

protected:
    // The archivable form of `value`; null when `value` is not of the
    // transformer's type.
    virtual std::shared_ptr<platform::Codable> archivableObject(const QVariant& value) const = 0;
    // The value of a decoded object of an allowed class; null when it is
    // not a valid one.
    virtual QVariant valueOfObject(const std::shared_ptr<platform::Codable>& object) const = 0;
    // For log lines.
    virtual QString transformerName() const = 0;
};
