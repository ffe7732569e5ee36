#pragma once
// The Support pane of the Preferences window: the help guides and the user
// forum on the web, the welcome entry added again, the diagnostics report
// saved to a file or mailed to support (the mail program the desktop names,
// through xdg-email, with the report's archive attached), detailed logging,
// anonymous usage reports, and the rebuild of the search index with its
// progress in whole percent.
//
// Main thread only.

#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include "core/services/Search/QMSearchMaintainer.h"

#include <QDate>
#include <QIcon>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QMDiagnosticReport;
class QMEntry;

class PrefsSupportViewController : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    struct Mail {
        QStringList recipients;
        QString subject;
        QString body;
        QString attachmentPath;
    };
    struct Environment {
        // Builds the report; the completion may run on any thread.
        std::function<void(std::function<void(std::shared_ptr<QMDiagnosticReport>)>)> generateReport;
        // Hands the mail to the desktop's mail program; false when none could be started.
        std::function<bool(const Mail&)> sendMail;
        std::function<void(const QUrl&)> openURL;
        // Offers to save the archive somewhere (a file dialog over `window`).
        std::function<void(QWidget* window, const QUrl& archive)> saveArchive;
        std::function<void(QMSearchIndexProgressBlock)> rebuildSearchIndex;
        std::function<void(std::function<void(QMEntry*)>)> addWelcomeEntry;
        // Selects the entry in the main journal window.
        std::function<void(QMEntry*)> showEntry;
        std::function<QDate()> today;
        std::function<std::optional<QString>()> deviceType;
        std::function<QUrl()> diagnosticsDirectory;
    };
    static Environment defaultEnvironment();

    static QString prefItemIdentifier() { return QStringLiteral("PrefsSupportViewController"); }
    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();

    static const QUrl& helpGuidesURL();
    static const QUrl& forumURL();
    // The log levels of the default formatter with and without detailed logging.
    static constexpr unsigned long DetailedLogLevel = 31;

    explicit PrefsSupportViewController(QObject* parent = nullptr);
    explicit PrefsSupportViewController(Environment environment, QObject* parent = nullptr);
    ~PrefsSupportViewController() override;

    // "QuillmarkDiagnostics-<device type with dashes>-<yyyy-MM-dd>.zip".
    static QString diagnosticsArchiveName(const std::optional<QString>& deviceType, const QDate& day);
    // The text a rebuild's progress (0 to 1) shows: whole percent in the locale's form.
    static QString progressText(float progress, const QLocale& locale);
    // The archive mailed: a copy of the report's, in the diagnostics folder,
    // replacing one of the same name; empty when it could not be made.
    QString copyArchiveForMail(const QMDiagnosticReport& report) const;
    Mail mailForReport(const QMDiagnosticReport& report) const;

    QPushButton* helpGuidesButton() const { return m_helpGuidesButton; }
    QPushButton* forumsButton() const { return m_forumsButton; }
    QPushButton* addEssentialsGuideButton() const { return m_addEssentialsGuideButton; }
    QPushButton* generateReportButton() const { return m_generateReportButton; }
    QPushButton* contactSupportButton() const { return m_contactSupportButton; }
    QCheckBox* detailedLoggingButton() const { return m_detailedLoggingButton; }
    QCheckBox* anonymousUsageButton() const { return m_anonymousUsageButton; }
    QPushButton* rebuildSearchIndexButton() const { return m_rebuildSearchIndexButton; }
    QLabel* searchIndexRebuildProgressField() const { return m_searchIndexRebuildProgressField; }
    QLabel* statusField() const { return m_statusField; }
    bool isComposingMail() const { return m_report != nullptr; }

    void helpGuidesClicked();
    void forumsClicked();
    void addEssentialsGuideTapped();
    void exportDiagnosticsClicked();
    void contactSupportClicked();
    void loggingButtonClicked();
    void clickedRebuildSearchIndex();
    void updateLoggingButton();
    void updateCrashLoggingOptOut();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear() override;

private:
    void prepareDiagnosticReport(std::function<void(std::shared_ptr<QMDiagnosticReport>)> handler);
    void composeEmailWithDiagnosticReport(const std::shared_ptr<QMDiagnosticReport>& report);

    Environment m_environment;
    std::shared_ptr<QMDiagnosticReport> m_report;
    QPushButton* m_helpGuidesButton = nullptr;
    QPushButton* m_forumsButton = nullptr;
    QPushButton* m_addEssentialsGuideButton = nullptr;
    QPushButton* m_generateReportButton = nullptr;
    QPushButton* m_contactSupportButton = nullptr;
    QCheckBox* m_detailedLoggingButton = nullptr;
    QCheckBox* m_anonymousUsageButton = nullptr;
    QPushButton* m_rebuildSearchIndexButton = nullptr;
    QLabel* m_searchIndexRebuildProgressField = nullptr;
    QLabel* m_statusField = nullptr;
};
