// The sidebar's sync status row kept in step with the net services, and the sync error popover
// opened when due.
#include "QMXKit/Account/QMXSyncUIController.h"

#include "QMXKit/Controls/QMXSyncStatusCellView.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Status/QMSyncStatusAttributedString.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// One flag for the whole process, shared by every controller, and returned by reference so that
// callers can both read and set it. It has no lock, which is enough while its callers stay on the
// main thread.
bool& haveAlreadyShownMissingMasterKeyError()
{
    static bool shown = false;
    return shown;
}

// The row's icons: the theme's where it has them, else drawn here.
QIcon drawnSyncIcon(const QString& name)
{
    QPixmap picture(QSize(32, 32));
    // A new QPixmap has undefined contents, so it must be cleared before strokes are drawn over
    // it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QApplication::palette().color(QPalette::PlaceholderText);
    painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (name.endsWith(QLatin1String("complete"))) {
        QPainterPath tick;
        tick.moveTo(7, 17);
        tick.lineTo(13, 23);
        tick.lineTo(25, 9);
        painter.drawPath(tick);
    } else {
        // Qt's y axis grows downwards. For an upload the shaft runs from y 26 to a tip at y 6 and
        // the wings end at 6 + 8 = 14, below the tip; otherwise the tip is at 26 and the wings end
        // at 26 - 8 = 18, above it. Any name that ends in neither "complete" nor "upload" gets the
        // down arrow.
        const bool up = name.endsWith(QLatin1String("upload"));
        const double tip = up ? 6 : 26;
        const double tail = up ? 26 : 6;
        painter.drawLine(QPointF(16, tail), QPointF(16, tip));
        const double wing = up ? 8 : -8;
        painter.drawLine(QPointF(16, tip), QPointF(9, tip + wing));
        painter.drawLine(QPointF(16, tip), QPointF(23, tip + wing));
    }
    return QIcon(picture);
}

} // namespace

// Each callback looks the services up when it is called instead of capturing them, so the
// environment may be built before they exist and holds no reference to them. While there are none,
// the answers are no error, zero uploads and not signed in.
QMXSyncUIEnvironment QMXSyncUIEnvironment::shared()
{
    QMXSyncUIEnvironment environment;
    environment.summaryStatus = [] { return QMSyncStatusSummaryStatus(); };
    environment.summaryError = []() -> std::optional<QMError> {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        return services ? services->status().summaryError() : std::nullopt;
    };
    environment.entryUploadCount = [] {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        return services ? services->status().entryUploadCount() : 0;
    };
    environment.mediaUploadCount = [] {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        return services ? services->status().mediaUploadCount() : 0;
    };
    environment.signedInAndSyncEnabled = [] {
        const std::shared_ptr<QMNetServices> services = QMNetServices::s();
        return services && services->signedIn() && services->syncEnabled();
    };
    environment.requestAttention = [](QWidget* window) { QApplication::alert(window); };
    environment.popoverActions = QMXSyncStatusPopoverActions::shared();
    return environment;
}

QMXSyncUIController::QMXSyncUIController(QMXSyncUIEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // The board posts from whichever thread changed it.
    m_statusObserver = platform::NotificationCenter::defaultCenter().addObserver(QMNetServicesStatusChangedNotification,
        nullptr, platform::DispatchQueue::main().executor(),
        [weak = QPointer<QMXSyncUIController>(this)](const platform::Notification&) {
            // The block is queued to the main thread and may run after the controller is gone,
            // hence the guarded pointer.
            if (weak)
                weak->refreshInterface();
        });
    // No row is set yet, so this call can neither open a popover nor use up the once-only answer;
    // setStatusCell refreshes again.
    refreshInterface();
}

QMXSyncUIController::~QMXSyncUIController()
{
    closeRecordedPopover();
}

void QMXSyncUIController::setStatusCell(QMXSyncStatusCellView* cell)
{
    m_statusCell = cell;
    refreshInterface();
}

