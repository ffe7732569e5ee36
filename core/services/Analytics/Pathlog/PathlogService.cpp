// The analytics service: tracking events under the current identity, the queue count, and sending
// stored events in oldest-first batches.
#include "core/services/Analytics/Pathlog/PathlogService.h"

#include "core/services/Analytics/Pathlog/PathlogContextManager.h"
#include "core/services/Analytics/Pathlog/PathlogLogging.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QUuid>

#include <cmath>

using nlohmann::ordered_json;

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Only a missing value is replaced; an empty string stays empty.
QString orUnknown(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("Unknown");
}

// 44.0 becomes 44 and 44.5 stays 44.5. The bound lies just under 2^53 (about 9.007e15), so every
// whole double that passes it is exact and fits the integer cast. NaN and infinity fail the first
// test and stay doubles.
ordered_json numberJSON(double value)
{
    // Whole numbers are written without a fraction, as the service expects.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return ordered_json(static_cast<int64_t>(value));
    return ordered_json(value);
}

ordered_json textJSON(const QString& text)
{
    return ordered_json(text.toStdString());
}

ordered_json variantJSON(const QVariant& value)
{
    // Floating values are taken out first so that whole ones pass through numberJSON and lose
    // their fraction.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return numberJSON(value.toDouble());
    // Properties are flat: flags, integers and text keep their JSON type;
    // anything else (a date, a list, nothing) goes as its text.
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(value);
    // The failed conversion must be tested first, since the later tests read the result. An
    // invalid QVariant ends up as an empty string.
    if (!json || json->is_null() || json->is_structured())
        return textJSON(value.toString());
    return ordered_json(*json);
}

int64_t millisecondsSince1970(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}

// Adds every property whose value differs from the common one of that key.
void addDiffering(ordered_json& object, const PathlogProperties& properties, const ordered_json& commonProps)
{
    for (const auto& [key, value] : properties.entries()) {
        const std::string name = key.toString().toStdString();
        const ordered_json json = variantJSON(value);
        const auto common = commonProps.find(name);
        // Example: with a common device_info_is_online of "YES", an event stored while offline
        // carries its own "NO", and one stored with "YES" leaves the key out.
        if (common != commonProps.end() && *common == json)
            continue;
        object[name] = json;
    }
}

} // namespace

std::shared_ptr<PathlogService> PathlogService::create(std::unique_ptr<PathlogContextManager> contextManager)
{
    return create(std::move(contextManager), Dependencies {});
}

// Construction and start are separate steps because start() calls weak_from_this(), which yields
// an empty pointer until a shared_ptr owns the object. Started from the constructor, the timer and
// network handlers would hold dead pointers and do nothing.
std::shared_ptr<PathlogService> PathlogService::create(
    std::unique_ptr<PathlogContextManager> contextManager, Dependencies dependencies)
{
    std::shared_ptr<PathlogService> service(new PathlogService(std::move(contextManager), std::move(dependencies)));
    service->start();
    return service;
}

// Members initialise in the order the class declares them, not the order written here.
// m_contextManager therefore has to be declared before m_eventService, which uses it, and m_remote
// before m_dependencies, whose initialiser moves the argument that m_remote reads.
PathlogService::PathlogService(std::unique_ptr<PathlogContextManager> contextManager, Dependencies dependencies)
    : m_contextManager(std::move(contextManager))
    , m_eventService(*m_contextManager)
    , m_remote(dependencies.httpClient ? dependencies.httpClient : std::make_shared<QMNetworkHTTPClient>(),
          dependencies.baseURL.isEmpty() ? QUrl(Secrets::analyticsServiceURL()) : dependencies.baseURL)
    , m_dependencies(std::move(dependencies))
    , m_sendQueue(platform::DispatchQueue::serial(
          QStringLiteral("com.brindlecove.pathlog.send"), platform::QualityOfService::Utility))
{
    m_remote.pathlogUserAgent = userAgent();
    // This working flag changes with the network, while m_dependencies.timerEnabled keeps the
    // configured value to return to.
    m_timerEnabled = m_dependencies.timerEnabled;
}

