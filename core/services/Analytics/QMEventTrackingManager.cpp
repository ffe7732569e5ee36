// The usage-analytics manager: the shared instance, starting it, the event subject and the class-
// level track operations behind consent.
#include "core/services/Analytics/QMEventTrackingManager.h"

#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Support/Threadsafe.h"

#include "core/services/Analytics/Pathlog/PathlogContextManager.h"
#include "core/services/Analytics/QMPathlogLoggingDelegate.h"
#include "core/entities/Attachments/Import/QMAttachmentImportTracking.h"
#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/foundation/Support/QMTestingProcess.h"
#include "core/entities/Users/QMDevice.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Asked again for each event and each change of user, so a changed preference takes effect at the
// next call. Missing preferences mean no consent.
bool reportsUsageMetrics()
{
    const QMPrefs* prefs = QMPrefs::sharedPrefs();
    return prefs && prefs->reportUsageMetrics();
}

// Affects recording only; trackEvent publishes an admitted event whatever this returns.
bool shouldLogEvents()
{
    const QMPrefs* prefs = QMPrefs::sharedPrefs();
    return prefs && prefs->shouldLogEvents();
}

// The layers below report their usage events through QMUsageEvents; the
// gate is installed as the library loads, so every process that reports
// (the test programs, the command line) passes it the same way.
const bool usageEventsGateInstalled = [] {
    // Runs during static initialisation, so it only hands the functions over. The shared manager
    // is not touched until an event arrives, and the caller's force flag is passed through
    // unchanged.
    QMUsageEvents::installTracker([](const QMPathlogEvent& event, bool forceTracking) {
        QMEventTrackingManager::trackEvent(event, forceTracking);
    });
    QMUsageEvents::installAccountEventOrigin([] {
        return QMNetServicesAuthManager::authEventOrigin().value_or(QMCurrentEventOrigin::resolvedEventOrigin());
    });
    return true;
}();

} // namespace

QMEventTrackingManager& QMEventTrackingManager::sharedManager()
{
    // Never deleted, so events and notifications that arrive while the process is shutting down
    // still find a living manager.
    static QMEventTrackingManager* manager = new QMEventTrackingManager();
    return *manager;
}

const std::shared_ptr<QMAnalyticsEventPublisher>& QMEventTrackingManager::eventsSubject()
{
    return QMAnalyticsEventPublisher::shared();
}

void QMEventTrackingManager::start()
{
    start(StartOptions {});
}

void QMEventTrackingManager::start(StartOptions options)
{
    QMLogInfo("Starting event tracking.");
    auto contextManager = options.storeDirectory.isEmpty()
        ? std::make_unique<PathlogContextManager>()
        : std::make_unique<PathlogContextManager>(options.storeDirectory);
    std::shared_ptr<PathlogService> service = PathlogService::create(std::move(contextManager), options.service);
    // The prefix and key are set before the service is stored in m_pathlogService, so no other
    // thread can obtain a service that lacks them.
    service->setEventNamePrefix(QMEventNamePrefix);
    service->setAuthenticatedUserTypeKey(QMAuthenticatedUserTypeKey);
    {
        // The lock must end with this block: setUserProperty and updateTrackedUser below call
        // pathlogService(), which takes the same non-recursive mutex and would deadlock.
        std::lock_guard lock(m_mutex);
        m_pathlogService = service;
    }
    setUserProperty(QStringLiteral("client_type"), QStringLiteral("linux"));
    // The experiments get the same installation identifier that updateTrackedUser uses for the
    // anonymous user.
    Variora::create(VarioraConfiguration { QMEventNamePrefix, std::nullopt, std::nullopt,
                        QMSharedSettings::defaultSettings().pathlogUUID() },
        nullptr, options.experiments);
    PathlogLogging::setDelegate(std::make_shared<QMPathlogLoggingDelegate>());
    // Takes over the state at start, since the observer added below hears only of later changes.
    // It has to follow the storing of the service, without which updateTrackedUser returns at
    // once.
    updateTrackedUser(QMBaseNetServices::sharedNetServices());
    setUserProperty(QStringLiteral("device_identifier"), QMDevice::currentDeviceIdentifier());
    platform::ObserverToken observation = platform::NotificationCenter::defaultCenter().addObserver(
        QMNetServicesSignedInStateChanged, nullptr, {}, [](const platform::Notification& notification) {
            QMEventTrackingManager::sharedManager().signedInStateChanged(notification.object);
        });
    std::lock_guard lock(m_mutex);
    m_signedInObservations.push_back(std::move(observation));
    // Set last, so isStarted() means every step has run. The service is reachable earlier: an
    // event tracked from another thread during start() can already be recorded while isStarted()
    // is still false.
    m_isStarted = true;
}

