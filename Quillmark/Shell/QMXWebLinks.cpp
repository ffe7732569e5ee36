// The Help menu's web pages, one address per command, kept in one place.
#include "Quillmark/Shell/QMXWebLinks.h"

namespace QMXWebLinks {

// Builds one fixed table of links and answers lookups from it: urlForAction walks the list that
// all() returns, so a row added to the table can be looked up with no other change here.
const QList<Link>& all()
{
    // Built on the first call and then shared, so the returned reference stays good between calls.
    // Each row fills Link by position, and the first three fields are all strings, so swapped
    // values would still compile. A row that stops after the address keeps inHelpMenu at true;
    // only showKeyboardURL: passes false.
    static const QList<Link> links {
        { QStringLiteral("showHelpURL:"), QStringLiteral("Quillmark Help"),
            QStringLiteral("https://help.quillmark.app/") },
        { QStringLiteral("gettingStartedURL:"), QStringLiteral("Getting Started"),
            QStringLiteral("https://quillmark.app/guides/getting-started") },
        { QStringLiteral("showKeyboardURL:"), QStringLiteral("Keyboard Shortcuts"),
            QStringLiteral("https://quillmark.app/guides/keyboard-shortcuts"), false },
        { QStringLiteral("showCLIGuideURL:"), QStringLiteral("Command Line Guide"),
            QStringLiteral("https://quillmark.app/guides/command-line") },
        { QStringLiteral("showSyncDashboardURL:"), QStringLiteral("Sync Dashboard"),
            QStringLiteral("https://web.quillmark.app/") },
        { QStringLiteral("showContactSupportURL:"), QStringLiteral("Contact Support"),
            QStringLiteral("https://quillmark.app/contact") },
        { QStringLiteral("showWebsiteURL:"), QStringLiteral("Quillmark Website"),
            QStringLiteral("https://quillmark.app/") },
        { QStringLiteral("showTwitterURL:"), QStringLiteral("Quillmark on Twitter"),
            QStringLiteral("https://twitter.com/quillmarkapp") },
        { QStringLiteral("showFacebookURL:"), QStringLiteral("Quillmark on Facebook"),
            QStringLiteral("https://www.facebook.com/quillmarkapp") },
        { QStringLiteral("showInstagramURL:"), QStringLiteral("Quillmark on Instagram"),
            QStringLiteral("https://www.instagram.com/quillmarkapp") },
        { QStringLiteral("showAppStoreURL:"), QStringLiteral("Rate Quillmark"),
            QStringLiteral("https://quillmark.app/review") },
        { QStringLiteral("showAcknowledgementsURL:"), QStringLiteral("Acknowledgements"),
            QStringLiteral("https://quillmark.app/about") },
        { QStringLiteral("showTermsOfUseURL:"), QStringLiteral("Terms of Use"),
            QStringLiteral("https://quillmark.app/terms") },
        { QStringLiteral("showPrivacyPolicyURL:"), QStringLiteral("Privacy Policy"),
            QStringLiteral("https://quillmark.app/privacy") },
    };
    return links;
}

// The match is exact, including case and the final colon: "showHelpURL:" finds the first row,
// while "showHelpURL" finds none. inHelpMenu is not consulted, so showKeyboardURL: still yields
// its address.
QUrl urlForAction(const QString& action)
{
    for (const Link& link : all()) {
        if (link.action == action)
            return QUrl(link.address);
    }
    // No row matched, as with an empty action; the default QUrl is empty and invalid, which
    // callers can test with isEmpty().
    return {};
}

} // namespace QMXWebLinks
