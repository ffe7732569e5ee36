// Registering value transformers by name and looking them up.
#include "core/model/Transformers/QMValueTransformer.h"

#include <QHash>

#include <mutex>

namespace {

// Keeps one process-wide table of transformers, which both static methods reach through registry()
// and guard with its mutex. A lookup returns a shared pointer, so a caller can go on using a
// transformer after it is replaced or removed.
struct ValueTransformerRegistry {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const QMValueTransformer>> transformers;
};

ValueTransformerRegistry& registry()
{
    // Building it on first use lets static initialisers elsewhere register transformers whatever
    // their order.
    static ValueTransformerRegistry* shared = new ValueTransformerRegistry; // lives with the process
    return *shared;
}

} // namespace

void QMValueTransformer::setValueTransformer(std::shared_ptr<const QMValueTransformer> transformer, const QString& name)
{
    ValueTransformerRegistry& r = registry();
    const std::lock_guard lock(r.mutex);
    if (transformer)
        r.transformers.insert(name, std::move(transformer));
    else
        r.transformers.remove(name);
}

std::shared_ptr<const QMValueTransformer> QMValueTransformer::valueTransformerForName(const QString& name)
{
    ValueTransformerRegistry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.transformers.value(name);
}