void PathlogService::start()
{
    if (m_dependencies.watchNetwork) {
        // The handler holds a weak pointer so that the observation does not keep the service
        // alive; locking it keeps the service in place for the length of one call.
        std::weak_ptr<PathlogService> weak = weak_from_this();
        m_networkObservation = platform::NotificationCenter::defaultCenter().addObserver(
            QMReachabilityStatusDidChangeNotification, nullptr, {}, [weak](const platform::Notification&) {
                if (const auto service = weak.lock()) {
                    // A non-cellular link up is the usable path on this platform.
                    const bool reachable = QMNetworkMonitor::shared()->isReachableViaWiFi();
                    service->networkPathChanged(reachable, reachable);
                }
            });
    }
    // Each start gets a new random identity in upper case without braces (36 characters). It is
    // set before the timer is armed, and it becomes the earlier ID in the alias event if a user
    // signs in later.
    switchToAnonymousUser(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    resetTimer();
}

// Weak pointers no longer lock once destruction has begun, so a notification or timer that fires
// now finds no service and does nothing.
PathlogService::~PathlogService()
{
    m_networkObservation.reset();
    stopTimer();
}

// Serves both the event dates and the batch's "_rt" value, so an injected clock moves them
// together. It is called from tracking threads and from the send queue.
QDateTime PathlogService::now() const
{
    return m_dependencies.now ? m_dependencies.now() : QMClock::currentDateUtc();
}

// The name must not be empty; the assertion checks this only in builds with assertions on. The
// stored name is prefix, underscore and name, so "shop" and "opened" give "shop_opened".
void PathlogService::trackEventName(const QString& name, const PathlogProperties& customProperties)
{
    Q_ASSERT_X(!name.isEmpty(), "trackEventName", "Invalid parameter not satisfying: name.length > 0");
    QString fullName;
    std::optional<QString> username;
    std::optional<QString> userID;
    bool anonymous = true;
    PathlogProperties userProperties;
    {
        // Identity, prefix and user properties are copied under one lock so that an event cannot
        // mix two users. The lock ends before the storing call, which blocks on the store's queue.
        std::lock_guard lock(m_mutex);
        fullName = m_eventNamePrefix + QLatin1Char('_') + name;
        username = m_username;
        userID = m_userID;
        anonymous = m_anonymous;
        userProperties = m_userProperties;
    }
    // Device properties are read now and stored with the event, so they describe the moment of
    // tracking even if sending happens much later. An event that fails validation is logged and
    // dropped, and the caller is not told.
    m_eventService.createPathlogEvent(fullName, username, userID, userAgent(),
        anonymous ? PathlogEventUserTypeAnonymous : PathlogEventUserTypeAuthenticated, now(), customProperties,
        mutableDeviceProperties(), userProperties);
}

quint64 PathlogService::queuedEventCount()
{
    return m_eventService.numberOfPathlogEvents();
}

void PathlogService::clearQueuedEvents()
{
    m_eventService.clearPathlogEvents();
}

// Runs one round to its end on the calling thread, which is the send queue when the timer fires.
// The one-shot timer is stopped first and armed again on both ways out, so the next timed round
// starts a full interval after this one finishes.
void PathlogService::sendQueuedEvents()
{
    stopTimer();
    platform::NotificationCenter::defaultCenter().post(PathlogServiceWillSendQueuedEventsNotification);
    const std::optional<QList<PathlogEventRef>> events = m_eventService.oldestPathlogEvents(PathlogMaximumBatchSize);
    // A failed fetch is treated like an empty queue: nothing is sent and the next interval tries
    // again.
    if (!events || events->isEmpty()) {
        resetTimer();
        return;
    }
    // Built once, because the same object is used to leave out matching values and is then sent
    // with the batch. A second, newer copy could differ, and the omitted values would then be
    // filled in wrongly.
    const ordered_json common = commonProperties();
    ordered_json objects = ordered_json::array();
    for (const PathlogEventRef& event : *events)
        objects.push_back(dictionaryForPathlogEvent(*event, common));
    const QMStatus sent = m_remote.sendBatchOfEvents(objects, common);
    if (!sent) {
        PathlogLogError("PathlogService Error while remote calling: %@", sent.error());
        // The whole batch is counted, not a single culprit, and the records stay stored for
        // another try. With a limit of 10, a record is deleted at its tenth failed batch.
        m_eventService.incrementRetryCountForEvents(*events);
    } else {
        PathlogLogVerbose(
            "PathlogService sendQueuedEvents completed. Sent %@ events.", QString::number(events->size()));
        // Removal waits for a successful send; removing earlier would lose the batch on a failure.
        m_eventService.removePathlogEvents(*events);
    }
    // A backlog larger than PathlogMaximumBatchSize drains by one batch per interval.
    resetTimer();
    platform::NotificationCenter::defaultCenter().post(PathlogServiceDidSendQueuedEventsNotification);
}

void PathlogService::switchToAuthenticatedUser(
    const std::optional<QString>& username, const std::optional<QString>& userID, bool skipAliasEventCreation)
{
    Q_ASSERT_X(username.value_or(QString()).size() > 0 || userID.value_or(QString()).size() > 0,
        "switchToAuthenticatedUser", "Invalid parameter not satisfying: username.length > 0 || userID.length > 0");
    std::optional<QString> previous;
    {
        // Reading the old ID and writing the new identity under one lock means that no other
        // switch can slip in between and falsify the link.
        std::lock_guard lock(m_mutex);
        previous = m_userID;
        m_anonymous = false;
        m_username = username;
        m_userID = userID;
    }
    // The previous ID is whichever was current, anonymous or not. Going from "A1" to user "u7"
    // stores an alias event with userID "u7" and anonId "A1". This runs outside the lock because
    // storing blocks.
    if (!skipAliasEventCreation && previous && !previous->isEmpty())
        m_eventService.createPathlogEventForAliasingUser(username, userID, *previous);
}

void PathlogService::switchToAuthenticatedUser(const std::optional<QString>& username,
    const std::optional<QString>& userID, bool skipAliasEventCreation, const QString& token)
{
    // Called before the lock is taken because it locks m_mutex itself.
    switchToAuthenticatedUser(username, userID, skipAliasEventCreation);
    std::lock_guard lock(m_mutex);
    m_token = token;
}

// Drops the token but keeps the user properties, and makes no alias event. The username becomes
// present but empty, not missing.
void PathlogService::switchToAnonymousUser(const QString& anonymousID)
{
    Q_ASSERT_X(
        !anonymousID.isEmpty(), "switchToAnonymousUser", "Invalid parameter not satisfying: anonymousID.length > 0");
    std::lock_guard lock(m_mutex);
    m_anonymous = true;
    m_username = QString();
    m_userID = anonymousID;
    m_token.reset();
}

void PathlogService::resetTimer()
{
    std::lock_guard lock(m_mutex);
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
    // Tested after the old timer is cancelled, so calling this with the flag off also serves to
    // stop a pending send.
    if (!m_timerEnabled)
        return;
    std::weak_ptr<PathlogService> weak = weak_from_this();
    // Goes through a double duration to keep fractions of a second: 0.5 becomes 500,000,000
    // nanoseconds.
    const auto delay
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(m_queueSendInterval));
    m_timer = platform::DispatchTimer::oneShot(m_sendQueue, delay, [weak] {
        if (const auto service = weak.lock())
            service->sendQueuedEvents();
    });
    m_timer->start();
}

