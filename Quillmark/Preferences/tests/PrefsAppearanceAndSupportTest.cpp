// The Appearance and Support panes: the style list, stored style choices, switches and support
// actions.
#include "Quillmark/Preferences/PrefsAppearanceViewController.h"
#include "Quillmark/Preferences/PrefsSupportViewController.h"

#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/TextStyles/TextStyles.h"

#include "core/services/CrashReporting/QMCrashLoggingCache.h"
#include "core/services/Diagnostics/QMDiagnosticReport.h"
#include "core/foundation/Logging/QMLogFormatter.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace appearancesupporttest {

// The tests operate the two panes as a user would, with clicks and menu actions, and then compare
// the widgets with the stored preferences or with what the pane asked of its surroundings. The
// appearance tests work on the shared preferences, so they put back the values they change. The
// support tests hand the pane an environment of lambdas that record mails, links and archives in
// the fixture and let the test play the progress of an index rebuild itself. Between a step and
// its check, pending queue blocks and events are run where the effect may arrive late.
void settleEvents()
{
    for (int i = 0; i < 3; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::processEvents();
    }
}

TEST(PrefsAppearanceTest, the_style_list_starts_empty_and_mixes_upper_and_lower_case)
{
    const QStringList styles = PrefsAppearanceViewController::availableStyles();
    ASSERT_FALSE(styles.isEmpty());
    EXPECT_TRUE(styles.first().isEmpty());
    // The empty first entry is left out of the comparison, since `styleNames` is expected not to
    // contain it.
    QStringList rest = styles.mid(1);
    QStringList expected = TextStyles::styleNames();
    QCollator collator;
    // Comparison by character code would put every capital before every small letter, "B" (66)
    // ahead of "a" (97); ignoring case mixes them.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(expected.begin(), expected.end(),
        [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    EXPECT_EQ(rest, expected);
    // Checks the order a second time without the collator, by comparing each name with the one
    // before it. It starts at 1 because the first name has no predecessor.
    for (qsizetype index = 1; index < rest.size(); ++index)
        EXPECT_LE(rest.at(index - 1).compare(rest.at(index), Qt::CaseInsensitive), 0) << rest.at(index).toStdString();
}

TEST(PrefsAppearanceTest, a_style_chosen_in_the_menu_is_stored_shown_and_an_unknown_one_reads_as_the_default)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const QString saved = prefs.textStyle();
    // Covers both ways to have no usable choice: nothing stored, and a name that matches no style.
    // The second value stays stored after the loop, so the pane below opens on an unknown style
    // and must still show the default.
    for (const QString& stored : { QString(), QStringLiteral("No Such Style") }) {
        prefs.setTextStyle(stored);
        EXPECT_EQ(PrefsAppearanceViewController::currentStyleName(), TextStyles::defaultStyle());
    }
    PrefsAppearanceViewController pane;
    pane.view();
    settleEvents();
    EXPECT_EQ(pane.fontPopup()->text(), TextStyles::defaultStyle());
    QAction* other = nullptr;
    // Keeps the last item that fits, not the first. An entry whose font cannot be had on this
    // machine is passed over, because the sample label could not be checked with it.
    for (QAction* item : pane.styleMenu()->actions())
        if (item->text() != TextStyles::defaultStyle() && TextStyles::fontForStyle(item->text(), 12))
            other = item;
    ASSERT_TRUE(other) << "a second installed style";
    other->trigger();
    settleEvents();
    EXPECT_EQ(prefs.textStyle(), other->text());
    EXPECT_EQ(pane.fontPopup()->text(), other->text());
    EXPECT_TRUE(other->isChecked());
    // Makes sure there is a font before the next line reads its family.
    ASSERT_TRUE(PrefsAppearanceViewController::selectedFont());
    EXPECT_EQ(pane.sampleLabel()->font().family(), PrefsAppearanceViewController::selectedFont()->family());
    prefs.setTextStyle(saved);
}

