/*
 * Creates the shared instance on first use and never deletes it, so references stay valid even
 * during static destruction.
 */
#include "QMCore/Users/QMUserIdentifierCache.h"

QMUserIdentifierCache& QMUserIdentifierCache::shared()
{
    static QMUserIdentifierCache* cache = new QMUserIdentifierCache();
    return *cache;
}
