// Recognising and carrying out the application's own "quillmark" scheme URLs by action and query
// values.
#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"

#include "Quillmark/Links/QMXEntryURLObserver.h"
#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/Errors/QMMPresentError.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/Account/QMXEmailChangeConfirmation.h"
#include "QMXKit/Account/QMXEncryptionKeyScreens.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/entities/Body/QMURLQueryParameters.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Only the start of the scheme is compared, so "quillmark" and "quillmark2" both match. URLs built
// here use this bare form.
const QString kSchemePrefix = QStringLiteral("quillmark");
const QString kSchemeSeparator = QStringLiteral("://");

std::optional<QString> query(const QUrl& url, const QString& name)
{
    // Nothing is returned when the name is missing, which the handlers below tell apart from an
    // empty value: an edit link without "entryId" is never waited for, for example.
    return QMURLQueryParameters::queryValueForName(url, name);
}

// "yyyy-MM-dd", then the same with en dashes; midnight in the local zone.
std::optional<QDate> parseDate(const QString& text, const QStringList& formats)
{
    for (const QString& format : formats) {
        const QDate date = QDate::fromString(text, format);
        // An impossible day such as 2026-02-30 comes out invalid and the next format is tried, so
        // the caller gets either a real calendar day or nothing.
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// An entry's identifier: letters, digits and dashes (upper-case hex
// digits today, other forms from older versions), never a path.
bool isIdentifierText(const QString& text)
{
    // An empty text passes both checks. A missing or empty identifier is left to the view and edit
    // handlers, which then look nothing up.
    if (text.size() > 64)
        return false;
    for (const QChar c : text) {
        // The limit of 128 is needed because isLetterOrNumber also accepts letters such as "é".
        // Underscores are allowed too. "../x" already fails at its first dot.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

} // namespace

QMXQuillmarkURLDispatcher::QMXQuillmarkURLDispatcher(Environment environment)
    : m_environment(std::move(environment))
{
}

// The callbacks look up the shared model, windows and router when they are called, while
// windowManager, mainContext and promptManager are fixed here. Build a fresh environment after the
// store opens, or mainContext stays null and view and edit find no entry.
QMXQuillmarkURLDispatcher::Environment QMXQuillmarkURLDispatcher::applicationEnvironment()
{
    Environment environment;
    environment.windowManager = &QMXWindowManager::shared();
    // The context is borrowed: the shared pointer is released when this statement ends, so the
    // model must be kept alive elsewhere while the dispatcher uses it.
    if (const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel())
        environment.mainContext = &model->mainContext();
    environment.hasMainWindow = [] { return platform::CommandRouter::mainWindow() != nullptr; };
    environment.promptManager = &QMSuggestedTemplateAndPromptManager::manager();
    environment.confirmEmailChange = [](const QString& token) { QMXEmailChangeConfirmation::confirmAndTell(token); };
    environment.showPreferences
        = [] { platform::CommandRouter::shared().sendAction(QStringLiteral("showPreferences:")); };
    // The preferences window has to be brought up first, because the key's sheet is attached to
    // that window. Without a shared preferences controller the sheet is skipped.
    environment.showEncryptionKey = [] {
        QMXShowPreferencesWindow(QMXPrefsJournalsViewController::prefItemIdentifier());
        if (QMXPrefsWC* preferences = QMXPrefsWC::shared())
            QMXShowEncryptionKey(preferences->window());
    };
    environment.refuseLink = QMMShowAlertWithoutWaiting;
    environment.observeMissingEntryURL = [](const QString& urlText) {
        if (const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel())
            QMXEntryURLObserver::observeURL(QUrl(urlText), model->mainContext());
    };
    return environment;
}

bool QMXQuillmarkURLDispatcher::isQuillmarkURL(const QString& urlText)
{
    const qsizetype colon = urlText.indexOf(QLatin1Char(':'));
    return colon >= 0 && urlText.left(colon).startsWith(kSchemePrefix);
}

QUrl QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(const QString& entryID)
{
    // The identifier is inserted without percent-encoding, which holds as long as it keeps to the
    // characters isIdentifierText allows; a "&" or "#" would cut the value short.
    return QUrl(kSchemePrefix + QStringLiteral("://view?entryId=") + entryID);
}

QString QMXQuillmarkURLDispatcher::actionOf(const QString& urlText)
{
    if (!isQuillmarkURL(urlText))
        return {};
    // A scheme followed by a colon alone, as in "quillmark:view", has no host and so gives an
    // empty action, though isQuillmarkURL accepts it.
    const qsizetype start = urlText.indexOf(kSchemeSeparator);
    if (start < 0)
        return {};
    const qsizetype hostStart = start + kSchemeSeparator.size();
    qsizetype hostEnd = hostStart;
    while (hostEnd < urlText.size() && !QStringLiteral("/?#").contains(urlText[hostEnd]))
        ++hostEnd;
    return QUrl::fromPercentEncoding(urlText.mid(hostStart, hostEnd - hostStart).toUtf8());
}

QPointF QMXQuillmarkURLDispatcher::positionFromValues(const QString& x, const QString& y)
{
    // Read as the text "{x, y}" is read: a missing or unreadable value is 0.
    return QPointF(x.trimmed().toDouble(), y.trimmed().toDouble());
}

std::optional<std::pair<QString, QString>> QMXQuillmarkURLDispatcher::refusalOf(const QUrl& url)
{
    const QString title = QMXKitLocalizedString(
        QStringLiteral("This link can\u2019t be opened"), QStringLiteral("Alert of a refused link"));
    // Values are checked after percent-decoding, so "%00" counts as a NUL and "%2F" as a slash.
    // Every item is examined, including repeated names, so a second "entryId" cannot slip past
    // behind a valid first one.
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (value.contains(QChar(0)) || name.contains(QChar(0))) {
            return std::pair { title,
                QMXKitLocalizedString(QStringLiteral("Its text holds a NUL character, which an entry can\u2019t keep. "
                                                     "Nothing was added to your journal."),
                    QStringLiteral("Alert of a refused link")) };
        }
        if (name == QLatin1String("entryId") && !isIdentifierText(value)) {
            return std::pair { title,
                QMXKitLocalizedString(QStringLiteral("\u201c%1\u201d is not the identifier of an entry."),
                    QStringLiteral("Alert of a refused link"))
                    .arg(value.left(80)) };
        }
    }
    return std::nullopt;
}

// The order matters: scheme first, then refusal, and only then the action, so a refused link
// changes nothing. View, edit and post answer for themselves and return; the rest go on to the
// shared window step and handleRemainingAction.
bool QMXQuillmarkURLDispatcher::handleQuillmarkURL(const QString& urlText, bool scheduleForLaterIfCannotOpen)
{
    if (!isQuillmarkURL(urlText))
        return false;
    const QUrl url(urlText);
    if (const auto refusal = refusalOf(url)) {
        // The link is cut to 200 characters so that a very long one doesn't fill the log. It is
        // logged even when no refuseLink callback is set.
        QMXLogError("Refused the link %@: %@", urlText.left(200), refusal->second);
        if (m_environment.refuseLink)
            m_environment.refuseLink(refusal->first, refusal->second);
        return false;
    }
    const QString action = actionOf(urlText);
    if (action == QLatin1String("view"))
        return handleView(url, scheduleForLaterIfCannotOpen);
    if (action == QLatin1String("edit"))
        return handleEdit(urlText, url, scheduleForLaterIfCannotOpen);
    if (action == QLatin1String("post"))
        return handlePost(url);

    // Holds a yes that handleRemainingAction can't give, since it doesn't know "filter". "open"
    // and "new" leave it false, so they end in false even after doing their work; only an
    // unreadable date stops "open" early, before a window is made.
    bool answer = false;
    if (action == QLatin1String("open")) {
        if (!handleOpen(url))
            return false;
    } else if (action == QLatin1String("new")) {
        handleDailyPrompt(url);
    } else if (action == QLatin1String("filter")) {
        if (QMXManagedJournalWindow* controller = m_environment.windowManager->defaultController())
            controller->applyCriteriaValuesFromURL(url);
        answer = true;
    }
    // Every other action makes sure a window of the default journal exists.
    m_environment.windowManager->displayedControllerForJournal(nullptr, true);
    // The call stands left of the "||" so that it runs even when the answer is already true. An
    // unknown action ends here with false, but its journal window has been made.
    return handleRemainingAction(action, url) || answer;
}

bool QMXQuillmarkURLDispatcher::handleView(const QUrl& url, bool schedule)
{
    const QString entryID = query(url, QStringLiteral("entryId")).value_or(QString());
    QMEntry* entry = m_environment.mainContext && !entryID.isEmpty()
        ? QMEntryQueries::entryForUUID(entryID, *m_environment.mainContext)
        : nullptr;
    if (entry) {
        // With a main window present the entry gets a window of its own. If there is none, or that
        // window can't be shown, the entry is read in the window of its journal, which is created
        // if needed. An unset hasMainWindow counts as no main window.
        if (m_environment.hasMainWindow && m_environment.hasMainWindow()
            && m_environment.windowManager->showSinglePaneWindowForEntry(entry)) {
            return true;
        }
        if (QMXManagedJournalWindow* controller
            = m_environment.windowManager->displayedControllerForJournal(entry->journal(), true)) {
            controller->handleReadForEntry(entry);
        }
        return true;
    }
    QMXLogInfo("URL requested to view entry with ID %@, but it could not be found.", entryID);
    if (schedule && m_environment.observeMissingEntryURL) {
        // The observer takes the link as text and reads the identifier from it again, so the whole
        // URL is passed on. True here means that the link was accepted, not that an entry was
        // shown.
        m_environment.observeMissingEntryURL(url.toString(QUrl::FullyEncoded));
        return true;
    }
    return false;
}

bool QMXQuillmarkURLDispatcher::handleEdit(const QString& urlText, const QUrl& url, bool schedule)
{
    // Missing or unreadable numbers become 0, so a link without a frame asks for position (0, 0)
    // and width 0. The position is rounded to whole pixels later, while the width is truncated:
    // 300.7 becomes 300.
    const QPointF position = positionFromValues(query(url, QStringLiteral("xValue")).value_or(QString()),
        query(url, QStringLiteral("yValue")).value_or(QString()));
    const double width = query(url, QStringLiteral("wValue")).value_or(QString()).toDouble();
    const std::optional<QString> entryID = query(url, QStringLiteral("entryId"));
    QMEntry* entry = m_environment.mainContext && entryID && !entryID->isEmpty()
        ? QMEntryQueries::entryForUUID(*entryID, *m_environment.mainContext)
        : nullptr;
    if (entry) {
        if (QMXManagedEntryWindow* window = m_environment.windowManager->showSinglePaneWindowForEntry(
                entry, position.toPoint(), static_cast<int>(width))) {
            window->showWindow();
        }
        return true;
    }
    // Only a link that names an entry can wait. Without "entryId", or when scheduling is off,
    // control falls through to a new entry, unlike a view link, which then answers false.
    if (schedule && entryID && m_environment.observeMissingEntryURL) {
        m_environment.observeMissingEntryURL(urlText);
        return true;
    }
    QMXLogInfo("Creating new entry from quillmark2://edit, but the requested entry didn't exist");
    if (QMXManagedJournalWindow* controller = m_environment.windowManager->displayedControllerForJournal(nullptr, true))
        controller->handleNewEntry();
    return true;
}

bool QMXQuillmarkURLDispatcher::handlePost(const QUrl& url)
{
    QMXWindowManager& manager = *m_environment.windowManager;
    const QList<QMXManagedJournalWindow*> journals = manager.journalWindowControllers();
    QMXManagedJournalWindow* controller = journals.isEmpty() ? manager.addMainWindowController() : journals.front();
    // The entry is made in the context of the window that will edit it. The main context serves
    // only when no window could be had; with neither, nothing is made and the answer is still
    // true.
    platform::ManagedObjectContext* context = controller ? &controller->context() : m_environment.mainContext;
    if (!context)
        return true;

    QMXLogInfo("Creating entry from quillmark2:// url scheme");
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    if (!entry)
        return true;
    if (const std::optional<QString> text = query(url, QStringLiteral("entry")))
        entry->setMarkdownText(*text);
    if (const std::optional<QString> tags = query(url, QStringLiteral("tags"))) {
        // Repeated names are dropped while the first order is kept: "work,home,work" becomes
        // "work" and "home". Names are compared exactly as written between the commas.
        QStringList names;
        for (const QString& name : tags->split(QLatin1Char(','))) {
            if (!names.contains(name))
                names.append(name);
        }
        const QSet<QMTag*> found = QMTag::tagsWithNames(names, *context);
        entry->setTags(QList<QMTag*>(found.begin(), found.end()));
    }
    // A missing journal name and a name that matches no journal both leave this null, and the
    // entry goes to the default journal.
    QMJournal* journal = nullptr;
    if (const std::optional<QString> name = query(url, QStringLiteral("journal")))
        journal = QMJournal::existingJournalWithName(*name, *context);
    entry->setJournal(journal ? journal : QMJournal::defaultJournalInContext(*context));
    // Saved at once: the entry is in the store whether or not a window edits it.
    if (const QMStatus saved = context->save(); !saved.ok())
        QMXLogError("There was an error saving the entry. Error: %@", saved.error().description());
    // Tracking, the location and weather request and the created event come after text, tags and
    // journal are set and the save has been tried. A failed save is only logged, so these steps
    // run regardless.
    QMXTrackNewEntry(entry, QMEntryInitialContent::importedText, true);
    entry->fetchCurrentLocationAndWeather(entry->creationDate(), {});
    QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::urlDispatcher);

    if (controller) {
        controller->handleEditForEntry(entry);
        controller->showWindow();
    }
    return true;
}

bool QMXQuillmarkURLDispatcher::handleOpen(const QUrl& url)
{
    QMXWindowManager& manager = *m_environment.windowManager;
    // The active journal window is preferred, then the first in the list. It may stay null,
    // because this runs before the caller makes sure of a window; the date is still parsed then,
    // but not shown.
    QMXManagedJournalWindow* frontmost = manager.activeJournalController();
    if (!frontmost && !manager.journalWindowControllers().isEmpty())
        frontmost = manager.journalWindowControllers().front();

    if (const std::optional<QString> text = query(url, QStringLiteral("date"))) {
        // "today" keeps the current moment, while any other date becomes the start of that day in
        // the local zone.
        QDateTime moment = QMClock::currentDateLocal();
        if (*text != QLatin1String("today")) {
            const std::optional<QDate> date
                = parseDate(*text, { QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy\u2013MM\u2013dd") });
            if (!date)
                return false;
            moment = date->startOfDay();
        }
        if (frontmost)
            frontmost->setDayViewDate(QMWallClockDate(moment, QTimeZone::systemTimeZone()));
        return true;
    }
    // Read only when there is no "date", which wins if a link carries both.
    if (const std::optional<QString> text = query(url, QStringLiteral("day"))) {
        QDate day = QMClock::today();
        if (*text != QLatin1String("today")) {
            // Month and day alone; the leap year keeps 02-29 readable.
            const std::optional<QDate> date = parseDate(
                QStringLiteral("2000-") + *text, { QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM\u2013dd") });
            if (!date)
                return false;
            // "12-25" is read as 2000-12-25 and moved to the current year. "02-29" has no
            // counterpart in a year such as 2026, so the valid 2000-02-29 is kept instead of an
            // invalid date.
            day = QDate(QMClock::today().year(), date->month(), date->day());
            if (!day.isValid())
                day = *date;
        }
        if (frontmost)
            frontmost->selectOnThisDay(QMWallClockDate(day.startOfDay(), QTimeZone::systemTimeZone()));
    }
    return true;
}

void QMXQuillmarkURLDispatcher::handleDailyPrompt(const QUrl& url)
{
    // Only "new/daily-prompt" makes an entry here; any other path under "new" gets just the
    // journal window that the caller ensures.
    if (url.path() != QLatin1String("/daily-prompt") || !m_environment.promptManager || !m_environment.mainContext)
        return;
    QMSuggestedTemplateAndPromptManager& prompts = *m_environment.promptManager;
    platform::ManagedObjectContext& context = *m_environment.mainContext;
    QMXWindowManager* manager = m_environment.windowManager;
    // Taken before any fetch starts, as the fallback for a fetch that brings no prompt. The
    // prompt, the context and the window manager are captured unowned and must outlive the fetch.
    QMPrompt* current = prompts.dailyPrompt();
    // The dispatcher is gone when a fetch answers; the rest needs only these.
    auto makeEntry = [manager, &context, current](QMPrompt* fetched) {
        // The entry is always made in a later turn of the main queue, even without a fetch, so the
        // caller has already ensured its journal window by then. This also brings a fetch's answer
        // to the main thread, where windows and the main context are used.
        platform::DispatchQueue::main().async([manager, &context, prompt = fetched ? fetched : current] {
            QMEntry* entry = QMEntry::entryFromPrompt(prompt, nullptr, context);
            if (!entry)
                return;
            // The save is tried before the entry is announced and shown.
            saveIfPossible(context);
            QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::dailyPromptURL);
            manager->showSinglePaneWindowForEntry(entry);
        });
    };
    if (const std::optional<QString> promptID = query(url, QStringLiteral("promptId")))
        prompts.fetchPromptForPromptID(*promptID, context, makeEntry);
    else if (const std::optional<QString> promptDate = query(url, QStringLiteral("promptDate")))
        prompts.fetchPromptForDateString(*promptDate, context, makeEntry);
    else
        makeEntry(nullptr);
}

bool QMXQuillmarkURLDispatcher::handleRemainingAction(const QString& action, const QUrl& url)
{
    // False asks for an existing window only, as the caller has just ensured one. The pane actions
    // still answer true when none is found.
    QMXManagedJournalWindow* controller = m_environment.windowManager->displayedControllerForJournal(nullptr, false);
    if (action == QLatin1String("entries") || action == QLatin1String("starred")) {
        if (controller)
            controller->changeWorkPaneToTimeline();
        return true;
    }
    if (action == QLatin1String("calendar")) {
        if (controller)
            controller->changeWorkPaneToCalendar();
        return true;
    }
    if (action == QLatin1String("maps")) {
        if (controller)
            controller->changeWorkPaneToMaps();
        return true;
    }
    if (action == QLatin1String("preferences")) {
        // The callback is copied out of the environment because the dispatcher may be gone when
        // the timer fires after 250 milliseconds. Tying the timer to the application object drops
        // the call if the application ends first.
        if (std::function<void()> show = m_environment.showPreferences)
            QTimer::singleShot(250, QCoreApplication::instance(), std::move(show));
        return false;
    }
    if (action == QLatin1String("encryption-key")) {
        if (m_environment.showEncryptionKey)
            m_environment.showEncryptionKey();
        return false;
    }
    if (action == QLatin1String("signInWithAppleLoginIdTokenReady"))
        handleSIWALoginURL(url);
    if (action == QLatin1String("confirm-email-change")) {
        // A token of spaces alone counts as missing and is logged; otherwise it is passed on
        // untrimmed. The answer is false either way, so it doesn't tell whether the confirmation
        // was started.
        const std::optional<QString> token = query(url, QStringLiteral("token"));
        if (token && !token->trimmed().isEmpty() && m_environment.confirmEmailChange)
            m_environment.confirmEmailChange(*token);
        else if (!token || token->trimmed().isEmpty())
            QMXLogError("Email change link without a token");
    }
    return false;
}

void QMXQuillmarkURLDispatcher::handleSIWALoginURL(const QUrl& url)
{
    // The sign-in window's own road: a 409 suggests the password sign-in,
    // other failures are shown, success refreshes the account record.
    QMXLoginWindowController::finishWebSignIn(url);
}
