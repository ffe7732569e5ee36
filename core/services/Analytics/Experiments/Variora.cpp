// The experiment client: the shared instance, registering experiments, and the cached assignments
// with their remaining lifetime in user defaults.
#include "core/services/Analytics/Experiments/Variora.h"

#include "core/entities/Entries/Concealment/QMAutomaticReconcealer.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <mutex>

namespace {

// Caches experiment assignments in user defaults and fetches new ones once their lifetime has run
// out. Creating a client makes it the shared one and ties it to the application becoming active. A
// refresh goes through the service to store, which writes the three cache entries; lookups read
// those entries and never start a fetch.
std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold sharedMutex while reading or replacing the pointer, as shared and create do.
std::shared_ptr<Variora>& sharedSlot()
{
    static std::shared_ptr<Variora> client;
    return client;
}

} // namespace

std::shared_ptr<Variora> Variora::shared()
{
    std::lock_guard lock(sharedMutex());
    return sharedSlot();
}

void Variora::configure(const QString& platform, const std::optional<QString>& oAuthToken,
    const std::optional<QString>& userAgent, const std::optional<QString>& anonId)
{
    create(VarioraConfiguration { platform, oAuthToken, userAgent, anonId });
}

Variora::Variora(std::shared_ptr<VarioraService> service, Dependencies dependencies)
    : m_service(std::move(service))
    , m_dependencies(std::move(dependencies))
{
}

std::shared_ptr<Variora> Variora::create(
    const VarioraConfiguration& configuration, std::shared_ptr<VarioraService> service, Dependencies dependencies)
{
    // The service's dependencies are read here, before the next statement moves the whole
    // structure away.
    if (!service)
        service = std::make_shared<VarioraService>(configuration, dependencies.service);
    // The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
    // also what makes weak_from_this work in refresh.
    std::shared_ptr<Variora> client(new Variora(std::move(service), std::move(dependencies)));
    // This takes sharedMutex itself, so it must come before the lock below; the mutex is not
    // recursive.
    const std::shared_ptr<Variora> previous = shared();
    const QStringList inherited = previous ? previous->m_experimentNames : QStringList();
    client->m_experimentNames = inherited;
    // The service builds its request from its own list, so both copies must be kept equal. A
    // service passed in loses the names it had, even when nothing is inherited.
    client->m_service->experimentNames = inherited;
    // The client owns the observation, so a strong pointer in its callback would keep the client
    // alive for good.
    std::weak_ptr<Variora> weak = client;
    client->m_foregroundObservation = platform::NotificationCenter::defaultCenter().addObserver(
        QMApplicationWillBecomeActiveNotification, nullptr, {}, [weak](const platform::Notification&) {
            if (const auto alive = weak.lock())
                alive->applicationWillEnterForeground();
        });
    std::lock_guard lock(sharedMutex());
    // previous is released after the lock, so if it is the last owner of the old client, that
    // client is destroyed outside the mutex.
    sharedSlot() = client;
    return client;
}

platform::UserDefaults& Variora::defaults() const
{
    return m_dependencies.defaults ? *m_dependencies.defaults : platform::UserDefaults::standard();
}

QDateTime Variora::now() const
{
    return m_dependencies.now ? m_dependencies.now() : QMClock::currentDateUtc();
}

void Variora::registerExperiments(const QStringList& experiments)
{
    m_experimentNames = experiments;
    m_service->experimentNames = experiments;
}

double Variora::remainingLifetime() const
{
    const QVariant stored = defaults().objectForKey(ttlDateKey);
    if (stored.typeId() != QMetaType::QDateTime)
        return 0;
    // Negative once the date has passed: 30 seconds before it gives 30.0, 10 seconds after it
    // gives -10.0. Callers treat zero and below as expired.
    return double(now().msecsTo(stored.toDateTime())) / 1000.0;
}

void Variora::refreshIfNeeded(std::function<void()> completion)
{
    if (remainingLifetime() <= 0) {
        refresh(std::move(completion));
        return;
    }
    // With a valid cache the completion runs at once, before this method returns.
    if (completion)
        completion();
}

void Variora::applicationWillEnterForeground()
{
    if (remainingLifetime() <= 0)
        refresh({});
}

void Variora::refresh(std::function<void()> completion)
{
    // A pending fetch does not keep the client alive. If the client is gone or the fetch failed,
    // nothing is stored, but the completion still runs.
    std::weak_ptr<Variora> weak = weak_from_this();
    m_service->fetchAssignments([weak, completion = std::move(completion)](std::optional<Assignments> assignments) {
        const auto client = weak.lock();
        if (client && assignments)
            client->store(*assignments);
        if (completion)
            completion();
    });
}

// Replaces the whole cache, so experiments missing from the reply disappear. A reply with ttl 60,
// a="treatment" and b=null stores the variation a, the enrolled names a and b, and an expiry 60
// seconds after storing rather than after the request.
void Variora::store(const Assignments& assignments)
{
    QVariantMap variations;
    QVariantList enrolled;
    for (auto it = assignments.variations.constBegin(); it != assignments.variations.constEnd(); ++it) {
        if (it.value())
            variations.insert(it.key(), *it.value());
        enrolled.append(it.key());
    }
    defaults().setObjectForKey(variations, assignmentsKey);
    defaults().setObjectForKey(now().addSecs(assignments.ttl), ttlDateKey);
    defaults().setObjectForKey(enrolled, enrolledKey);
}

std::optional<Variation> Variora::experiment(const QString& name) const
{
    const QVariant stored = defaults().objectForKey(assignmentsKey);
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    const QVariant value = map.value(name);
    // An unknown name yields an invalid value, so this one test covers both a missing entry and
    // one of the wrong type. Expiry is not checked: old assignments stay in use until replaced.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return Variation::fromText(value.toString());
}

bool Variora::isEnrolled(const QString& name) const
{
    const QVariant stored = defaults().objectForKey(enrolledKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return false;
    for (const QVariant& element : stored.toList()) {
        if (element.typeId() == QMetaType::QString && element.toString() == name)
            return true;
    }
    return false;
}

bool Variora::enrolledArrayExists() const
{
    // True for a stored empty list too, which isEnrolled cannot tell from no list at all.
    return defaults().objectForKey(enrolledKey).isValid();
}
