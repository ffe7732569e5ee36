// SHA-256 version hashes of entities and models over their canonical descriptions.
#include "platform/objectstore/model/VersionHash.h"

#include "platform/foundation/Digests.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// Length-prefixed fields, so no two different descriptions encode alike.
// Written straight into one buffer: a model's hashes are computed every time
// a process loads it, before its first store opens.
class CanonicalWriter {
public:
    CanonicalWriter() { m_bytes.reserve(1024); }

    void field(QStringView text)
    {
        // Names are ASCII; anything else takes the general conversion.
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            bytesField(text.toUtf8());
            return;
        }
        lengthPrefix(text.size());
        for (const QChar c : text)
            m_bytes.append(char(c.unicode()));
    }
    void field(QLatin1StringView text)
    {
        lengthPrefix(text.size());
        m_bytes.append(text.data(), text.size());
    }
    void flag(bool value) { field(value ? QLatin1StringView("1") : QLatin1StringView("0")); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    void bytesField(const QByteArray& utf8)
    {
        lengthPrefix(utf8.size());
        m_bytes.append(utf8);
    }
    void lengthPrefix(qsizetype size)
    {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, qint64(size));
        (void)ec;
        m_bytes.append(digits, end - digits);
        m_bytes.append(':');
    }

    QByteArray m_bytes;
};

} // namespace

QByteArray entityVersionHash(const EntityDescription& entity)
{
    CanonicalWriter w;
    w.field(QLatin1StringView("entity"));
    w.field(entity.name());
    w.field(entity.superentity() ? entity.superentity()->name() : QString());
    w.field(entity.versionHashModifier());

    QList<const AttributeDescription*> attributes = entity.attributes();
    std::sort(attributes.begin(), attributes.end(), [](const auto* a, const auto* b) { return a->name() < b->name(); });
    for (const AttributeDescription* a : attributes) {
        w.field(QLatin1StringView("attribute"));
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
    std::sort(
        relationships.begin(), relationships.end(), [](const auto* a, const auto* b) { return a->name() < b->name(); });
    for (const RelationshipDescription* r : relationships) {
        w.field(QLatin1StringView("relationship"));
        w.field(r->name());
        w.field(r->destinationEntityName());
        w.field(r->inverseName());
        w.flag(r->isToMany());
        w.flag(r->isOrdered());
        w.flag(r->isOptional());
        w.field(r->versionHashModifier());
    }
    return digest(DigestAlgorithm::sha256, w.bytes());
}

QByteArray modelVersionHash(const QList<const EntityDescription*>& entities)
{
    QList<const EntityDescription*> sorted = entities;
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->name() < b->name(); });
    CanonicalWriter w;
    w.field(QLatin1StringView("model"));
    for (const EntityDescription* e : sorted) {
        w.field(e->name());
        const QByteArray hex = e->versionHash().toHex();
        w.field(QLatin1StringView(hex));
    }
    return digest(DigestAlgorithm::sha256, w.bytes());
}

} // namespace platform
