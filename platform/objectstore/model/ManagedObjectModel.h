#pragma once
// A model: the entities of one store layout, validated and linked.
//
// A model is an immutable value that is cheap to copy (copies share one
// description). It is made from EntityDescriptions in code (make) or read
// from a model file (ModelFile.h). Making a model validates it - names,
// parents, destinations, inverses, defaults - and links every entity to its
// super- and sub-entities, inherited properties and relationship
// destinations; pointers handed out stay valid while any copy lives.
//
// Naming rules (they keep table and column names derived from the model
// unambiguous): entity names match [A-Z][A-Za-z0-9]*, property names
// [a-z][A-Za-z0-9_]*, and no two entities, nor two properties of one entity
// (inherited ones included), differ only in letter case.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT ManagedObjectModel {
public:
    // An empty model with no entities.
    ManagedObjectModel();

    static QMResult<ManagedObjectModel> make(
        const QList<EntityDescription>& entities, const QString& name = {}, const QString& versionIdentifier = {});

    const QString& name() const;
    // A label for this version of the model (informational, not hashed).
    const QString& versionIdentifier() const;

    // In the order given to make().
    const QList<const EntityDescription*>& entities() const;
    const EntityDescription* entityNamed(const QString& name) const;

    // See VersionHash.h.
    const QByteArray& versionHash() const;
    QMap<QString, QByteArray> entityVersionHashesByName() const;
    // The same as the store metadata holds it (NSStoreModelVersionHashesKey).
    QVariantMap entityVersionHashesMetadata() const;

    // Something worked out from this model alone (its SQL layout, say): made
    // by `make` on the first call with `key`, then shared by every copy of
    // the model for as long as one lives. Safe from any thread. What `make`
    // returns must not hold a copy of the model, which would keep it alive.
    std::shared_ptr<const void> derivedData(
        const void* key, const std::function<std::shared_ptr<const void>()>& make) const;

private:
    struct Data;
    explicit ManagedObjectModel(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> m_data;
};

} // namespace platform
