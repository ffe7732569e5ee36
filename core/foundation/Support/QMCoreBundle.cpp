// The core framework's bundle beside the library, and the images it carries by name.
#include "core/foundation/Support/QMCoreBundle.h"

#include "core/foundation/Logging/QMLog.h"
#include "platform/foundation/Process/Bundle.h"

#include <QHash>
#include <QtGlobal>

#include <mutex>

namespace {

// The process-wide table of named images.
struct CoreNamedImages {
    // Guards images; hold it for lookups as well as inserts.
    std::mutex lock;
    QHash<QString, std::shared_ptr<const QImage>> images;
};

CoreNamedImages& coreNamedImages()
{
    // Built on first use, which the language makes thread-safe, and shared by all later calls.
    static CoreNamedImages table;
    return table;
}

std::shared_ptr<const QImage> coreLoadImageResource(const platform::Bundle& bundle, const QString& name)
{
    // The order decides when a name exists in several formats: png wins over svg. A file that is
    // found but cannot be decoded does not end the search; the next extension is tried.
    for (const char* extension : { "png", "jpg", "jpeg", "svg" }) {
        const QString path = bundle.pathForResource(name, QString::fromLatin1(extension));
        if (path.isEmpty())
            continue;
        QImage image(path);
        if (!image.isNull())
            return std::make_shared<const QImage>(std::move(image));
    }
    return nullptr;
}

} // namespace

platform::Bundle& QMCoreBundle::bundle()
{
    // The choice is made once per process, so the warning is logged at most once and a directory
    // that appears later is not picked up.
    static platform::Bundle* const bundle = [] {
        if (platform::Bundle* own = QM_OWN_BUNDLE(QStringLiteral("QMCore")))
            return own;
        QMLogWarn("QMCore: the core framework's resource directory is missing; using the main bundle");
        return &platform::Bundle::main();
    }();
    return *bundle;
}

std::shared_ptr<const QImage> QMCoreBundle::imageNamed(const QString& name)
{
    const platform::Bundle& core = bundle();
    const QString prefix = core.bundleIdentifier() + QLatin1Char('-');
    const bool prefixed = name.startsWith(prefix);
    // With the identifier "core", both "logo" and "core-logo" register as "core-logo" and load the
    // resource "logo".
    const QString registeredName = prefixed ? name : prefix + name;
    const QString resourceName = prefixed ? name.mid(prefix.size()) : name;

    CoreNamedImages& table = coreNamedImages();
    // Held across the load too, so two simultaneous first requests cannot create two objects for
    // one name; other lookups wait meanwhile.
    const std::lock_guard guard(table.lock);
    if (const auto found = table.images.constFind(registeredName); found != table.images.constEnd())
        return *found;
    std::shared_ptr<const QImage> image = coreLoadImageResource(core, resourceName);
    // A failed load is not remembered, so the next request searches the bundle again.
    if (image)
        table.images.insert(registeredName, image);
    return image;
}
