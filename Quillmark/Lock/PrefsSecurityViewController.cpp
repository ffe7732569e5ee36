// The Security pane: the application lock, its password, idle and sleep locks, and lock screen
// quotes.
#include "Quillmark/Lock/PrefsSecurityViewController.h"

#include "Quillmark/Lock/PrefsPasswordSheetController.h"
#include "Quillmark/Lock/PrefsPasswordUnlockSheetController.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"
#include "QMXKit/Locking/QMXLockScreenViewController.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Extensions/QMXSymbolicIcon.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Shows the lock's settings as controls and writes user changes back to the passcode manager or to
// QMXPrefs. Building the view creates the controls, subscribes to the manager and fills the
// controls through one refresh, which later runs again on each of the manager's change signals.
// The lock switch takes a longer path: a click is a request, which may first need a password sheet
// or an unlock sheet, and the manager is changed in that sheet's completion. However the request
// ends, the box is set again from what the manager reports, so a cancelled sheet puts it back.
PrefsSecurityViewController::PrefsSecurityViewController(QMXAppPasscodeManager* securityManager, QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_givenSecurityManager(securityManager)
{
}

// Looked up afresh on each call: the manager given to the constructor wins, then the one of the
// preferences window's lock coordinator, else null. A pane built without a manager and not yet in
// a preferences window gets null here, so callers test the result before using it.
QMXAppPasscodeManager* PrefsSecurityViewController::securityManager() const
{
    // The given manager is held in a QPointer, so once it is destroyed this test fails and the
    // lookup goes on to the window.
    if (m_givenSecurityManager)
        return m_givenSecurityManager;
    QMXPrefsWC* window = prefsController();
    QMXAppLockingManager* locking = window ? window->appLockingManager() : nullptr;
    return locking ? locking->passcodeManager() : nullptr;
}

// Subscribes to the manager found at this moment. It runs from loadView() after the controls
// exist, because the handlers end in refreshControls(), which touches them.
void PrefsSecurityViewController::observeSecurityManager()
{
    QMXAppPasscodeManager* manager = securityManager();
    // The same manager is not connected a second time; a second set of connections would run each
    // refresh twice for one change.
    if (!manager || manager == m_observedSecurityManager)
        return;
    // Held in a QPointer, so it turns null with its manager. Passing the pane as context object
    // below lets Qt drop the connections when the pane is destroyed, and the captured pointer is
    // not used afterwards.
    m_observedSecurityManager = manager;
    // A change of the lock made anywhere shows here.
    connect(manager, &QMXAppPasscodeManager::lockingEnabledChanged, this,
        [this](bool enabled) { setIsPasswordEnabled(enabled); });
    connect(manager, &QMXAppPasscodeManager::lockingPasswordChanged, this, [this] { refreshControls(); });
    connect(manager, &QMXAppPasscodeManager::settingsChanged, this, [this] { refreshControls(); });
}

PrefsSecurityViewController::~PrefsSecurityViewController() = default;

// Static, so the name and the icon can be had without creating a pane.
QString PrefsSecurityViewController::prefLocalizedDisplayName()
{
    return QMMainLocalizedString(
        QStringLiteral("Security"), QStringLiteral("The name of the 'Security' preferences tab."));
}

QIcon PrefsSecurityViewController::prefItemImageIcon()
{
    // Tried in this order; fromTheme() gives a null icon for a name the theme lacks, and the first
    // one found is returned.
    for (const char* name : { "system-lock-screen", "changes-prevent" }) {
        if (const QIcon themed = QIcon::fromTheme(QLatin1String(name)); !themed.isNull())
            return themed;
    }
    // Without an icon theme: a padlock drawn at the toolbar's size.
    QPixmap padlock(64, 64);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
    padlock.fill(Qt::transparent);
    QPainter painter(&padlock);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0x6B, 0x72, 0x7C);
    painter.setPen(QPen(grey, 7, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, so 180 * 16 is a half circle, counterclockwise from
    // three o'clock. The rectangle's middle is at y = 8 + 30 / 2 = 23, so the arc ends at (19, 23)
    // and (45, 23), exactly where the two straight lines start. Those run to y = 30, two units
    // into the body that begins at y = 28, which leaves no gap between shackle and body.
    painter.drawArc(QRectF(19, 8, 26, 30), 0, 180 * 16);
    painter.drawLine(QPointF(19, 23), QPointF(19, 30));
    painter.drawLine(QPointF(45, 23), QPointF(45, 30));
    QPainterPath body;
    body.addRoundedRect(QRectF(12, 28, 40, 30), 5, 5);
    QPainterPath keyhole;
    keyhole.addEllipse(QPointF(32, 40), 4, 4);
    keyhole.addRect(QRectF(30.5, 40, 3, 9));
    // Subtracting the paths leaves the keyhole transparent instead of painting it in a second
    // colour, so the shape still reads when the icon is recoloured. The slot spans x 30.5 to 33.5,
    // centred under the circle at x = 32.
    painter.fillPath(body.subtracted(keyhole), grey);
    // One colour: drawn in the toolbar's text colour, dark themes included.
    return QMXSymbolicIcon(QIcon(padlock));
}

QWidget* PrefsSecurityViewController::loadView()
{
    // The three builders run before the layout is put together because buildNotes() also creates
    // m_unavailableMessage, which is added below. Their order counts as well: Qt's default tab
    // order follows the order in which widgets are created.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PrefsSecurityView"));
    QHBoxLayout* passwordRow = buildPasswordRow(view);
    QVBoxLayout* options = buildLockOptions(view);
    QLabel* note = buildNotes(view);

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addLayout(passwordRow);
    layout->addLayout(options);
    layout->addWidget(m_unavailableMessage);
    layout->addWidget(note);
    layout->addStretch(1);

    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        for (QCheckBox* box : { m_passwordEnabledButton, m_idleLockEnabledButton, m_sleepLockEnabledButton,
                 m_showInspirationalQuotesButton })
            box->setLayoutDirection(Qt::RightToLeft);
    }
    // Subscribing comes after the controls are built and before the first read. The signals report
    // later changes only, so the present state is fetched by hand in the next two steps.
    observeSecurityManager();
    m_isPasswordEnabled = securityManager() && securityManager()->lockingEnabled();
    refreshControls();
    return view;
}

// The lock switch and the change-password button.
QHBoxLayout* PrefsSecurityViewController::buildPasswordRow(QWidget* view)
{
    m_passwordEnabledButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Require a password to open Quillmark"), QStringLiteral("Security pane")),
        view);
    m_passwordEnabledButton->setObjectName(QStringLiteral("passwordEnabledButton"));
    // Uses clicked and not toggled: setChecked() emits toggled but not clicked, so putting the box
    // back from code does not open a sheet again.
    connect(m_passwordEnabledButton, &QCheckBox::clicked, this, [this] { passwordEnabledCheckboxClicked(); });
    m_changePasswordButton = new QPushButton(
        QMMainLocalizedString(QStringLiteral("Change Password…"), QStringLiteral("Security pane button")), view);
    m_changePasswordButton->setObjectName(QStringLiteral("changePasswordButton"));
    connect(m_changePasswordButton, &QPushButton::clicked, this, [this] { changePasswordButtonClicked(); });
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_passwordEnabledButton);
    passwordRow->addStretch(1);
    passwordRow->addWidget(m_changePasswordButton);
    return passwordRow;
}