bool QMEventTrackingManager::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_isStarted;
}

std::shared_ptr<PathlogService> QMEventTrackingManager::pathlogService() const
{
    // Returns a shared copy, so the caller works without the lock and its service stays alive even
    // if a second start() replaces the member meanwhile.
    std::lock_guard lock(m_mutex);
    return m_pathlogService;
}

void QMEventTrackingManager::setUserProperty(const QString& key, const std::optional<QString>& value)
{
    if (const auto service = pathlogService())
        service->setUserProperty(key, value);
}

void QMEventTrackingManager::signedInStateChanged(const void* object)
{
    const std::shared_ptr<QMBaseNetServices> shared = QMBaseNetServices::sharedNetServices();
    // The sender is only compared by address, never dereferenced. A null or foreign sender passes
    // null on, which leads to the anonymous user.
    updateTrackedUser(object && shared && shared.get() == object ? shared : nullptr);
}

void QMEventTrackingManager::updateTrackedUser(const std::shared_ptr<QMBaseNetServices>& netServices)
{
    const auto service = pathlogService();
    if (!service)
        return;
    if (netServices) {
        // Net services without a token fall through to the anonymous switch at the end, just like
        // null ones.
        if (const std::optional<QMWebAuthToken> token = netServices->authToken()) {
            // Linking the account to this installation is itself usage
            // data: without consent the identity switches, no alias is kept.
            // A repeated notice for the same account (a renewed token) links
            // nothing new.
            const bool sameUser = !service->isAnonymous() && service->userID() == token->userID;
            // The last argument is true to leave the alias out. With consent and a new account it
            // is false, and the account is linked; with consent and the same account, or without
            // consent, it is true.
            service->switchToAuthenticatedUser(std::nullopt, token->userID, !reportsUsageMetrics() || sameUser);
            return;
        }
    }
    service->switchToAnonymousUser(QMSharedSettings::defaultSettings().pathlogUUID());
}

bool QMEventTrackingManager::shouldRecord()
{
    // A process is a test runner or not for its whole life; asking once
    // spares every event a read of the whole environment.
    static const bool testing = isTestingProcess();
    return !testing;
}

void QMEventTrackingManager::trackEvent(const QMPathlogEvent& event, bool forceTracking)
{
    // Read once per event, so the drop test and the recording test below act on the same answer
    // even if the preference changes in between.
    const bool consent = reportsUsageMetrics();
    if (!consent && !forceTracking)
        return;
    // Only recording depends on this and on a started service. Publishing further down happens
    // regardless, so subscribers also receive events in a test process or before start().
    if (shouldRecord()) {
        if (const auto service = sharedManager().pathlogService()) {
            // With consent on and the logging switch off, an unforced event is published but not
            // recorded. A forced event is recorded whatever both switches say.
            if ((shouldLogEvents() && consent) || forceTracking) {
                PathlogProperties properties;
                const QMap<QString, QString> given = event.properties.value_or(QMap<QString, QString>());
                for (auto it = given.constBegin(); it != given.constEnd(); ++it)
                    properties.insert(it.key(), it.value());
                // Added to the recorded copy only; subscribers get the event without the date.
                properties.insert(QMLocalDateEventPropertyKey, formattedDateString(QMClock::currentDateLocal()));
                service->trackEventName(event.name, properties);
            }
        }
    }
    if (const auto& publisher = eventsSubject())
        publisher->publish(event);
}

