#pragma once
// A link to view or edit an entry can arrive before the entry does (made by
// another program or device moments earlier). The dispatcher then hands the
// link here: one observer per link waits for that entry to be inserted.
// Within 5 seconds the link is carried out as if it had just been opened;
// later, within 300 seconds, the user is told "Your entry is now
// available." (a notification whose click opens it); after that the link
// is dropped. An observer whose entry never comes waits until the process
// ends.
//
// Main thread only; insertions may be reported on the context's queue and
// are handled on the main queue.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMEntryChangeHandler;
class QMEntryObserver;

namespace platform {
class ManagedObjectContext;
}

struct QMXObservedEntryURLInfo {
    QString entryID;
    QDateTime date;
    QUrl url;
};

class QMXEntryURLObserver {
public:
    // What the observers reach; each part may be replaced (tests).
    struct Environment {
        std::function<QDateTime()> now;
        // The link carried out now, with no waiting for later.
        std::function<void(const QUrl&)> dispatch;
        // The late notice: its body and the entry it opens.
        std::function<void(const QString& body, const QString& entryID)> postNotification;
        // Asks the desktop for leave to notify (a no-op where none is asked).
        std::function<void()> ensureNotificationSettings;
        // Where the entry is looked up.
        std::function<platform::ManagedObjectContext*()> mainContext;
    };
    static void setEnvironment(Environment environment);

    // Starts waiting for the entry of `url` ("entryId" in its query),
    // watching insertions in `context`.
    static void observeURL(const QUrl& url, platform::ManagedObjectContext& context);
    // The waiting observers, oldest first.
    static QList<const QMXEntryURLObserver*> waiting();
    // Ends every wait (tests).
    static void removeAll();

    const QMXObservedEntryURLInfo& observedURL() const { return m_observedURL; }

    static constexpr double openingSeconds = 5.0;
    static constexpr double noticeSeconds = 300.0;
    // "kEntryCreatedKey", "kEntryAvailableIdentifier".
    static const QString entryCreatedKey;
    static const QString entryAvailableIdentifier;

    ~QMXEntryURLObserver();

private:
    QMXEntryURLObserver(QMXObservedEntryURLInfo info, platform::ManagedObjectContext& context);
    void entriesWereInserted();

    QMXObservedEntryURLInfo m_observedURL;
    std::shared_ptr<QMEntryChangeHandler> m_handler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
};