// Leaves m_timerEnabled alone, so this is only a pause: the next resetTimer() may arm a timer
// again.
void PathlogService::stopTimer()
{
    std::lock_guard lock(m_mutex);
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
}

bool PathlogService::isTimerPending() const
{
    std::lock_guard lock(m_mutex);
    return m_timer && !m_timer->isCancelled();
}

// The lock is released before resetTimer(), which takes it again. Time already waited is
// discarded: setting 30 after 20 seconds of a 60 second wait fires 30 seconds from now.
void PathlogService::setQueueSendInterval(double seconds)
{
    {
        std::lock_guard lock(m_mutex);
        m_queueSendInterval = seconds;
    }
    resetTimer();
}

double PathlogService::queueSendInterval() const
{
    std::lock_guard lock(m_mutex);
    return m_queueSendInterval;
}

void PathlogService::setRemoteCallsEnabled(bool enabled)
{
    {
        std::lock_guard lock(m_mutex);
        m_remoteCallsEnabled = enabled;
    }
    if (enabled)
        resetTimer();
    else
        stopTimer();
}

// Device information is updated on every call, but the timer is touched only when reachability
// changes. Rearming on repeated reports would keep pushing the next send back.
void PathlogService::networkPathChanged(bool online, bool wifi)
{
    m_deviceInformation.setIsWiFiConnected(wifi);
    m_deviceInformation.setIsOnline(online);
    bool rearm = false;
    {
        std::lock_guard lock(m_mutex);
        if (online && !m_isHostReachable) {
            PathlogLogVerbose(QStringLiteral("Pathlog host is available. Enabling timer."));
            m_isHostReachable = true;
            // Returns to the configured value, not plainly to true, so a service created without a
            // timer stays without one.
            m_timerEnabled = m_dependencies.timerEnabled;
            rearm = true;
        } else if (!online && m_isHostReachable) {
            PathlogLogVerbose(QStringLiteral("Pathlog host is unavailable. Disabling timer."));
            m_isHostReachable = false;
            m_timerEnabled = false;
            // Needed when going offline too, since resetTimer() is what cancels the pending timer
            // once the flag is off.
            rearm = true;
        }
    }
    if (rearm)
        resetTimer();
}

