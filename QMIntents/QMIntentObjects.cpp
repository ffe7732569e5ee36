// Shortcut objects naming a journal, entry or template: their archived form and reading them back.
#include "QMIntents/QMIntentObjects.h"

// The display text is written even when empty, because fromArchive refuses a map without it.
QVariantMap QMIntentObject::archived() const
{
    QVariantMap archive { { QStringLiteral("displayString"), displayString } };
    if (identifier)
        archive.insert(QStringLiteral("identifier"), *identifier);
    if (pronunciationHint)
        archive.insert(QStringLiteral("pronunciationHint"), *pronunciationHint);
    return archive;
}

std::optional<QMIntentObject> QMIntentObject::fromArchive(const QVariantMap& archive)
{
    // The type must be text exactly: a number 5 is refused, although toString would turn it into
    // "5". A missing key gives an invalid variant and fails the same check.
    const QVariant display = archive.value(QStringLiteral("displayString"));
    if (display.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    QMIntentObject object;
    object.displayString = display.toString();
    // Unlike the display text, an identifier or hint of another type is just left unset and the
    // object is still returned.
    const QVariant identifier = archive.value(QStringLiteral("identifier"));
    if (identifier.metaType() == QMetaType::fromType<QString>())
        object.identifier = identifier.toString();
    const QVariant hint = archive.value(QStringLiteral("pronunciationHint"));
    if (hint.metaType() == QMetaType::fromType<QString>())
        object.pronunciationHint = hint.toString();
    return object;
}
