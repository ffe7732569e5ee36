/*
 * Reads the stored ids behind prompt and schedule identity; a null id becomes an empty optional,
 * while an empty but non-null string stays a value of its own.
 */
#include "QMCore/ModelExtensions/QMIdentifiable.h"

#include "QMCore/Templates/QMPrompt.h"
#include "QMCore/Templates/QMPromptSchedule.h"

namespace {

std::optional<QString> storedID(const QString& id)
{
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

QMIdentifiable<QMPrompt>::ID QMIdentifiable<QMPrompt>::id(QMPrompt& item)
{
    return storedID(item.id());
}

QMIdentifiable<QMPromptSchedule>::ID QMIdentifiable<QMPromptSchedule>::id(QMPromptSchedule& item)
{
    return storedID(item.id());
}
