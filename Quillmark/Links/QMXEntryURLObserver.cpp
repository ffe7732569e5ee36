// Waiting for a linked entry that has not arrived yet, then opening it or giving up.
#include "Quillmark/Links/QMXEntryURLObserver.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Body/QMURLQueryParameters.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMEntryChangeHandler.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <vector>

const QString QMXEntryURLObserver::entryCreatedKey = QStringLiteral("kEntryCreatedKey");
const QString QMXEntryURLObserver::entryAvailableIdentifier = QStringLiteral("kEntryAvailableIdentifier");

namespace {

// Shared by all observers and read when it is needed, so a new environment also applies to those
// already waiting. Its functions may be empty, and each use checks for that.
QMXEntryURLObserver::Environment& environment()
{
    static QMXEntryURLObserver::Environment shared;
    return shared;
}

// The process-wide list; an observer lives exactly while it is here.
std::vector<std::unique_ptr<QMXEntryURLObserver>>& observers()
{
    static std::vector<std::unique_ptr<QMXEntryURLObserver>> list;
    return list;
}

} // namespace

void QMXEntryURLObserver::setEnvironment(Environment environment)
{
    ::environment() = std::move(environment);
}

QMXEntryURLObserver::QMXEntryURLObserver(QMXObservedEntryURLInfo info, platform::ManagedObjectContext& context)
    : m_observedURL(std::move(info))
    , m_handler(std::make_shared<QMEntryChangeHandler>())
{
    // A plain pointer that keeps nothing alive. The queued block may only compare it until it has
    // been found in the list.
    QMXEntryURLObserver* self = this;
    m_handler->entriesWereInserted = [self] {
        // Handled on the main queue; the observer may be gone by then.
        platform::DispatchQueue::main().async([self] {
            for (const std::unique_ptr<QMXEntryURLObserver>& observer : observers()) {
                if (observer.get() == self) {
                    // The call may erase this observer from the list being walked, so the loop
                    // must be left at once.
                    self->entriesWereInserted();
                    return;
                }
            }
        });
    };
    // Made last, once the handler has its callback, so no insertion can be reported to a handler
    // without one.
    m_entryObserver = std::make_unique<QMEntryObserver>(&context, m_handler);
}

QMXEntryURLObserver::~QMXEntryURLObserver() = default;

void QMXEntryURLObserver::observeURL(const QUrl& url, platform::ManagedObjectContext& context)
{
    const Environment& env = ::environment();
    // Runs before the URL is examined, so it happens even for a link without an entry ID.
    if (env.ensureNotificationSettings)
        env.ensureNotificationSettings();
    const std::optional<QString> entryID = QMURLQueryParameters::queryValueForName(url, QStringLiteral("entryId"));
    // A missing and an empty ID are treated alike: logged, with no observer made, since nothing
    // could ever match it.
    if (!entryID || entryID->isEmpty()) {
        QMXLogError("No entry ID found in url: %@", url.toString());
        return;
    }
    const QDateTime now = env.now ? env.now() : QMClock::currentDateUtc();
    // No check for duplicates: the same link followed twice gives two observers, each with its own
    // start time.
    observers().push_back(
        std::unique_ptr<QMXEntryURLObserver>(new QMXEntryURLObserver({ *entryID, now, url }, context)));
}

QList<const QMXEntryURLObserver*> QMXEntryURLObserver::waiting()
{
    // The pointers are borrowed and hold only until their observer leaves the list.
    QList<const QMXEntryURLObserver*> list;
    for (const std::unique_ptr<QMXEntryURLObserver>& observer : observers())
        list.append(observer.get());
    return list;
}

void QMXEntryURLObserver::removeAll()
{
    // Destroys the observers. A block still queued on the main queue then finds no match and does
    // nothing.
    observers().clear();
}

void QMXEntryURLObserver::entriesWereInserted()
{
    const Environment& env = ::environment();
    platform::ManagedObjectContext* context = env.mainContext ? env.mainContext() : nullptr;
    // Any insertion leads here, not just that of the wanted entry. Until that one can be found,
    // the observer stays in the list and waits for the next.
    if (!context || !QMEntryQueries::entryForUUID(m_observedURL.entryID, *context))
        return;
    const QDateTime now = env.now ? env.now() : QMClock::currentDateUtc();
    // Dividing by 1000.0 keeps the fraction: 1500 ms is 1.5 seconds.
    const double elapsed = m_observedURL.date.msecsTo(now) / 1000.0;
    // Three outcomes by waiting time: below openingSeconds the link opens, from there up to
    // noticeSeconds a notification is posted, and from noticeSeconds on nothing is shown. In all
    // three the observer is removed. The time is looked at only when entries arrive; no timer ends
    // the wait.
    if (elapsed < openingSeconds) {
        if (env.dispatch)
            env.dispatch(m_observedURL.url);
    } else if (elapsed < noticeSeconds) {
        if (env.postNotification)
            env.postNotification(
                QMMainLocalizedString(QStringLiteral("Your entry is now available.")), m_observedURL.entryID);
    }
    // The first occurrence goes, and with it this observer.
    std::vector<std::unique_ptr<QMXEntryURLObserver>>& list = observers();
    const auto found
        = std::find_if(list.begin(), list.end(), [this](const auto& observer) { return observer.get() == this; });
    // Erasing destroys this object, so it has to be the last step, with no member touched
    // afterwards.
    if (found != list.end())
        list.erase(found);
}
