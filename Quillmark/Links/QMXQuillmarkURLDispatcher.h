#pragma once
// Recognises and carries out URLs of the application's own scheme: any
// scheme beginning with "quillmark" (case-sensitive, so "quillmark" and
// "quillmark2"), the action as the host (case-sensitive), query values
// percent-decoded. Made for one URL, used once; it never waits: the
// application delegate holds back URLs until the first journal window
// exists and the application is unlocked.
//
// URLs are taken as text, since a parsed URL folds the scheme and host to
// lower case and both are compared as written.
//
// Main thread only.

#include <QPointF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QMSuggestedTemplateAndPromptManager;
class QMXWindowManager;

namespace platform {
class ManagedObjectContext;
}

class QMXQuillmarkURLDispatcher {
public:
    struct Environment {
        QMXWindowManager* windowManager = nullptr;
        // The store's main context; null when the store is not open.
        platform::ManagedObjectContext* mainContext = nullptr;
        // Whether the application has a main window now.
        std::function<bool()> hasMainWindow;
        // Where today's prompt and prompts by identifier or day come from.
        QMSuggestedTemplateAndPromptManager* promptManager = nullptr;
        // Opens the preferences window (a quarter of a second after the URL).
        std::function<void()> showPreferences;
        // The preferences window on its journals pane with the encryption
        // key's sheet over it.
        std::function<void()> showEncryptionKey;
        // Watches for an entry that has not arrived yet and hands its URL
        // back once it has; empty: missing entries are not waited for.
        std::function<void(const QString& urlText)> observeMissingEntryURL;
        // Confirms the account's e-mail change with the token of the
        // server's confirmation link, and tells the user how it went.
        std::function<void(const QString& token)> confirmEmailChange;
        // Tells the user a link was refused (its message and informative
        // text); empty: only logged.
        std::function<void(const QString& message, const QString& information)> refuseLink;
    };

    explicit QMXQuillmarkURLDispatcher(Environment environment);
    // The running application's environment.
    static Environment applicationEnvironment();

    static bool isQuillmarkURL(const QString& urlText);
    static bool isQuillmarkURL(const QUrl& url) { return isQuillmarkURL(url.toString(QUrl::FullyEncoded)); }
    static QUrl urlForViewingEntryWithID(const QString& entryID);

    // Carries out the action; the answer as each action gives it, false for
    // another scheme. A link whose values hold a NUL character (an entry's
    // text cannot keep one, and what follows it would be lost), or whose
    // entry identifier has characters no identifier has (such as "../"), is
    // refused with a message and answers false; nothing is made of it.
    bool handleQuillmarkURL(const QString& urlText, bool scheduleForLaterIfCannotOpen = true);
    void handleSIWALoginURL(const QUrl& url);

    // The action of a URL of the scheme as written; empty for another scheme.
    static QString actionOf(const QString& urlText);
    // The point "{x, y}" of an edit URL's xValue and yValue (missing: 0).
    static QPointF positionFromValues(const QString& x, const QString& y);

    // Why the link is refused (message, informative text); none when it is
    // not.
    static std::optional<std::pair<QString, QString>> refusalOf(const QUrl& url);

private:
    bool handleView(const QUrl& url, bool schedule);
    bool handleEdit(const QString& urlText, const QUrl& url, bool schedule);
    bool handlePost(const QUrl& url);
    bool handleOpen(const QUrl& url);
    void handleDailyPrompt(const QUrl& url);
    bool handleRemainingAction(const QString& action, const QUrl& url);

    Environment m_environment;
};
