// The crash-reporting front end: configuring the client from the data provider, the beforeSend
// filter, and test errors.
#include "core/services/CrashReporting/CrashLogging.h"

#include "core/services/Analytics/Pathlog/PathlogLogging.h"
#include "core/services/CrashReporting/EventLoggingAttachment.h"
#include "core/sync/EncryptedLogs/EventLoggingProtocols.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QLocale>

#include <mutex>

namespace {

// A static inside a function is created on first use, and C++ makes that creation thread-safe. The
// mutex therefore exists for any caller, even one that runs during static initialisation.
std::mutex& currentCrashLoggingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared slot itself, so hold currentCrashLoggingMutex() for as long
// as the reference is read or written.
std::shared_ptr<CrashLogging>& currentCrashLoggingStorage()
{
    static std::shared_ptr<CrashLogging> current;
    return current;
}

// The language code of the current locale; none for the C locale.
std::optional<QString> crashLoggingLanguageCode()
{
    const QLocale locale;
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return std::nullopt;
    const QString code = QLocale::languageToCode(locale.language());
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

// Converts a timeout in seconds to whole milliseconds: 1.5 becomes 1500 and a negative value
// becomes 0. Fractions of a millisecond are cut off, so 0.0004 also gives 0.
std::chrono::milliseconds crashLoggingMilliseconds(double seconds)
{
    return std::chrono::milliseconds(static_cast<qint64>(std::max(0.0, seconds) * 1000.0));
}

} // namespace

// Copies only the fields that are present, so a missing email stays missing instead of becoming an
// empty string. Additional user data is not filled in here; setNeedsDataRefresh adds it.
FaultlineUser faultlineUserFor(const PathlogUser& user)
{
    FaultlineUser record;
    if (user.userID)
        record.userID = user.userID;
    if (user.email)
        record.email = user.email;
    if (user.username)
        record.username = user.username;
    return record;
}

// A title of "Test" with code 7 reads "Test (code 7)".
QString FaultlineTestError::errorDescription() const
{
    return title + QStringLiteral(" (code ") + QString::number(code) + QLatin1Char(')');
}

QMError FaultlineTestError::error() const
{
    return QMError::withDescription(domain, Code(code), errorDescription());
}

// Only stores its arguments; nothing is reported until start() is called. The event logging may be
// null, in which case events go out without a log file.
CrashLogging::CrashLogging(std::shared_ptr<CrashLoggingDataProvider> dataProvider,
    std::shared_ptr<EventLogging> eventLogging, double flushTimeout, std::shared_ptr<QMHTTPClient> http)
    : m_dataProvider(std::move(dataProvider))
    , m_eventLogging(std::move(eventLogging))
    , m_flushTimeout(flushTimeout)
    , m_http(std::move(http))
{
}

// Returns a copy of the pointer made under the lock, so the instance stays alive for the caller
// even if a later start() replaces it. The result is null until a start() has succeeded.
std::shared_ptr<CrashLogging> CrashLogging::current()
{
    std::lock_guard lock(currentCrashLoggingMutex());
    return currentCrashLoggingStorage();
}

// The object must already be owned by a shared_ptr. Otherwise the weak pointer taken below would
// be empty and shared_from_this() would throw.
QMResult<std::shared_ptr<CrashLogging>> CrashLogging::start()
{
    // The DSN is checked first, so that a malformed one is returned as an error before the client
    // is touched.
    if (const QMStatus parsed = FaultlineClient::parseDSN(m_dataProvider->reportingDSN()); !parsed)
        return parsed.error();

    const std::weak_ptr<CrashLogging> weakSelf = weak_from_this();
    const std::shared_ptr<CrashLoggingDataProvider> provider = m_dataProvider;
    const QMStatus started = FaultlineClient::shared().start(
        [&](FaultlineOptions& options) {
            options.dsn = provider->reportingDSN();
            options.debug = false;
            options.diagnosticLevel = FaultlineLevel::error;
            options.environment = provider->environmentName();
            options.releaseName = provider->releaseName();
            options.enableAutoSessionTracking = provider->shouldEnableAutomaticSessionTracking();
            // The callback holds the object weakly, so the client's options do not keep it alive.
            // Once the object is gone its filter cannot run, and the event is dropped instead of
            // being sent without the opt-out check.
            options.beforeSend = [weakSelf](std::optional<FaultlineEvent> event) -> std::optional<FaultlineEvent> {
                const std::shared_ptr<CrashLogging> self = weakSelf.lock();
                return self ? self->beforeSend(std::move(event)) : std::nullopt;
            };
            options.attachStacktrace = true;
            options.enableAutoPerformanceTracking = enableAutoPerformanceTracking(*provider);
            // The sampler asks the provider again on each call, so a changed answer takes effect
            // while running. The profiling rate and the tracking switches are read once, when the
            // options are filled in.
            options.tracesSampler = [provider] { return tracesSampler(*provider)(); };
            options.profilesSampleRate = profilingRate(*provider);
            options.enableNetworkTracking = enableNetworkTracking(*provider);
            options.enableFileIOTracing = enableFileIOTracking(*provider);
            options.enableCoreDataTracing = enableCoreDataTracking(*provider);
        },
        m_http);
    // Leaves before the slot is written, so a failed start keeps the earlier current instance, if
    // there is one.
    if (!started)
        return started.error();

    std::shared_ptr<CrashLogging> self = shared_from_this();
    {
        std::lock_guard lock(currentCrashLoggingMutex());
        currentCrashLoggingStorage() = self;
    }
    // Looks up the current instance for each error instead of capturing this one, so errors go to
    // the newest instance after another start().
    setEventLoggingDefaultErrorLogger([](const QMError& error, const QVariantMap& userInfo) {
        if (const std::shared_ptr<CrashLogging> current = CrashLogging::current())
            current->logError(error, userInfo, FaultlineLevel::error);
    });
    return self;
}

// Returning no event cancels the sending. The opt-out is tested before user data or log files are
// added, so for a user who opted out none of that is gathered.
std::optional<FaultlineEvent> CrashLogging::beforeSend(std::optional<FaultlineEvent> event)
{
    PathlogLogDebug(QStringLiteral("📜 Firing `beforeSend`"));
    if (m_dataProvider->userDidOptOut()) {
        PathlogLogDebug(QStringLiteral("📜 Events will not be sent because user has opted-out."));
        return std::nullopt;
    }
    if (!event)
        return std::nullopt;

    if (!event->tags)
        event->tags = QMap<QString, QString>();
    // The tag is removed when no language is known; otherwise a locale already on the event would
    // go out as if it were current.
    if (const std::optional<QString> language = crashLoggingLanguageCode())
        event->tags->insert(QStringLiteral("locale"), *language);
    else
        event->tags->remove(QStringLiteral("locale"));
    event->tags->insert(QStringLiteral("app.state"), QStringLiteral("unknown"));

    // The user on the event is replaced or cleared, never merged, so it reflects the provider's
    // answer at sending time and not what the event carried before.
    if (const std::optional<PathlogUser> user = m_dataProvider->crashReportUser())
        event->user = faultlineUserFor(*user);
    else
        event->user.reset();

    if (!m_eventLogging)
        PathlogLogDebug(QStringLiteral("📜 Cancelling log file attachment – Event Logging is not initialized"));
    else
        attachLogToEvent(*m_eventLogging, *event);
    return event;
}

void CrashLogging::crash()
{
    FaultlineClient::shared().crash();
}

// The message comes from the underlying error if there is one, while code and domain come from the
// outer error. Extras are merged in order and later ones win: the given userInfo, then code and
// domain, then the error's own userInfo. With {a: 1} passed in and {a: 2} on the error, the event
// carries a = 2.
void CrashLogging::logError(const QMError& error, const std::optional<QVariantMap>& userInfo, FaultlineLevel level)
{
    FaultlineEvent event;
    event.level = level;
    const std::optional<QMError> underlying = error.underlyingError();
    event.message = underlying ? underlying->description() : error.description();
    QVariantMap extra = userInfo ? *userInfo : error.userInfo();
    extra.insert(QStringLiteral("error-code"), error.code());
    extra.insert(QStringLiteral("error-domain"), error.domain());
    for (auto it = error.userInfo().cbegin(); it != error.userInfo().cend(); ++it)
        extra.insert(it.key(), it.value());
    event.extra = extra;
    event.timestamp = QMClock::currentDateUtc();
    FaultlineClient::shared().captureEvent(std::move(event));
}

void CrashLogging::logMessage(
    const QString& message, const std::optional<QVariantMap>& properties, FaultlineLevel level)
{
    FaultlineEvent event;
    event.level = level;
    event.message = message;
    event.extra = properties;
    event.timestamp = QMClock::currentDateUtc();
    FaultlineClient::shared().captureEvent(std::move(event));
}

void CrashLogging::logErrorImmediately(const QMError& error, const std::optional<QVariantMap>& userInfo,
    FaultlineLevel level, std::function<void()> callback)
{
    logErrorsImmediately({ error }, userInfo, level, std::move(callback));
}

// The errors are captured on the calling thread, but the flush, which may wait up to the timeout,
// runs on a global queue. The callback runs on that queue after the flush, whether or not
// everything was delivered, and also when the list is empty. The block copies the timeout rather
// than this, so the object need not outlive it.
void CrashLogging::logErrorsImmediately(const QList<QMError>& errors, const std::optional<QVariantMap>& userInfo,
    FaultlineLevel level, std::function<void()> callback)
{
    for (const QMError& error : errors) {
        FaultlineClient::shared().captureError(error, [&](FaultlineScope& scope) {
            scope.extra = userInfo;
            scope.level = level;
        });
    }
    platform::DispatchQueue::global(platform::QualityOfService::Default)
        .async([timeout = crashLoggingMilliseconds(m_flushTimeout), callback = std::move(callback)] {
            FaultlineClient::shared().flush(timeout);
            if (callback)
                callback();
        });
}

// Captures first and then flushes on the calling thread, which is blocked until the events are out
// or the timeout is reached. Use logErrorImmediately where the caller must not wait.
void CrashLogging::logErrorAndWait(
    const QMError& error, const std::optional<QVariantMap>& userInfo, FaultlineLevel level)
{
    FaultlineClient::shared().captureError(error, [&](FaultlineScope& scope) {
        scope.extra = userInfo;
        scope.level = level;
    });
    flushClient();
    PathlogLogDebug(QStringLiteral("💥 Events flush completed. When using Faultline, this either means all events "
                                   "were sent or that the flush timeout was reached."));
}

void CrashLogging::setNeedsDataRefresh()
{
    const std::optional<PathlogUser> user = m_dataProvider->crashReportUser();
    if (!user) {
        // An empty record takes the place of the previous user, so that later reports are not tied
        // to someone who is no longer signed in.
        FaultlineClient::shared().setUser(FaultlineUser {});
        return;
    }
    FaultlineUser record = faultlineUserFor(*user);
    record.data = m_dataProvider->additionalUserData();
    FaultlineClient::shared().setUser(record);
}

void CrashLogging::flushClient() const
{
    FaultlineClient::shared().flush(crashLoggingMilliseconds(m_flushTimeout));
}
