// The identity a user activity takes from its entry.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMUserActivity.h"

QString QMUserActivity::globalIdentifier()
{
    QMEntry* owner = entry();
    if (!owner || owner->uuid().isNull())
        return {};
    return owner->uuid() + QStringLiteral("-activity");
}