// When the lock closes (idle, sleep), fingerprint unlocking and the quotes.
QVBoxLayout* PrefsSecurityViewController::buildLockOptions(QWidget* view)
{
    m_idleLockEnabledButton = new QCheckBox(QMMainLocalizedString(QStringLiteral("Lock after"),
                                                QStringLiteral("Security pane: idle lock, before the minutes")),
        view);
    m_idleLockEnabledButton->setObjectName(QStringLiteral("idleLockEnabledButton"));
    m_idleLockTimeField = new QSpinBox(view);
    m_idleLockTimeField->setObjectName(QStringLiteral("idleLockTimeField"));
    // The range is set before valueChanged is connected. A new spin box holds 0, which this call
    // raises to 1; with the handler already connected, that 1 would be written to the manager as
    // if the user had typed it.
    m_idleLockTimeField->setRange(1, 999);
    m_idleLockTimeField->setAccelerated(true);
    // The box sits between two texts; a screen reader reads it with both.
    m_idleLockTimeField->setAccessibleName(QMMainLocalizedString(QStringLiteral("Minutes without input before locking"),
        QStringLiteral("Security pane: accessible name of the idle lock minutes")));
    auto* idleUnit = new QLabel(QMMainLocalizedString(QStringLiteral("minutes without input on the computer"),
                                    QStringLiteral("Security pane: idle lock, after the minutes")),
        view);
    // The setting is written when it differs from the manager's value, so a toggle that brings
    // nothing new does not call the setter. Without a manager the toggle changes the box alone.
    connect(m_idleLockEnabledButton, &QCheckBox::toggled, this, [this](bool on) {
        if (securityManager() && on != securityManager()->lockOnIdleEnabled())
            securityManager()->setLockOnIdleEnabled(on);
    });
    connect(m_idleLockTimeField, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (securityManager() && minutes != securityManager()->minutesForIdleLock())
            securityManager()->setMinutesForIdleLock(minutes);
    });
    auto* idleRow = new QHBoxLayout;
    idleRow->addWidget(m_idleLockEnabledButton);
    idleRow->addWidget(m_idleLockTimeField);
    idleRow->addWidget(idleUnit);
    idleRow->addStretch(1);

    m_sleepLockEnabledButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Lock when the computer goes to sleep"), QStringLiteral("Security pane")),
        view);
    m_sleepLockEnabledButton->setObjectName(QStringLiteral("sleepLockEnabledButton"));
    connect(m_sleepLockEnabledButton, &QCheckBox::toggled, this, [this](bool on) {
        if (securityManager() && on != securityManager()->lockOnSleepEnabled())
            securityManager()->setLockOnSleepEnabled(on);
    });

    // The box sits in a container of its own, so hiding the container takes the whole row away on
    // devices without biometric support. refreshControls() can still set the hidden box without
    // checking for that.
    m_biometricsContainer = new QWidget(view);
    auto* biometricsLayout = new QHBoxLayout(m_biometricsContainer);
    biometricsLayout->setContentsMargins(0, 0, 0, 0);
    m_biometricsEnabledButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Unlock with fingerprint"), QStringLiteral("Security pane")),
        m_biometricsContainer);
    biometricsLayout->addWidget(m_biometricsEnabledButton);
    // This setting and the quotes below go straight to QMXPrefs and not through the passcode
    // manager. The pane connects to no signal for them, so a change made elsewhere shows at the
    // next refresh.
    connect(m_biometricsEnabledButton, &QCheckBox::toggled, this,
        [](bool on) { QMXPrefs::s().setSecurityBiometricsEnabled(on); });
    m_biometricsContainer->setVisible(QMXAppPasscodeManager::deviceSupportsBiometricLocking());

    m_showInspirationalQuotesButton
        = new QCheckBox(QMMainLocalizedString(QStringLiteral("Show inspirational quotes on the lock screen"),
                            QStringLiteral("Security pane")),
            view);
    m_showInspirationalQuotesButton->setObjectName(QStringLiteral("showInspirationalQuotesButton"));
    connect(m_showInspirationalQuotesButton, &QCheckBox::toggled, this,
        [](bool on) { QMXPrefs::s().setShowInspirationalQuotes(on); });

    auto* options = new QVBoxLayout;
    // The left margin sets the options in beneath the lock switch they depend on.
    options->setContentsMargins(24, 0, 0, 0);
    options->setSpacing(8);
    options->addLayout(idleRow);
    options->addWidget(m_sleepLockEnabledButton);
    options->addWidget(m_biometricsContainer);
    options->addWidget(m_showInspirationalQuotesButton);
    return options;
}