// Applies to events tracked from now on; stored events already contain the earlier prefix in their
// names.
void PathlogService::setEventNamePrefix(const QString& prefix)
{
    std::lock_guard lock(m_mutex);
    m_eventNamePrefix = prefix;
}

QString PathlogService::eventNamePrefix() const
{
    std::lock_guard lock(m_mutex);
    return m_eventNamePrefix;
}

// Unlike the prefix, this is read when a batch is built, so a change also affects events already
// in the store.
void PathlogService::setAnonymousUserTypeKey(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_anonymousUserTypeKey = key;
}

void PathlogService::setAuthenticatedUserTypeKey(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_authenticatedUserTypeKey = key;
}

void PathlogService::setPlatform(const std::optional<QString>& platform)
{
    std::lock_guard lock(m_mutex);
    m_platform = platform;
}

QString PathlogService::platformForVariora() const
{
    std::lock_guard lock(m_mutex);
    // Only an unset platform falls back to the prefix; one set to an empty string is returned as
    // it is.
    return m_platform ? *m_platform : m_eventNamePrefix;
}

// No value means remove the key. Events copy these properties when tracked, so a change does not
// reach those already stored.
void PathlogService::setUserProperty(const QString& key, const std::optional<QString>& value)
{
    std::lock_guard lock(m_mutex);
    if (value)
        m_userProperties.insert(key, *value);
    else
        m_userProperties.remove(key);
}

PathlogProperties PathlogService::userProperties() const
{
    std::lock_guard lock(m_mutex);
    return m_userProperties;
}

bool PathlogService::isAnonymous() const
{
    std::lock_guard lock(m_mutex);
    return m_anonymous;
}

std::optional<QString> PathlogService::userID() const
{
    std::lock_guard lock(m_mutex);
    return m_userID;
}

std::optional<QString> PathlogService::username() const
{
    std::lock_guard lock(m_mutex);
    return m_username;
}

std::optional<QString> PathlogService::token() const
{
    std::lock_guard lock(m_mutex);
    return m_token;
}

ordered_json PathlogService::immutableDeviceProperties() const
{
    const PathlogDeviceInformation& info = m_deviceInformation;
    ordered_json props = ordered_json::object();
    // The time at which the batch is built, separate from each event's own timestamp.
    props["_rt"] = millisecondsSince1970(now());
    props["device_info_app_version_code"] = textJSON(orUnknown(info.appBuild()));
    props["device_info_app_build_configuration"] = textJSON(info.appBuildConfiguration());
    props["device_info_app_name"] = textJSON(orUnknown(info.appName()));
    props["device_info_app_version"] = textJSON(orUnknown(info.appVersion()));
    props["device_info_brand"] = textJSON(info.brand());
    props["device_info_manufacturer"] = textJSON(info.manufacturer());
    props["device_info_model"] = textJSON(orUnknown(info.model()));
    props["device_info_os"] = textJSON(info.os());
    props["device_info_os_version"] = textJSON(info.version());
    props["device_info_display_height"] = numberJSON(info.displayHeight());
    props["device_info_display_width"] = numberJSON(info.displayWidth());
    props["_lg"] = textJSON(info.deviceLanguage());
    props["_via_ua"] = textJSON(userAgent());
    return props;
}

