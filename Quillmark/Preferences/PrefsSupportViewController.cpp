// The Support pane: help guides and forum, the welcome entry again, and the diagnostics report
// saved or mailed.
#include "Quillmark/Preferences/PrefsSupportViewController.h"

#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/EntryActions/QMXSaveToDiskSharingService.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXMacDiagnosticReport.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/BuildAndDevice/QMDeviceInfo.h"
#include "core/services/CrashReporting/QMCrashLoggingCache.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/services/Diagnostics/QMDiagnosticReport.h"
#include "core/entities/Entries/QMWelcomeEntryController.h"
#include "core/entities/Journals/QMErrorDomain.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/WallClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Supplies the pane's links to the rest of the program as replaceable functions: making a report,
// mailing it, opening pages, saving the archive, rebuilding the index and so on. The button
// handlers call these hooks and check each one for being empty first. Slow jobs answer through
// callbacks, which reach the controller by a QPointer and, for reports and index progress, move to
// the main queue before touching a widget. The two check boxes bypass the hooks and work on the
// shared preferences directly.
PrefsSupportViewController::Environment PrefsSupportViewController::defaultEnvironment()
{
    Environment environment;
    environment.generateReport = [](std::function<void(std::shared_ptr<QMDiagnosticReport>)> completion) {
        std::shared_ptr<QMDiagnosticReportGenerator> generator = QMDiagnosticReportGeneratorForMac();
        // Without a generator the callback must still run, with null: prepareDiagnosticReport has
        // disabled its buttons by then and enables them again only from that callback.
        if (!generator) {
            completion(nullptr);
            return;
        }
        // The generator lives until its report is made.
        generator->generateReportWithCompletionHandler(
            [generator, completion](std::shared_ptr<QMDiagnosticReport> report) { completion(report); });
    };
    environment.sendMail = [](const Mail& mail) {
        // Each value is its own argument: nothing of the report reaches a shell.
        QStringList arguments { QStringLiteral("--utf8"), QStringLiteral("--subject"), mail.subject,
            QStringLiteral("--body"), mail.body };
        // An empty path means that no copy of the archive could be made; the mail then goes out
        // without an attachment.
        if (!mail.attachmentPath.isEmpty())
            arguments << QStringLiteral("--attach") << mail.attachmentPath;
        arguments << mail.recipients;
        // True means only that the program started. It runs detached, so whether the user sends
        // the message is not reported back.
        return QProcess::startDetached(QStringLiteral("xdg-email"), arguments);
    };
    environment.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    environment.saveArchive = [](QWidget* window, const QUrl& archive) {
        auto* service = new QMXSaveToDiskSharingService(window, archive);
        service->perform();
        // Deletion waits until control returns to an event loop, so the service is not destroyed
        // straight after perform.
        service->deleteLater();
    };
    environment.rebuildSearchIndex = [](QMSearchIndexProgressBlock block) {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        // The conditional yields null both when there is no data model and when the model has no
        // maintainer. The callback then gets one final call with an error, so that
        // clickedRebuildSearchIndex can enable its button again and show the text.
        if (QMSearchMaintainer* maintainer = dataModel ? dataModel->searchMaintainer() : nullptr)
            maintainer->rebuildSearchIndexWithProgressBlock(std::move(block));
        else
            block(1.0F, true,
                QMError(QMErrorDomain, QMGeneralError,
                    { { QMLocalizedDescriptionKey,
                        QMMainLocalizedString(QStringLiteral("The search index is not available."),
                            QStringLiteral("Error when the search index cannot be rebuilt")) } }));
    };
    environment.addWelcomeEntry = [](std::function<void(QMEntry*)> completion) {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        // Without a data model the completion is not called, so addEssentialsGuideTapped leaves
        // the Preferences window open.
        if (!dataModel)
            return;
        QMWelcomeEntryController controller(dataModel->mainContext(), QMPrefs::shared());
        controller.addWelcomeEntry(completion);
    };
    environment.showEntry = [](QMEntry* entry) {
        if (QMXManagedJournalWindow* window = QMXWindowManager::shared().defaultController())
            window->selectEntries({ entry });
    };
    environment.today = [] { return platform::WallClock::today(); };
    environment.deviceType = []() -> std::optional<QString> {
        const std::shared_ptr<QMDeviceInfo>& device = QMDeviceInfo::current();
        // An unknown device gives an empty optional, which diagnosticsArchiveName turns into an
        // empty part of the file name.
        return device ? device->deviceType() : std::nullopt;
    };
    environment.diagnosticsDirectory = [] {
        return QUrl::fromLocalFile(QDir(QuillmarkConfig::sharedConfig().supportDirectoryURL().toLocalFile())
                                       .filePath(QStringLiteral("Diagnostics")));
    };
    return environment;
}

