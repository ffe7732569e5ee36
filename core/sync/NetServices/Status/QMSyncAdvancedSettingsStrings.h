#pragma once
// The texts of the advanced sync settings pane: the sync switch and the
// end-to-end key backup switch, each with a button title, a recommendation,
// a status header and an explanatory footer. Nothing is kept: every read
// takes the current sync settings (QMSyncSettings' shared context) and the
// signed-in user's key storage locations (the shared store stack's main
// context), so the pane just reads again when it refreshes. Every text is
// localised with the English text as key.
//
// Footers are written with markers: "{{…}}" is emphasised, "[[…]]" is a
// link. They are styled after localisation, so translations keep the
// markers where their language wants them.

#include "qmcoresync_export.h"
#include "platform/text/AttributedString.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

class QMCORESYNC_EXPORT QMSyncAdvancedSettingsStrings {
public:
    // The inputs every text depends on.
    struct State {
        bool userHasOptedOutOfSync = false;
        bool onlyStoreMasterKeyLocally = false;
        bool masterKeyInCloudKit = false;
        bool masterKeyInDrive = false;
    };
    // Reads the inputs now; blocks until the settings' context and the main
    // context have run the reads. The key locations are false without a
    // store stack or a signed-in user.
    static State currentState();

    static QString syncButtonText() { return syncButtonText(currentState()); }
    static QString syncButtonSecondaryText() { return syncButtonSecondaryText(currentState()); }
    static platform::AttributedString syncHeaderText() { return syncHeaderText(currentState()); }
    static platform::AttributedString syncFooterAttributedText() { return syncFooterAttributedText(currentState()); }
    static QString keySharingButtonText() { return keySharingButtonText(currentState()); }
    static QString keySharingButtonSecondaryText() { return keySharingButtonSecondaryText(currentState()); }
    static platform::AttributedString keySharingHeader() { return keySharingHeader(currentState()); }
    static platform::AttributedString keySharingFooterText() { return keySharingFooterText(currentState()); }

    // The same texts for given inputs.
    static QString syncButtonText(const State& state);
    static QString syncButtonSecondaryText(const State& state);
    static platform::AttributedString syncHeaderText(const State& state);
    static platform::AttributedString syncFooterAttributedText(const State& state);
    static QString keySharingButtonText(const State& state);
    static QString keySharingButtonSecondaryText(const State& state);
    static platform::AttributedString keySharingHeader(const State& state);
    static platform::AttributedString keySharingFooterText(const State& state);

    // The web page that tells how to remove one's data from the servers
    // (the disable-sync footer links to it).
    static QUrl deleteAccountDataURL();

    // A localised footer in its attributed form: label font and secondary
    // label colour throughout; each "{{text}}" becomes "text" in `emphasis`;
    // then, with a `link`, each "[[text]]" becomes "text" carrying the link
    // (QMTextAttributes::linkURL) in the brand blue. Markers are matched
    // shortest first and never across a line break; an unclosed marker
    // stays as it is.
    static platform::AttributedString footerForm(
        const QString& localizedFooter, const QColor& emphasis, const std::optional<QUrl>& link = std::nullopt);
};