TEST(PrefsAppearanceTest, each_switch_writes_its_preference_and_follows_a_change_made_elsewhere)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    PrefsAppearanceViewController pane;
    pane.view();
    settleEvents();
    // Ties a checkbox to the reader and writer of its own preference, so that one loop can test
    // all of them and a box wired to the wrong preference shows up.
    struct Switch {
        QCheckBox* box;
        std::function<bool()> read;
        std::function<void(bool)> write;
    };
    const QList<Switch> switches {
        { pane.autoBoldCheckbox(), [&] { return prefs.autoBoldFirstLine(); },
            [&](bool on) { prefs.setAutoBoldFirstLine(on); } },
        { pane.autoAddURLPreviewsCheckbox(), [&] { return prefs.autoExpandURLsForPreview(); },
            [&](bool on) { prefs.setAutoExpandURLsForPreview(on); } },
        { pane.textToolbarCheckbox(), [&] { return prefs.showTextToolbar(); },
            [&](bool on) { prefs.setShowTextToolbar(on); } },
        { pane.showWordCountCheckbox(), [&] { return prefs.showWordCount(); },
            [&](bool on) { prefs.setShowWordCount(on); } },
        { pane.showPhotosInCalendarCheckbox(), [&] { return prefs.shouldShowPhotosInCalendar(); },
            [&](bool on) { prefs.setShouldShowPhotosInCalendar(on); } },
    };
    // A checkbox added to the pane without a row in the table above fails here instead of going
    // untested.
    EXPECT_EQ(pane.checkboxes().size(), 5);
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.box->objectName().toStdString());
        // The starting value is read, not assumed, so the test works whatever the preferences
        // hold.
        const bool before = s.read();
        EXPECT_EQ(s.box->isChecked(), before);
        // A checkbox reacts only on its indicator and label, not across its full width. A click 6
        // pixels from the left edge hits the indicator, where one in the middle of a wide box
        // could miss.
        QTest::mouseClick(s.box, Qt::LeftButton, {}, QPoint(6, s.box->height() / 2));
        EXPECT_EQ(s.read(), !before);
        // Serves two ends: it restores the preference, and since it bypasses the checkbox it is
        // also the change made elsewhere that the box has to follow.
        s.write(before);
        settleEvents();
        EXPECT_EQ(s.box->isChecked(), before) << "follows the stored value";
    }
}

class PrefsSupportTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // The lambdas capture the fixture, so a pane made with this environment must not outlive it;
    // the tests keep theirs as locals.
    PrefsSupportViewController::Environment environment()
    {
        PrefsSupportViewController::Environment e;
        // The completion is called at once with whatever `nextReport` holds at that moment, so a
        // test has to set it before clicking.
        e.generateReport
            = [this](std::function<void(std::shared_ptr<QMDiagnosticReport>)> completion) { completion(nextReport); };
        e.sendMail = [this](const PrefsSupportViewController::Mail& mail) {
            mails.append(mail);
            return true;
        };
        e.openURL = [this](const QUrl& url) { opened.append(url); };
        e.saveArchive = [this](QWidget*, const QUrl& archive) { saved.append(archive); };
        // Nothing is rebuilt. The block is kept so that the test can call it with the progress and
        // the result it wants.
        e.rebuildSearchIndex = [this](QMSearchIndexProgressBlock block) { rebuild = std::move(block); };
        // A fixed day and device type make the archive's file name predictable.
        e.today = [] { return QDate(2024, 3, 5); };
        e.deviceType = [] { return std::optional<QString>(QStringLiteral("MacBook Pro")); };
        // The fixture never creates this folder, so a test that finds an archive in it also shows
        // that the pane made the folder.
        e.diagnosticsDirectory
            = [this] { return QUrl::fromLocalFile(folder.filePath(QStringLiteral("Support/Diagnostics"))); };
        return e;
    }
    std::shared_ptr<QMDiagnosticReport> makeReport(const QByteArray& archive)
    {
        // The counter is raised before use, giving report-1.zip, then report-2.zip. Each report
        // has a source file of its own, so a second one cannot reach the pane's archive by
        // overwriting the first one's file.
        const QString path = folder.filePath(QStringLiteral("report-%1.zip").arg(++reports));
        QFile file(path);
        // An `EXPECT`, because GoogleTest's `ASSERT` macros can only be used in functions that
        // return nothing.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archive);
        file.close();
        auto report = std::make_shared<QMDiagnosticReport>();
        report->setEmailRecipient(QStringLiteral("support@quillmark.app"));
        report->setEmailSubject(QStringLiteral("Quillmark diagnostics"));
        report->setBody(QStringLiteral("Version 1"));
        report->setDiagnosticsZipURL(QUrl::fromLocalFile(path));
        return report;
    }

    QTemporaryDir folder;
    std::shared_ptr<QMDiagnosticReport> nextReport;
    QList<PrefsSupportViewController::Mail> mails;
    QList<QUrl> opened;
    QList<QUrl> saved;
    QMSearchIndexProgressBlock rebuild;
    int reports = 0;
};