// The notice shown where locking is unavailable, and the pane's note (returned).
QLabel* PrefsSecurityViewController::buildNotes(QWidget* view)
{
    // Takes the lock screen's own text, so both places word it alike. refreshControls() decides
    // whether it is visible.
    m_unavailableMessage = new QLabel(QMXLockScreenViewController::unavailableText(), view);
    m_unavailableMessage->setObjectName(QStringLiteral("unavailableMessage"));
    m_unavailableMessage->setWordWrap(true);

    auto* note = new QLabel(
        QMMainLocalizedString(
            QStringLiteral("Quillmark hides its windows while it is locked. A forgotten password cannot be recovered."),
            QStringLiteral("Security pane explanation")),
        view);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    return note;
}

// Records the state reported by the manager and redraws. It does not switch the lock: the controls
// are filled from the manager, not from the value passed here.
void PrefsSecurityViewController::setIsPasswordEnabled(bool enabled)
{
    m_isPasswordEnabled = enabled;
    refreshControls();
}

// Sets the box to the manager's real state; without a manager it is unchecked. Each way out of the
// sheets ends here, because the click has already flipped the box before the outcome is known.
void PrefsSecurityViewController::updatePasswordEnabledCheckbox()
{
    if (m_passwordEnabledButton)
        m_passwordEnabledButton->setChecked(securityManager() && securityManager()->lockingEnabled());
}