// Called both when tracking and when building a batch. Both calls have to use the same keys and
// value forms, because addDiffering compares the two results to decide what an event must carry
// itself.
PathlogProperties PathlogService::mutableDeviceProperties() const
{
    const PathlogDeviceInformation& info = m_deviceInformation;
    return {
        { QStringLiteral("device_info_current_network_operator"), info.currentNetworkOperator() },
        { QStringLiteral("device_info_phone_radio_type"), info.currentNetworkRadioType() },
        { QStringLiteral("device_info_wifi_connected"), yesNo(info.isWiFiConnected()) },
        { QStringLiteral("device_info_is_online"), yesNo(info.isOnline()) },
        { QStringLiteral("device_info_voiceover_enabled"), yesNo(info.isVoiceOverEnabled()) },
        { QStringLiteral("device_info_apple_watch_connected"), yesNo(info.isAppleWatchConnected()) },
        { QStringLiteral("device_info_status_bar_height"), QVariant(float(info.statusBarHeight())) },
        { QStringLiteral("device_info_orientation"), info.orientation() },
        { QStringLiteral("device_info_preferred_content_size_category"),
            orUnknown(info.preferredContentSizeCategory()) },
        { QStringLiteral("device_info_is_accessibility_category"), yesNo(info.isAccessibilityCategory()) },
    };
}

ordered_json PathlogService::commonProperties() const
{
    ordered_json common = immutableDeviceProperties();
    const PathlogProperties device = mutableDeviceProperties();
    for (const auto& [key, value] : device.entries())
        common[key.toString().toStdString()] = variantJSON(value);
    return common;
}

ordered_json PathlogService::dictionaryForPathlogEvent(const PathlogEvent& event, const ordered_json& commonProps) const
{
    QString anonymousKey;
    QString authenticatedKey;
    {
        // Held only to copy the two keys; everything else comes from the event, so a later
        // identity switch does not alter who it is reported for.
        std::lock_guard lock(m_mutex);
        anonymousKey = m_anonymousUserTypeKey;
        authenticatedKey = m_authenticatedUserTypeKey;
    }
    // Any user type other than authenticated is sent with the anonymous key.
    const bool authenticated = event.userType == PathlogEventUserTypeAuthenticated;
    ordered_json object = ordered_json::object();
    object[PathlogEventNameKey.toStdString()] = textJSON(event.eventName);
    object[PathlogTimestampKey.toStdString()] = millisecondsSince1970(event.date);
    object[PathlogUserTypeKey.toStdString()] = textJSON(authenticated ? authenticatedKey : anonymousKey);
    // A missing ID leaves the key out instead of sending null.
    if (event.userID)
        object[PathlogUserIDKey.toStdString()] = textJSON(*event.userID);
    if (authenticated && event.username)
        object[PathlogUsernameKey.toStdString()] = textJSON(*event.username);
    // The order matters when one key occurs in several sets, since a later write replaces an
    // earlier one: custom 1 and user 2 send 2. A later value equal to the common one is skipped
    // and leaves the earlier value standing.
    addDiffering(object, event.customProperties, commonProps);
    addDiffering(object, event.userProperties, commonProps);
    addDiffering(object, event.deviceProperties, commonProps);
    const std::string agentKey = PathlogUserAgentKey.toStdString();
    if (event.userAgent && !event.userAgent->isEmpty()) {
        const auto common = commonProps.find(agentKey);
        // The agent is sent per event only when the common properties lack it or differ, as for an
        // event stored under an earlier user agent.
        if (common == commonProps.end() || *common != textJSON(*event.userAgent))
            object[agentKey] = textJSON(*event.userAgent);
    }
    return object;
}