TEST_F(PrefsSupportTest, the_archive_is_named_by_device_and_day)
{
    const QDate day(2024, 3, 5);
    EXPECT_EQ(PrefsSupportViewController::diagnosticsArchiveName(QStringLiteral("MacBook Pro"), day),
        QStringLiteral("QuillmarkDiagnostics-MacBook-Pro-2024-03-05.zip"));
    EXPECT_EQ(
        PrefsSupportViewController::diagnosticsArchiveName(QStringLiteral("ThinkPad X1 Carbon"), QDate(2025, 12, 31)),
        QStringLiteral("QuillmarkDiagnostics-ThinkPad-X1-Carbon-2025-12-31.zip"));
    // Without a device type its place stays empty but both hyphens remain, hence the double one
    // before the year.
    EXPECT_EQ(PrefsSupportViewController::diagnosticsArchiveName(std::nullopt, day),
        QStringLiteral("QuillmarkDiagnostics--2024-03-05.zip"));
}

TEST_F(PrefsSupportTest, the_support_mail_carries_the_report_and_a_second_report_of_the_day_replaces_the_archive)
{
    PrefsSupportViewController pane(environment());
    pane.view();
    // Day and device are the same both times, so both reports lead to the same archive name; only
    // their contents tell them apart.
    for (const QByteArray& contents : { QByteArray("first report"), QByteArray("second report") }) {
        nextReport = makeReport(contents);
        QTest::mouseClick(pane.contactSupportButton(), Qt::LeftButton);
        settleEvents();
    }
    ASSERT_EQ(mails.size(), 2);
    const PrefsSupportViewController::Mail& mail = mails.last();
    EXPECT_EQ(mail.recipients, QStringList { QStringLiteral("support@quillmark.app") });
    EXPECT_EQ(mail.subject, QStringLiteral("Quillmark diagnostics"));
    EXPECT_EQ(mail.body, QStringLiteral("Version 1\n------------------------\n"));
    EXPECT_EQ(mail.attachmentPath,
        folder.filePath(QStringLiteral("Support/Diagnostics/QuillmarkDiagnostics-MacBook-Pro-2024-03-05.zip")));
    QFile attached(mail.attachmentPath);
    ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
    EXPECT_EQ(attached.readAll(), QByteArray("second report")) << "the newer report is attached";
    EXPECT_FALSE(pane.isComposingMail()) << "the report is let go once handed over";
}

TEST_F(PrefsSupportTest, saving_the_report_offers_its_archive_and_the_links_open_in_the_browser)
{
    PrefsSupportViewController pane(environment());
    pane.view();
    nextReport = makeReport("report");
    QTest::mouseClick(pane.generateReportButton(), Qt::LeftButton);
    settleEvents();
    // The archive is offered under the report's own URL, not under the dated name used for the
    // mail attachment.
    EXPECT_EQ(saved, QList<QUrl> { nextReport->diagnosticsZipURL() });
    EXPECT_TRUE(mails.isEmpty());
    QTest::mouseClick(pane.helpGuidesButton(), Qt::LeftButton);
    QTest::mouseClick(pane.forumsButton(), Qt::LeftButton);
    EXPECT_EQ(
        opened, (QList<QUrl> { PrefsSupportViewController::helpGuidesURL(), PrefsSupportViewController::forumURL() }));
}