// Copies the state of the manager and of QMXPrefs into the controls. Before the view is loaded
// there is nothing to fill, and testing the lock switch is enough, since the other controls are
// built in the same loadView() call.
void PrefsSecurityViewController::refreshControls()
{
    if (!m_passwordEnabledButton)
        return;
    updatePasswordEnabledCheckbox();
    const bool on = securityManager() && securityManager()->lockingEnabled();
    // The handlers of these five controls write settings, so their signals are blocked while they
    // are filled. Otherwise showing a value could change it: a stored 0 minutes is shown as 1, the
    // lowest the spin box allows, and valueChanged would write that 1 back. The blockers lift when
    // the method returns.
    const QSignalBlocker idle(m_idleLockEnabledButton);
    const QSignalBlocker minutes(m_idleLockTimeField);
    const QSignalBlocker sleep(m_sleepLockEnabledButton);
    const QSignalBlocker biometrics(m_biometricsEnabledButton);
    const QSignalBlocker quotes(m_showInspirationalQuotesButton);
    if (securityManager()) {
        m_idleLockEnabledButton->setChecked(securityManager()->lockOnIdleEnabled());
        m_idleLockTimeField->setValue(securityManager()->minutesForIdleLock());
        m_sleepLockEnabledButton->setChecked(securityManager()->lockOnSleepEnabled());
    }
    m_biometricsEnabledButton->setChecked(QMXPrefs::s().securityBiometricsEnabled());
    m_showInspirationalQuotesButton->setChecked(QMXPrefs::s().showInspirationalQuotes());
    // The options can be edited while the lock is on; when it is off they are greyed but still
    // show their stored values.
    for (QWidget* option : std::initializer_list<QWidget*> { m_idleLockEnabledButton, m_idleLockTimeField,
             m_sleepLockEnabledButton, m_biometricsEnabledButton, m_showInspirationalQuotesButton })
        option->setEnabled(on);
    // Depends on a stored password and not on the lock, so the password can be changed while the
    // lock is off.
    m_changePasswordButton->setEnabled(securityManager() && securityManager()->haveLockPassword());
    m_unavailableMessage->setVisible(securityManager() && securityManager()->passwordUnavailable());
}