QString PrefsSupportViewController::prefLocalizedDisplayName()
{
    return QMMainLocalizedString(
        QStringLiteral("Support"), QStringLiteral("The name of the 'Support' preferences tab."));
}

QIcon PrefsSupportViewController::prefItemImageIcon()
{
    // The style's help icon is used when the icon theme has no such entry. Asking for the style
    // needs a running QApplication.
    return QIcon::fromTheme(
        QStringLiteral("help-browser"), QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton));
}

const QUrl& PrefsSupportViewController::helpGuidesURL()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QUrl url(QStringLiteral("https://help.quillmark.app/"));
    return url;
}

const QUrl& PrefsSupportViewController::forumURL()
{
    static const QUrl url(QStringLiteral("https://quillmark.app/community"));
    return url;
}

PrefsSupportViewController::PrefsSupportViewController(QObject* parent)
    : PrefsSupportViewController(defaultEnvironment(), parent)
{
}

// Takes hooks in place of the default ones. Any of them may be left empty: the action that needs
// it then does nothing or, for mail, reports that no program started. No widget exists until
// loadView has run.
PrefsSupportViewController::PrefsSupportViewController(Environment environment, QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_environment(std::move(environment))
{
}

// loadView creates the view without a parent, so the controller deletes it here. The buttons and
// labels are children of the view and go with it; the member pointers to them must not be used
// afterwards. If the view was never loaded this deletes null, which is harmless.
PrefsSupportViewController::~PrefsSupportViewController()
{
    delete viewIfLoaded();
}

// Builds the name of the mailed copy. A device type of "Test Box 2" becomes "Test-Box-2", so the
// name has no spaces from it. With no type the name starts "QuillmarkDiagnostics--", and an
// invalid day leaves the last part empty. Two reports from one device on the same day get the same
// name.
QString PrefsSupportViewController::diagnosticsArchiveName(const std::optional<QString>& deviceType, const QDate& day)
{
    const QString device = deviceType ? QString(*deviceType).replace(QLatin1Char(' '), QLatin1Char('-')) : QString();
    // Both values go in with one arg call, so a percent sign followed by a digit in the device
    // type is not taken for a placeholder.
    return QStringLiteral("QuillmarkDiagnostics-%1-%2.zip").arg(device, day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString PrefsSupportViewController::progressText(float progress, const QLocale& locale)
{
    // Rounds first, then clamps: 0.256 gives 26, 1.2 gives 120 and is cut to 100, and -0.1 gives
    // 0. A value such as 0.997 already reads 100 before the work has finished.
    const int percent = qBound(0, qRound(progress * 100.0F), 100);
    return locale.toString(percent) + locale.percent();
}

// Builds the widgets, connects them and lays them out, but reads no preferences; viewDidLoad sets
// the check boxes afterwards. Each widget is a child of the returned view, which owns it.
QWidget* PrefsSupportViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PrefsDiagnosticsView"));
    auto makeButton = [view](const QString& title, const char* name) {
        auto* button = new QPushButton(title, view);
        button->setObjectName(QString::fromLatin1(name));
        // Keeps Return from pressing one of these buttons when the pane sits inside a dialog.
        button->setAutoDefault(false);
        return button;
    };
    m_helpGuidesButton
        = makeButton(QMMainLocalizedString(QStringLiteral("Help Guides"), QStringLiteral("Support pane button")),
            "helpGuidesButton");
    m_forumsButton = makeButton(
        QMMainLocalizedString(QStringLiteral("User Forum"), QStringLiteral("Support pane button")), "forumsButton");
    m_addEssentialsGuideButton
        = makeButton(QMMainLocalizedString(QStringLiteral("Add Welcome Entry"),
                         QStringLiteral("Support pane button that adds the essentials guide entry again")),
            "addEssentialsGuideButton");
    m_generateReportButton = makeButton(
        QMMainLocalizedString(QStringLiteral("Save Diagnostics Report…"), QStringLiteral("Support pane button")),
        "generateReportButton");
    m_contactSupportButton
        = makeButton(QMMainLocalizedString(QStringLiteral("E-mail Support…"),
                         QStringLiteral("Support pane button that writes to support with the diagnostics report")),
            "contactSupportButton");
    m_rebuildSearchIndexButton = makeButton(
        QMMainLocalizedString(QStringLiteral("Rebuild Search Index"), QStringLiteral("Support pane button")),
        "rebuildSearchIndexButton");
    m_detailedLoggingButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Detailed logging"), QStringLiteral("Support pane check box")), view);
    m_detailedLoggingButton->setObjectName(QStringLiteral("detailedLoggingButton"));
    m_anonymousUsageButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Send anonymous usage reports"), QStringLiteral("Support pane check box")),
        view);
    m_anonymousUsageButton->setObjectName(QStringLiteral("anonymousUsageButton"));
    m_searchIndexRebuildProgressField = new QLabel(view);
    m_searchIndexRebuildProgressField->setObjectName(QStringLiteral("searchIndexRebuildProgressField"));
    m_searchIndexRebuildProgressField->setWordWrap(true);
    // Hidden until a rebuild starts. A hidden label takes no room in the grid, and the same goes
    // for the status label below.
    m_searchIndexRebuildProgressField->hide();
    m_statusField = new QLabel(view);
    m_statusField->setObjectName(QStringLiteral("statusField"));
    m_statusField->setWordWrap(true);
    m_statusField->hide();

    connect(m_helpGuidesButton, &QPushButton::clicked, this, &PrefsSupportViewController::helpGuidesClicked);
    connect(m_forumsButton, &QPushButton::clicked, this, &PrefsSupportViewController::forumsClicked);
    connect(
        m_addEssentialsGuideButton, &QPushButton::clicked, this, &PrefsSupportViewController::addEssentialsGuideTapped);
    connect(m_generateReportButton, &QPushButton::clicked, this, &PrefsSupportViewController::exportDiagnosticsClicked);
    connect(m_contactSupportButton, &QPushButton::clicked, this, &PrefsSupportViewController::contactSupportClicked);
    connect(m_rebuildSearchIndexButton, &QPushButton::clicked, this,
        &PrefsSupportViewController::clickedRebuildSearchIndex);
    // The clicked signal does not fire on setChecked, so updateLoggingButton can set the box
    // without saving the preference or changing the log level.
    connect(m_detailedLoggingButton, &QCheckBox::clicked, this, &PrefsSupportViewController::loggingButtonClicked);
    // The toggled signal also fires when code changes the box, which is why viewDidLoad blocks
    // signals while it sets the first state.
    connect(m_anonymousUsageButton, &QCheckBox::toggled, this,
        [](bool on) { QMXPrefs::sharedPrefs().setReportUsageMetrics(on); });

    auto section = [view](const QString& text) {
        auto* label = new QLabel(text, view);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    auto* grid = new QGridLayout;
    // The row number goes up with the last widget of each row, so widgets that share a row use it
    // unchanged before that. The help buttons take columns 0 to 2 of row 1, and the three headings
    // land in rows 0, 2 and 7. A widget added to a row must go before the one that carries the
    // increment.
    int row = 0;
    grid->addWidget(
        section(QMMainLocalizedString(QStringLiteral("Help"), QStringLiteral("Support pane section"))), row++, 0, 1, 3);
    grid->addWidget(m_helpGuidesButton, row, 0);
    grid->addWidget(m_forumsButton, row, 1);
    grid->addWidget(m_addEssentialsGuideButton, row++, 2);
    grid->addWidget(
        section(QMMainLocalizedString(QStringLiteral("Diagnostics"), QStringLiteral("Support pane section"))), row++, 0,
        1, 3);
    grid->addWidget(m_generateReportButton, row, 0);
    grid->addWidget(m_contactSupportButton, row++, 1);
    grid->addWidget(m_statusField, row++, 0, 1, 3);
    grid->addWidget(m_detailedLoggingButton, row++, 0, 1, 3);
    grid->addWidget(m_anonymousUsageButton, row++, 0, 1, 3);
    grid->addWidget(section(QMMainLocalizedString(QStringLiteral("Search"), QStringLiteral("Support pane section"))),
        row++, 0, 1, 3);
    grid->addWidget(m_rebuildSearchIndexButton, row, 0);
    grid->addWidget(m_searchIndexRebuildProgressField, row++, 1, 1, 2);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(grid);
    layout->addStretch();
    return view;
}

void PrefsSupportViewController::viewDidLoad()
{
    updateLoggingButton();
    // Without the blocker, showing a stored "on" would run the toggled handler and write the
    // preference back.
    const QSignalBlocker blocker(m_anonymousUsageButton);
    m_anonymousUsageButton->setChecked(QMXPrefs::sharedPrefs().reportUsageMetrics());
}

// Passes the usage choice on to crash logging when the pane goes away. The preference itself is
// saved at each toggle, so this reads the final state however often the box was switched.
void PrefsSupportViewController::viewDidDisappear()
{
    updateCrashLoggingOptOut();
}

void PrefsSupportViewController::updateLoggingButton()
{
    // The button exists only after loadView, so a call before then is ignored.
    if (m_detailedLoggingButton)
        m_detailedLoggingButton->setChecked(QMXPrefs::sharedPrefs().verboseLogging());
}

void PrefsSupportViewController::updateCrashLoggingOptOut()
{
    // The two settings have opposite senses: usage reports on means opted out is false.
    QMCrashLoggingCache::setDidOptOut(!QMXPrefs::sharedPrefs().reportUsageMetrics());
}

void PrefsSupportViewController::helpGuidesClicked()
{
    if (m_environment.openURL)
        m_environment.openURL(helpGuidesURL());
}

void PrefsSupportViewController::forumsClicked()
{
    if (m_environment.openURL)
        m_environment.openURL(forumURL());
}

// Saves the choice and applies it to the running formatter at once. Switching off goes back to the
// formatter's default level, not to whatever level was set before.
void PrefsSupportViewController::loggingButtonClicked()
{
    const bool on = m_detailedLoggingButton->isChecked();
    QMXPrefs::sharedPrefs().setVerboseLogging(on);
    QMLogFormatter::defaultFormatter()->setLogLevel(on ? DetailedLogLevel : QMLogFormatter::defaultLevel());
}

void PrefsSupportViewController::addEssentialsGuideTapped()
{
    if (!m_environment.addWelcomeEntry)
        return;
    // The completion may run after the pane is gone; the QPointer is null by then, and the
    // callback stops.
    QPointer<PrefsSupportViewController> self = this;
    m_environment.addWelcomeEntry([self](QMEntry* entry) {
        if (!self)
            return;
        // Closes the window that holds the pane before the entry is selected. This happens for a
        // null entry too, in which case nothing is selected.
        if (QWidget* view = self->viewIfLoaded())
            view->window()->close();
        if (entry && self->m_environment.showEntry)
            self->m_environment.showEntry(entry);
    });
}

// Shared path of the save and mail buttons: disables both, shows a status, has the report made,
// then restores the pane and calls the handler on the main queue. The handler never gets a null
// report; when making one fails it is not called, and the status just disappears.
void PrefsSupportViewController::prepareDiagnosticReport(
    std::function<void(std::shared_ptr<QMDiagnosticReport>)> handler)
{
    // This check comes before the buttons are disabled, since without a generator hook nothing
    // would enable them again.
    if (!m_environment.generateReport)
        return;
    m_generateReportButton->setEnabled(false);
    m_contactSupportButton->setEnabled(false);
    m_statusField->setText(QMMainLocalizedString(QStringLiteral("Preparing the diagnostics report…"),
        QStringLiteral("Support pane status while the report is made")));
    m_statusField->show();
    QPointer<PrefsSupportViewController> self = this;
    m_environment.generateReport([self, handler](std::shared_ptr<QMDiagnosticReport> report) {
        // The hook may answer on another thread or before it returns. Queuing the work covers
        // both: widgets are touched on the main thread only, and the pointer is checked there,
        // just before use.
        platform::DispatchQueue::main().async([self, handler, report] {
            if (!self)
                return;
            self->m_generateReportButton->setEnabled(true);
            self->m_contactSupportButton->setEnabled(true);
            // Hidden before the handler runs, because the handler may show its own message in the
            // same label. The other order would hide that message at once.
            self->m_statusField->hide();
            if (report)
                handler(report);
            // composeEmailWithDiagnosticReport stores the report in this member; it is let go once
            // the handler has returned.
            self->m_report.reset();
        });
    });
}

void PrefsSupportViewController::exportDiagnosticsClicked()
{
    QPointer<PrefsSupportViewController> self = this;
    prepareDiagnosticReport([self](std::shared_ptr<QMDiagnosticReport> report) {
        if (!self || !self->m_environment.saveArchive)
            return;
        // A report can exist without an archive. The save step is then skipped and the status
        // label says so.
        if (report->diagnosticsZipURL().isEmpty()) {
            self->m_statusField->setText(QMMainLocalizedString(
                QStringLiteral("The diagnostics archive could not be made."), QStringLiteral("Support pane status")));
            self->m_statusField->show();
            return;
        }
        self->m_environment.saveArchive(
            self->viewIfLoaded() ? self->viewIfLoaded()->window() : nullptr, report->diagnosticsZipURL());
    });
}

void PrefsSupportViewController::contactSupportClicked()
{
    QPointer<PrefsSupportViewController> self = this;
    prepareDiagnosticReport([self](std::shared_ptr<QMDiagnosticReport> report) {
        if (self)
            self->composeEmailWithDiagnosticReport(report);
    });
}

// Copies the report's archive into the diagnostics folder and returns the path of the copy. An
// empty result stands for each failure: no folder or one that can't be created, no archive on
// disk, or a failed copy.
QString PrefsSupportViewController::copyArchiveForMail(const QMDiagnosticReport& report) const
{
    const QString folder
        = m_environment.diagnosticsDirectory ? m_environment.diagnosticsDirectory().toLocalFile() : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString name = diagnosticsArchiveName(m_environment.deviceType ? m_environment.deviceType() : std::nullopt,
        m_environment.today ? m_environment.today() : QDate());
    const QString target = QDir(folder).filePath(name);
    const QString source = report.diagnosticsZipURL().toLocalFile();
    if (source.isEmpty() || !QFileInfo::exists(source))
        return {};
    // Mode 0600 lets only the file's owner read and write the copy.
    return platform::AtomicFile::copy(source, target, 0600) ? target : QString();
}

// Turns a report into the values sendMail needs. It is const but not free of effects: filling in
// the attachment path writes the copy to disk, so each call copies again.
PrefsSupportViewController::Mail PrefsSupportViewController::mailForReport(const QMDiagnosticReport& report) const
{
    Mail mail;
    mail.recipients = { report.emailRecipient() };
    mail.subject = report.emailSubject();
    mail.body = report.body() + QStringLiteral("\n") + QStringLiteral("------------------------\n");
    mail.attachmentPath = copyArchiveForMail(report);
    return mail;
}

void PrefsSupportViewController::composeEmailWithDiagnosticReport(const std::shared_ptr<QMDiagnosticReport>& report)
{
    m_report = report;
    const Mail mail = mailForReport(*report);
    // A missing hook counts as a failed start, and the && order of the checks keeps an empty
    // function from being called.
    if (!m_environment.sendMail || !m_environment.sendMail(mail)) {
        QMXLogWarn("Could not start the mail program for the support e-mail.");
        m_statusField->setText(
            QMMainLocalizedString(QStringLiteral("No mail program could be started. The report is saved in %1."),
                QStringLiteral("Support pane status when no mail program starts"))
                .arg(QFileInfo(mail.attachmentPath).absolutePath()));
        m_statusField->show();
    }
}

// Starts a rebuild and follows it to the end. The button stays disabled until a call with finished
// set arrives, so the hook must make that final call on failure as well.
void PrefsSupportViewController::clickedRebuildSearchIndex()
{
    if (!m_environment.rebuildSearchIndex)
        return;
    m_searchIndexRebuildProgressField->setText(progressText(0.0F, QLocale()));
    m_searchIndexRebuildProgressField->show();
    m_rebuildSearchIndexButton->setEnabled(false);
    QPointer<PrefsSupportViewController> self = this;
    m_environment.rebuildSearchIndex([self](float progress, bool finished, const std::optional<QMError>& error) {
        // The error is captured by value, since the reference passed in need not outlive the
        // callback and this block runs later.
        platform::DispatchQueue::main().async([self, progress, finished, error] {
            if (!self)
                return;
            QLabel* field = self->m_searchIndexRebuildProgressField;
            // Calls along the way only update the text: 0.42 shows as 42 percent in the user's
            // locale. An error is looked at only in the final call.
            if (!finished) {
                field->setText(progressText(progress, QLocale()));
                return;
            }
            self->m_rebuildSearchIndexButton->setEnabled(true);
            // An error text replaces the percentage and stays until the next rebuild; success
            // hides the label.
            if (error) {
                field->setText(error->localizedDescription());
                field->show();
            } else
                field->hide();
        });
    });
}