QMNetServicesStatusValue QMXSyncUIController::synchronizationStatus() const
{
    const QMNetServicesStatusValue status = m_environment.summaryStatus
        ? m_environment.summaryStatus()
        : QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::unknown);
    // Turning these two errors into disabled also keeps refreshInterface from opening a popover
    // for them. A click on the row still can, because syncButtonClicked reads summaryError
    // directly.
    if (status.kind() == QMNetServicesStatusValue::Kind::error && status.errorValue()
        && (QMSyncErrorIs(*status.errorValue(), QMSyncError::unavailable)
            || QMSyncErrorIs(*status.errorValue(), QMSyncError::notSignedIn)))
        return QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::disabled);
    return status;
}

QString QMXSyncUIController::iconNameForStatus(const QMNetServicesStatusValue& status) const
{
    using Kind = QMNetServicesStatusValue::Kind;
    switch (status.kind()) {
    case Kind::idle:
        return QStringLiteral("sync-status/complete");
    case Kind::uploading:
        return QStringLiteral("sync-status/upload");
    case Kind::checking:
        return QStringLiteral("sync-status/download");
    case Kind::active: {
        // Active does not tell the direction, so the upload counts decide: 0 entries and 2 media
        // files give the upload icon, 0 and 0 the download icon.
        const int entries = m_environment.entryUploadCount ? m_environment.entryUploadCount() : 0;
        const int media = m_environment.mediaUploadCount ? m_environment.mediaUploadCount() : 0;
        return entries > 0 || media > 0 ? QStringLiteral("sync-status/upload") : QStringLiteral("sync-status/download");
    }
    // These kinds yield an empty name, which iconNamed turns into a null icon, so the row loses
    // the icon of its former status. Listing them instead of using a default lets compilers warn
    // when a kind is added.
    case Kind::error:
    case Kind::paused:
    case Kind::pending:
    case Kind::disabled:
    case Kind::unknown:
        break;
    }
    return {};
}

QString QMXSyncUIController::textForStatus(const QMNetServicesStatusValue& status)
{
    using Kind = QMNetServicesStatusValue::Kind;
    switch (status.kind()) {
    case Kind::idle:
        return QString();
    case Kind::disabled:
    case Kind::unknown:
        return QMXKitLocalizedString(
            QStringLiteral("Sync Disabled"), QStringLiteral("Sync status row when sync is off."));
    default:
        return status.localizedSummary();
    }
}

QIcon QMXSyncUIController::iconNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QString theme = name.endsWith(QLatin1String("complete")) ? QStringLiteral("emblem-ok-symbolic")
        : name.endsWith(QLatin1String("upload"))                   ? QStringLiteral("go-up-symbolic")
                                                                   : QStringLiteral("go-down-symbolic");
    // The fallback is an ordinary argument, so it is drawn on each call, in the palette of that
    // moment, even when the theme's icon is used.
    return QIcon::fromTheme(theme, drawnSyncIcon(name));
}

// Not a plain query. A 401 answers true each time, but a missing master key answers true once and
// false from then on: the first call finds the flag false, sets it and returns true, the second
// finds it set. Call it only when the answer will be acted on.
bool QMXSyncUIController::shouldAutoShowPopoverForError(const QMError& error)
{
    if (error.is(QMWebErrorDomain, QMHTTPStatusUnauthorized))
        return true;
    if (QMSyncErrorIs(error, QMSyncError::masterKeyRequired)) {
        const bool first = !haveAlreadyShownMissingMasterKeyError();
        haveAlreadyShownMissingMasterKeyError() = true;
        return first;
    }
    return false;
}

void QMXSyncUIController::resetMissingMasterKeyMemory()
{
    haveAlreadyShownMissingMasterKeyError() = false;
}

