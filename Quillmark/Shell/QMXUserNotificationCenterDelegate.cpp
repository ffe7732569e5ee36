// The "Your entry is now available." notification with its "Open" action, and opening the entry on
// click.
#include "Quillmark/Shell/QMXUserNotificationCenterDelegate.h"

#include "Quillmark/Links/QMXEntryURLObserver.h"
#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Connects late entry links to desktop notifications and clicks on those to opening the entry.
// install gives QMXEntryURLObserver callbacks that dispatch links and post notices through one
// shared delegate. postEntryAvailable delivers a notice after a delay and files the entry's ID
// under the identifier it receives; didReceiveResponse uses that identifier to find the entry
// again, checks that it exists and opens it. This helper gives the main context, or null while
// there is no shared data model.
platform::ManagedObjectContext* mainContext()
{
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    return model ? &model->mainContext() : nullptr;
}

} // namespace

QMXUserNotificationCenterDelegate::Environment QMXUserNotificationCenterDelegate::Environment::application()
{
    Environment environment;
    environment.entryExists = [](const QString& entryID) {
        platform::ManagedObjectContext* context = mainContext();
        // Without a data model there is no context, and the entry counts as absent.
        return context && QMEntryQueries::entryForUUID(entryID, *context) != nullptr;
    };
    environment.openEntry = [](const QString& entryID) {
        QMXQuillmarkURLDispatcher(QMXQuillmarkURLDispatcher::applicationEnvironment())
            .handleQuillmarkURL(QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(entryID).toString(), false);
    };
    return environment;
}

QMXUserNotificationCenterDelegate::QMXUserNotificationCenterDelegate(
    Environment environment, QMXDesktopNotificationCenter* center, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_center(center)
{
    // A delegate without a centre can be built, but it receives no clicks and posts nothing.
    if (m_center)
        connect(m_center, &QMXDesktopNotificationCenter::activated, this,
            &QMXUserNotificationCenterDelegate::didReceiveResponse);
}

void QMXUserNotificationCenterDelegate::install()
{
    // A guarded pointer, so it turns null once the delegate is destroyed and does not dangle.
    // Calling again while the delegate lives does nothing; a call made before the application
    // object exists also does nothing, and a later one can still install.
    static QPointer<QMXUserNotificationCenterDelegate> installed;
    if (installed || !QCoreApplication::instance())
        return;
    auto* center = new QMXDesktopNotificationCenter(
        QStringLiteral("quillmark"), QDBusConnection::sessionBus(), QCoreApplication::instance());
    // The centre is the delegate's parent and the application is the centre's, so they are
    // destroyed together and the delegate's plain pointer to the centre holds for its whole life.
    installed = new QMXUserNotificationCenterDelegate(Environment::application(), center, center);
    QMXEntryURLObserver::Environment observing;
    observing.dispatch = [](const QUrl& url) {
        QMXQuillmarkURLDispatcher(QMXQuillmarkURLDispatcher::applicationEnvironment())
            .handleQuillmarkURL(url.toString(QUrl::FullyEncoded), false);
    };
    observing.postNotification = [](const QString& body, const QString& entryID) {
        // Reads the static pointer at the time of posting, so a notice asked for after the
        // delegate is gone is dropped.
        if (installed)
            installed->postEntryAvailable(body, entryID);
    };
    observing.mainContext = &mainContext;
    QMXEntryURLObserver::setEnvironment(std::move(observing));
}

void QMXUserNotificationCenterDelegate::postEntryAvailable(const QString& body, const QString& entryID)
{
    QPointer<QMXUserNotificationCenterDelegate> weakSelf = this;
    // With this object as the timer's context, the call is dropped if the object is destroyed
    // during the delay. The text and ID are copied, as the caller's references may be gone by
    // then.
    QTimer::singleShot(m_environment.delayMilliseconds, this, [weakSelf, body, entryID] {
        if (!weakSelf || !weakSelf->m_center)
            return;
        const uint identifier = weakSelf->m_center->deliver(QStringLiteral("Quillmark"), body,
            QMMainLocalizedString(
                QStringLiteral("Open"), QStringLiteral("Action of the entry-available notification")));
        // Zero means that no notice was delivered, so there is no identifier a click could come
        // back with.
        if (identifier != 0)
            weakSelf->m_entries.insert(identifier, entryID);
    });
}

void QMXUserNotificationCenterDelegate::didReceiveResponse(uint identifier)
{
    // Notifications of other kinds open nothing.
    const auto found = m_entries.constFind(identifier);
    if (found == m_entries.constEnd())
        return;
    // Copied out of the hash, so the ID stays valid even if the callbacks lead to changes in
    // m_entries.
    const QString entryID = found.value();
    // Existence is checked at the click, since the entry may have gone since the notice was
    // posted. An unset check counts as not found.
    if (!m_environment.entryExists || !m_environment.entryExists(entryID)) {
        QMXLogError("No entry found to open from notification with entry ID: %@", entryID);
        return;
    }
    if (m_environment.openEntry)
        m_environment.openEntry(entryID);
}