TEST_F(PrefsSupportTest, detailed_logging_sets_every_level_and_off_restores_the_default)
{
    PrefsSupportViewController pane(environment());
    pane.view();
    const std::shared_ptr<QMLogFormatter>& formatter = QMLogFormatter::defaultFormatter();
    // A click toggles, so the test relies on detailed logging being off when it starts; the second
    // click leaves it off again.
    QTest::mouseClick(
        pane.detailedLoggingButton(), Qt::LeftButton, {}, QPoint(6, pane.detailedLoggingButton()->height() / 2));
    EXPECT_TRUE(QMXPrefs::sharedPrefs().verboseLogging());
    EXPECT_EQ(formatter->logLevel(), 31UL);
    QTest::mouseClick(
        pane.detailedLoggingButton(), Qt::LeftButton, {}, QPoint(6, pane.detailedLoggingButton()->height() / 2));
    EXPECT_FALSE(QMXPrefs::sharedPrefs().verboseLogging());
    EXPECT_EQ(formatter->logLevel(), 7UL);
}

TEST_F(PrefsSupportTest, the_rebuild_shows_whole_percent_then_goes_or_shows_the_error)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(PrefsSupportViewController::progressText(0.0F, english), QStringLiteral("0%"));
    EXPECT_EQ(PrefsSupportViewController::progressText(0.42F, english), QStringLiteral("42%"));
    // The percentage is rounded, not cut: 0.999 is 99.9 and reads as 100%, so the text can say
    // 100% before the rebuild has finished.
    EXPECT_EQ(PrefsSupportViewController::progressText(0.999F, english), QStringLiteral("100%"));
    EXPECT_EQ(PrefsSupportViewController::progressText(1.0F, QLocale(QLocale::French, QLocale::France)),
        QLocale(QLocale::French, QLocale::France).toString(100) + QLocale(QLocale::French, QLocale::France).percent());

    PrefsSupportViewController pane(environment());
    pane.view();
    // The expected "50%" depends on the locale, so the default is fixed here and set back to the
    // system's at the end.
    QLocale::setDefault(english);
    // Both runs use the same pane, so the failing one also shows that a rebuild can be started
    // again after a successful one.
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        QTest::mouseClick(pane.rebuildSearchIndexButton(), Qt::LeftButton);
        ASSERT_TRUE(rebuild);
        // `isHidden` is asked because the pane's view is never shown in this test: `isVisible`
        // would be false in any case, while `isHidden` tells whether the field itself was hidden.
        EXPECT_FALSE(pane.searchIndexRebuildProgressField()->isHidden());
        rebuild(0.5F, false, std::nullopt);
        settleEvents();
        EXPECT_EQ(pane.searchIndexRebuildProgressField()->text(), QStringLiteral("50%"));
        EXPECT_FALSE(pane.rebuildSearchIndexButton()->isEnabled()) << "one rebuild at a time";
        if (fails)
            rebuild(0.5F, true,
                QMError::fromRecord(QStringLiteral("Search"), 4,
                    { { QMLocalizedDescriptionKey, QStringLiteral("The index is damaged.") } }));
        else
            rebuild(1.0F, true, std::nullopt);
        settleEvents();
        EXPECT_EQ(pane.searchIndexRebuildProgressField()->isHidden(), !fails);
        if (fails) {
            EXPECT_EQ(pane.searchIndexRebuildProgressField()->text(), QStringLiteral("The index is damaged."));
        }
        EXPECT_TRUE(pane.rebuildSearchIndexButton()->isEnabled());
        // Emptied so that the assertion after the next click proves that this click handed over a
        // new block.
        rebuild = nullptr;
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(PrefsSupportTest, leaving_the_pane_opts_the_crash_reports_out_exactly_when_usage_reports_are_off)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const bool saved = prefs.reportUsageMetrics();
    // Each value gets a fresh pane, which reads the stored preference as the previous round left
    // it.
    for (const bool usage : { false, true }) {
        PrefsSupportViewController pane(environment());
        QWidget* view = pane.view();
        // The view has to be really on screen first; hiding one that was never shown would not
        // count as leaving the pane.
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        // Clicks only when the box differs from the wanted state, so the test does not depend on
        // the value stored at the start.
        if (pane.anonymousUsageButton()->isChecked() != usage)
            QTest::mouseClick(
                pane.anonymousUsageButton(), Qt::LeftButton, {}, QPoint(6, pane.anonymousUsageButton()->height() / 2));
        EXPECT_EQ(prefs.reportUsageMetrics(), usage);
        view->hide();
        settleEvents();
        EXPECT_EQ(QMCrashLoggingCache::didOptOut(), !usage);
    }
    prefs.setReportUsageMetrics(saved);
}

} // namespace appearancesupporttest