void QMXSyncUIController::refreshInterface()
{
    const QMNetServicesStatusValue status = synchronizationStatus();
    const QString icon = iconNameForStatus(status);
    const QString text = textForStatus(status);
    // Only idle closes the popover by itself; a move from error to checking or uploading leaves it
    // open for the user to finish reading.
    if (status.kind() == QMNetServicesStatusValue::Kind::idle)
        closeRecordedPopover();
    // Asked only where a popover can show: the once-only question would
    // otherwise be spent before the row exists.
    const bool canShow
        = !m_statusPopover && m_statusCell && m_statusCell->window() && m_statusCell->window()->isVisible();
    // shouldAutoShowPopoverForError has to stay the last operand: && stops early, so its once-only
    // answer is not spent on a status that is no error.
    if (canShow && status.kind() == QMNetServicesStatusValue::Kind::error && status.errorValue()
        && shouldAutoShowPopoverForError(*status.errorValue())) {
        showErrorPopoverWithBehavior(platform::Popover::Behavior::ApplicationDefined);
        // The status and the summary error are read by separate calls, so the popover may not have
        // opened for lack of an error; attention is asked for only when it did.
        if (m_statusPopover && m_environment.requestAttention && m_statusCell)
            m_environment.requestAttention(m_statusCell->window());
    }
    // Tested this late so that an idle status closes the popover even after the row has gone.
    if (!m_statusCell)
        return;
    m_statusCell->setIcon(iconNamed(icon));
    m_statusCell->setText(text);
}

// Harmless when nothing is open. Deletion is deferred to the event loop, so the popover is not
// destroyed inside one of its own handlers.
void QMXSyncUIController::closeRecordedPopover()
{
    if (m_statusPopover) {
        m_statusPopover->close();
        m_statusPopover->deleteLater();
    }
    // The guarded pointer would clear itself only at the actual deletion; clearing it now lets a
    // new popover open straight away.
    m_statusPopover = nullptr;
}

void QMXSyncUIController::showErrorPopoverWithBehavior(platform::Popover::Behavior behavior)
{
    // Keeps the controller to one popover at a time and makes sure there is a visible row to
    // anchor it to.
    if (m_statusPopover || !m_statusCell || !m_statusCell->window() || !m_statusCell->window()->isVisible())
        return;
    const std::optional<QMError> error = m_environment.summaryError ? m_environment.summaryError() : std::nullopt;
    if (!error)
        return;
    QMXSyncStatusPopover* popover = QMXSyncStatusPopover::syncStatusPopover(this);
    popover->controller()->actions = m_environment.popoverActions;
    popover->controller()->setError(*error);
    popover->setBehavior(behavior);
    // Recorded before show, so that a refresh arriving while it is being shown finds it and does
    // not open a second one.
    m_statusPopover = popover;
    popover->show(m_statusCell->rect(), m_statusCell, platform::Popover::Edge::Bottom);
}

// The order of the tests sets the priority: an open popover is closed, then an error is explained,
// then a sync is started, and the Sync pane is the last resort.
void QMXSyncUIController::syncButtonClicked()
{
    if (m_statusPopover) {
        closeRecordedPopover();
        return;
    }
    if (const std::optional<QMError> error = m_environment.summaryError ? m_environment.summaryError() : std::nullopt) {
        // This question also spends the once-only answer. If the popover for a missing key has not
        // yet opened by itself, the first click gets ApplicationDefined and later ones
        // Semitransient.
        showErrorPopoverWithBehavior(shouldAutoShowPopoverForError(*error)
                ? platform::Popover::Behavior::ApplicationDefined
                : platform::Popover::Behavior::Semitransient);
        return;
    }
    if (m_environment.signedInAndSyncEnabled && m_environment.signedInAndSyncEnabled()) {
        if (m_environment.popoverActions.syncNow)
            m_environment.popoverActions.syncNow();
        // Returns even if syncNow is empty, so a signed-in user is not sent to the Sync pane.
        return;
    }
    if (m_environment.popoverActions.showSyncPane)
        m_environment.popoverActions.showSyncPane();
}
