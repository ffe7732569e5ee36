// Registering value transformers by name and looking them up.
#include "platform/objectstore/model/ValueTransformer.h"

#include <QHash>

#include <mutex>

namespace platform {

namespace {
// Keeps one process-wide table of transformers by name, which both static methods reach through
// transformerRegistry() and use only under its mutex.
struct TransformerRegistry {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const ValueTransformer>> transformers;
};

TransformerRegistry& transformerRegistry()
{
    // Built on the first call, so registering during static initialisation works.
    static TransformerRegistry instance;
    return instance;
}
} // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString& name)
{
    TransformerRegistry& r = transformerRegistry();
    std::lock_guard lock(r.mutex);
    // Inserting under a name already taken replaces the earlier transformer.
    if (transformer)
        r.transformers.insert(name, std::move(transformer));
    else
        r.transformers.remove(name);
}

std::shared_ptr<const ValueTransformer> ValueTransformer::valueTransformerForName(const QString& name)
{
    TransformerRegistry& r = transformerRegistry();
    std::lock_guard lock(r.mutex);
    // The returned shared_ptr keeps the transformer alive even if it is removed afterwards.
    return r.transformers.value(name);
}

} // namespace platform
