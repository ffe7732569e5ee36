#include "platform/objectstore/model/VersionHash.h"

#include "platform/objectstore/model/EntityDescription.h"

#include <QCryptographicHash>

#include <algorithm>

namespace platform {

namespace {

// Length-prefixed fields, so no two different descriptions encode alike.
class CanonicalWriter {
public:
    void field(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_bytes += QByteArray::number(utf8.size());
        m_bytes += ':';
        m_bytes += utf8;
    }
    void flag(bool value) { field(value ? QStringLiteral("1") : QStringLiteral("0")); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace

QByteArray entityVersionHash(const EntityDescription& entity)
{
    CanonicalWriter w;
    w.field(QStringLiteral("entity"));
    w.field(entity.name());
    w.field(entity.superentity() ? entity.superentity()->name() : QString());
    w.field(entity.versionHashModifier());

    QList<const AttributeDescription*> attributes = entity.attributes();
    std::sort(attributes.begin(), attributes.end(),
              [](const auto* a, const auto* b) { return a->name() < b->name(); });
    for (const AttributeDescription* a : attributes) {
        w.field(QStringLiteral("attribute"));
        w.field(a->name());
        w.field(attributeTypeName(a->attributeType()));
        w.flag(a->isOptional());
        w.flag(a->isTransient());
        w.field(a->valueTransformerName());
        w.field(a->versionHashModifier());
        // Left out like the index and the default: what the history keeps of
        // a deleted object (preservesValueInHistoryOnDeletion) changes no
        // column, so stores need no migration when it is set or cleared.
    }

    QList<const RelationshipDescription*> relationships = entity.relationships();
    std::sort(relationships.begin(), relationships.end(),
              [](const auto* a, const auto* b) { return a->name() < b->name(); });
    for (const RelationshipDescription* r : relationships) {
        w.field(QStringLiteral("relationship"));
        w.field(r->name());
        w.field(r->destinationEntityName());
        w.field(r->inverseName());
        w.flag(r->isToMany());
        w.flag(r->isOrdered());
        w.flag(r->isOptional());
        w.field(r->versionHashModifier());
    }
    return QCryptographicHash::hash(w.bytes(), QCryptographicHash::Sha256);
}

QByteArray modelVersionHash(const QList<const EntityDescription*>& entities)
{
    QList<const EntityDescription*> sorted = entities;
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->name() < b->name(); });
    CanonicalWriter w;
    w.field(QStringLiteral("model"));
    for (const EntityDescription* e : sorted) {
        w.field(e->name());
        w.field(QString::fromLatin1(e->versionHash().toHex()));
    }
    return QCryptographicHash::hash(w.bytes(), QCryptographicHash::Sha256);
}

} // namespace platform
