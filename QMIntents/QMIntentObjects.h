#pragma once
// The objects by which shortcuts name a journal, an entry or a template: an
// identifier the system maps back to the stored object and the text the
// user sees. Building them from stored objects and back is in
// QMIntentObjectConversions.h.

#include "qmintents_export.h"
#include <QString>
#include <QVariantMap>

#include <optional>

struct QMINTENTS_EXPORT QMIntentObject {
    std::optional<QString> identifier;
    QString displayString;
    std::optional<QString> pronunciationHint;

    bool operator==(const QMIntentObject&) const = default;

    // The archived form ("identifier", "displayString", "pronunciationHint";
    // absent values left out) and back; a map without a text display string
    // gives none.
    QVariantMap archived() const;
    static std::optional<QMIntentObject> fromArchive(const QVariantMap& archive);
};

struct QMINTENTS_EXPORT QMJournalIntent : QMIntentObject { };
struct QMINTENTS_EXPORT QMEntryIntent : QMIntentObject { };
struct QMINTENTS_EXPORT QMTemplateIntent : QMIntentObject { };

template <typename T> std::optional<T> QMIntentObjectFromArchive(const QVariantMap& archive)
{
    const std::optional<QMIntentObject> object = QMIntentObject::fromArchive(archive);
    if (!object)
        return std::nullopt;
    T typed;
    static_cast<QMIntentObject&>(typed) = *object;
    return typed;
}