// Also returns false when there is no manager. A caller that has already changed something on
// screen must undo it on false, since the completion will not run then.
bool PrefsSecurityViewController::runModalPasswordSheet(std::function<void(bool ok)> completion)
{
    // viewIfLoaded() asks for the view without building it, so a pane that was never shown simply
    // has no window here.
    QWidget* window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    if (!window || !securityManager())
        return false;
    auto* sheet = new PrefsPasswordSheetController(securityManager(), window);
    return sheet->beginSheet(window, [sheet, completion = std::move(completion)](platform::ModalResponse response) {
        // The sheet is still running this callback, so it is deleted later from the event loop and
        // not on the spot. The completion may be empty, as it is for a plain change of password.
        sheet->deleteLater();
        if (completion)
            completion(response == platform::ModalResponseOK);
    });
}

// Follows the same contract as runModalPasswordSheet(), but OK here means that the current
// password was verified; nothing is changed by the sheet's answer until the completion acts on it.
bool PrefsSecurityViewController::runModalUnlockSheet(std::function<void(bool ok)> completion)
{
    QWidget* window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    if (!window || !securityManager())
        return false;
    auto* sheet = new PrefsPasswordUnlockSheetController(securityManager(), window);
    return sheet->beginSheet(window, [sheet, completion = std::move(completion)](platform::ModalResponse response) {
        sheet->deleteLater();
        if (completion)
            completion(response == platform::ModalResponseOK);
    });
}

void PrefsSecurityViewController::passwordEnabledCheckboxClicked()
{
    if (!securityManager())
        return;
    // Qt flips the box before it emits clicked, so this is the state the user wants, while the
    // manager still holds the present one. If the two agree there is nothing to do.
    const bool on = m_passwordEnabledButton->isChecked();
    const bool current = securityManager()->lockingEnabled();
    if (on == current)
        return;
    // The sheet ends after this method has returned, and the pane may be gone by then. The
    // completions hold this guarded pointer and stop when it is null.
    QPointer<PrefsSecurityViewController> self = this;
    if (!on) {
        const bool begun = runModalUnlockSheet([self](bool ok) {
            if (!self)
                return;
            // The manager is looked up again because it may have disappeared while the sheet was
            // open.
            if (ok && self->securityManager())
                self->securityManager()->setLockingEnabled(false);
            self->updatePasswordEnabledCheckbox();
        });
        if (!begun)
            updatePasswordEnabledCheckbox();
        return;
    }
    // With no stored password the lock would have nothing to check against, so one is set first.
    // With a stored one, switching on goes straight to turnOnAfterPassword().
    if (!securityManager()->haveLockPassword()) {
        const bool begun = runModalPasswordSheet([self](bool ok) {
            if (!self)
                return;
            if (ok)
                self->turnOnAfterPassword();
            else
                self->updatePasswordEnabledCheckbox();
        });
        if (!begun)
            updatePasswordEnabledCheckbox();
        return;
    }
    turnOnAfterPassword();
}

// The last step of switching on, reached directly when a password is already stored, or from the
// password sheet once it ends with OK.
void PrefsSecurityViewController::turnOnAfterPassword()
{
    if (!securityManager())
        return;
    // While the application counts as locked, switching the lock on needs the current password
    // too, so the unlock sheet comes first and the manager is changed in its completion.
    if (securityManager()->appLocked()) {
        QPointer<PrefsSecurityViewController> self = this;
        const bool begun = runModalUnlockSheet([self](bool ok) {
            if (!self)
                return;
            if (ok && self->securityManager())
                self->securityManager()->setLockingEnabled(true);
            self->updatePasswordEnabledCheckbox();
        });
        if (!begun)
            updatePasswordEnabledCheckbox();
        return;
    }
    securityManager()->setLockingEnabled(true);
    updatePasswordEnabledCheckbox();
}

void PrefsSecurityViewController::changePasswordButtonClicked()
{
    // No completion is needed: the lock stays as it is, and the manager's lockingPasswordChanged
    // signal refreshes the controls. A false result needs no undoing, as a push button keeps no
    // state.
    runModalPasswordSheet({});
}