void QMEventTrackingManager::trackEvent(
    const QString& name, const QMap<QString, QString>& properties, bool forceTracking)
{
    QMPathlogEvent event;
    event.name = name;
    // An empty map leaves the event's properties absent, not present and empty.
    if (!properties.isEmpty())
        event.properties = properties;
    trackEvent(event, forceTracking);
}

void QMEventTrackingManager::forceSendQueuedEvents()
{
    if (!shouldRecord())
        return;
    // Sends what the service already holds; consent was decided when each event was tracked and is
    // not asked again here.
    if (const auto service = sharedManager().pathlogService())
        service->sendQueuedEvents();
}

QString QMEventTrackingManager::formattedDateString(const QDateTime& date)
{
    // Converting first makes the day the user's own whatever time zone the value carries: 23:30
    // UTC on 31 December 2024 becomes "20250101" one hour east of UTC.
    return date.toLocalTime().toString(QStringLiteral("yyyyMMdd"));
}

void QMEventTrackingManager::sendAnonymousAliasingEvent()
{
    const auto service = sharedManager().pathlogService();
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!service || !stack || !reportsUsageMetrics())
        return;
    QString userID;
    platform::ManagedObjectContext& context = stack->mainContext();
    // The user object belongs to the context, so it is read inside the block and only the
    // identifier text is carried out. performAndWait returns after the block has run, which makes
    // userID ready for the test below.
    context.performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(context))
            userID = user->userID();
    });
    // Without a known user the method leaves before any switch, so the tracked identity stays as
    // it was.
    if (userID.isEmpty())
        return;
    // The order matters: the event must be recorded under the anonymous identifier before the
    // switch back links that identifier to the account. The event goes straight to the service, so
    // it is not published and carries no local date.
    service->switchToAnonymousUser(QMSharedSettings::defaultSettings().pathlogUUID());
    service->trackEventName(QStringLiteral("ios_anonymous_aliasing_event"));
    // False asks for the alias, whose consent was tested at the top. Leaving this step out would
    // keep a signed-in user tracked as anonymous.
    service->switchToAuthenticatedUser(std::nullopt, userID, false);
}

void QMEventTrackingManager::trackAttachmentImportSuccessWithType(QMAttachmentType type)
{
    QMTrackAttachmentImport(type, true);
}

void QMEventTrackingManager::trackAttachmentImportFailedWithType(QMAttachmentType type)
{
    QMTrackAttachmentImport(type, false);
}

namespace {

Threadsafe<std::optional<QString>>& currentOrigin()
{
    static Threadsafe<std::optional<QString>> origin { std::nullopt };
    return origin;
}

} // namespace

std::optional<QString> QMCurrentEventOrigin::eventOrigin()
{
    return currentOrigin().read();
}

void QMCurrentEventOrigin::setEventOrigin(const std::optional<QString>& origin)
{
    currentOrigin().write(origin);
    // Only a real value queues a clear; if the clearing write did so too, it would queue itself
    // for ever. The clear is not tied to its value: with two writes in one turn of the main queue,
    // the first clear already removes the second origin.
    if (origin)
        platform::DispatchQueue::main().async([] { QMCurrentEventOrigin::setEventOrigin(std::nullopt); });
}

QString QMCurrentEventOrigin::resolvedEventOrigin()
{
    // Reads the origin once into a local, so a clear on another thread between test and use cannot
    // empty it.
    if (const std::optional<QString> origin = eventOrigin())
        return *origin;
    QMLogDebug("%@",
        QStringLiteral("We were asked to track an event, but we have no current event. Set a breakpoint in "
                       "QMEventTrackingManager to debug."));
    return QStringLiteral("none");
}
