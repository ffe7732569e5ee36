// Opening the analytics event store: its model, the "Pathlog.sqlite" location under Application
// Support, and replacing an unreadable file.
#include "core/services/Analytics/Pathlog/PathlogContextManager.h"

#include "core/services/Analytics/Pathlog/PathlogLogging.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"

#include "platform/foundation/Process/Container.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

using namespace platform;

namespace {

// Opens the event store on first use and hands out a coordinator and a private-queue context for
// it. Both accessors go through one once flag into open(), which asks storeURL() for the path, and
// that makes the folder on the way. After open() the coordinator and the context are either both
// set or both null, and they stay so until the destructor, which takes the context down first. The
// model is built in code here and shared by all managers.
ManagedObjectModel makeModel()
{
    EntityDescription entity(PathlogEventEntityName);
    AttributeDescription uuid(QStringLiteral("uuid"), AttributeType::String);
    // The persistence service finds, removes and counts retries of records by this attribute, with
    // equality and "in" predicates.
    uuid.setIndexed(true);
    entity.addAttribute(uuid);
    entity.addAttribute(AttributeDescription(QStringLiteral("eventName"), AttributeType::String));
    entity.addAttribute(AttributeDescription(QStringLiteral("date"), AttributeType::Date));
    entity.addAttribute(AttributeDescription(QStringLiteral("username"), AttributeType::String));
    entity.addAttribute(AttributeDescription(QStringLiteral("userAgent"), AttributeType::String));
    entity.addAttribute(AttributeDescription(QStringLiteral("userID"), AttributeType::String));
    entity.addAttribute(AttributeDescription(QStringLiteral("userType"), AttributeType::Integer64));
    AttributeDescription retryCount(QStringLiteral("retryCount"), AttributeType::Integer32);
    // New records are inserted without a retry count, so they rely on this default: the first
    // failed upload reads 0 and stores 1.
    retryCount.setDefaultValue(QVariant(qint64(0)));
    entity.addAttribute(retryCount);
    // The dictionaries as compact JSON objects.
    entity.addAttribute(AttributeDescription(QStringLiteral("customProperties"), AttributeType::String));
    // Holds the event's deviceProperties; the attribute name differs from the member name, and
    // both mapping directions in the persistence service use this one.
    entity.addAttribute(AttributeDescription(QStringLiteral("deviceInfo"), AttributeType::String));
    entity.addAttribute(AttributeDescription(QStringLiteral("userProperties"), AttributeType::String));
    QMResult<ManagedObjectModel> model = ManagedObjectModel::make({ entity }, QStringLiteral("Pathlog"));
    Q_ASSERT(model.ok());
    return *model;
}

// Removes the database together with SQLite's write-ahead log and shared-memory file, since a log
// left behind would belong to a database that is gone. A file that does not exist is passed over,
// because the result of the removal is ignored.
void removeStoreFiles(const QString& path)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

PathlogContextManager::PathlogContextManager() = default;

PathlogContextManager::PathlogContextManager(QString storeDirectory)
    : m_storeDirectory(std::move(storeDirectory))
{
}

PathlogContextManager::~PathlogContextManager()
{
    // The context's queue may still run a scheduled retry count: let it end
    // before the coordinator goes.
    if (m_context)
        m_context->performAndWait([] {});
    // The context holds the coordinator as a plain pointer, so it has to go first.
    m_context.reset();
    m_coordinator.reset();
}

const ManagedObjectModel& PathlogContextManager::managedObjectModel()
{
    // Built on the first call and kept for the process; the language makes this initialisation
    // happen once even when several threads arrive together.
    static const ManagedObjectModel model = makeModel();
    return model;
}

QMResult<QString> PathlogContextManager::applicationSupportURLForAppWithBundleIdentifier(
    const QString& bundleIdentifier)
{
    const QMResult<QString> support
        = Container::processDirectory(bundleIdentifier, ProcessDirectory::ApplicationSupport);
    if (!support) {
        PathlogLogError("Failed to create folder for %@ in Application Support: %@, %@", bundleIdentifier,
            support.error().localizedDescription(), support.error().userInfo());
        return support.error();
    }
    // The identifier is used twice: to find the process's directory and again as the subfolder in
    // it. A folder that already exists counts as success for mkpath().
    const QString folder = QDir(*support).filePath(bundleIdentifier);
    if (!QDir().mkpath(folder)) {
        // errno is read before any other call can change it.
        const QMError error = QMError::fromErrno(errno, folder);
        PathlogLogError("Failed to create folder for %@ in Application Support: %@, %@", bundleIdentifier,
            error.localizedDescription(), error.userInfo());
        return error;
    }
    return folder;
}

// A directory given to the constructor wins over the Application Support folder. Both ways make
// the folder before answering, so a caller can create a file in it straight away.
QMResult<QString> PathlogContextManager::storeContainerDirectoryURL()
{
    if (!m_storeDirectory)
        return applicationSupportURLForAppWithBundleIdentifier(QMProductBundleIdentifier());
    if (!QDir().mkpath(*m_storeDirectory)) {
        const QMError error = QMError::fromErrno(errno, *m_storeDirectory);
        PathlogLogError("Failed to create folder for %@ in Application Support: %@, %@", *m_storeDirectory,
            error.localizedDescription(), error.userInfo());
        return error;
    }
    return *m_storeDirectory;
}

// Only the folder is made here; whether the file exists is left to the opening of the store.
QMResult<QString> PathlogContextManager::storeURL()
{
    const QMResult<QString> directory = storeContainerDirectoryURL();
    if (!directory)
        return directory.error();
    return QDir(*directory).filePath(PathlogStoreFileName);
}

// Runs under the once flag and returns normally on failure too, so a failed opening is not tried
// again by this manager.
void PathlogContextManager::open()
{
    const QMResult<QString> path = storeURL();
    if (!path) {
        PathlogLogError("Analytics is off for this run: the event store's folder cannot be made.");
        return;
    }
    // Kept in a local until the store is in place, so that every early return leaves both members
    // null.
    auto coordinator = std::make_unique<PersistentStoreCoordinator>(managedObjectModel());
    auto added = coordinator->addPersistentStore(SQLiteStoreType, *path);
    if (!added) {
        // A store we cannot read holds nothing worth more than a working queue.
        removeStoreFiles(*path);
        // The second and last try, on the same coordinator and path; events in the deleted file
        // are lost.
        added = coordinator->addPersistentStore(SQLiteStoreType, *path);
    }
    if (!added) {
        // Read for the log text alone; it does not change how the store is opened.
        const QString prewarming = qEnvironmentVariable("ActivePrewarm", QStringLiteral("0"));
        PathlogLogError("Unresolved error %@, %@. Context info {prewarming=%@, storeURL=%@}.",
            added.error().localizedDescription(), added.error().userInfo(), prewarming, *path);
        PathlogLogError("Analytics is off for this run: the event store cannot be opened.");
        return;
    }
    m_coordinator = std::move(coordinator);
    // A private-queue context must be used through perform() or performAndWait(), as the
    // persistence service does.
    m_context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    m_context->setPersistentStoreCoordinator(m_coordinator.get());
    m_context->setName(QStringLiteral("com.brindlecove.pathlog"));
}

PersistentStoreCoordinator* PathlogContextManager::persistentStoreCoordinator()
{
    // Threads that arrive while another one is opening the store wait here until it is done, then
    // read the finished pointer.
    std::call_once(m_opened, [this] { open(); });
    return m_coordinator.get();
}

ManagedObjectContext* PathlogContextManager::managedObjectContext()
{
    std::call_once(m_opened, [this] { open(); });
    return m_context.get();
}
