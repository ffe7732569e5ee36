// The process's shared cache of the last found user identifier.
#include "core/entities/Users/QMUserIdentifierCache.h"

QMUserIdentifierCache& QMUserIdentifierCache::shared()
{
    static QMUserIdentifierCache* cache = new QMUserIdentifierCache();
    return *cache;
}
