// The advanced sync pane's texts: buttons, recommendations, headers and footers of the sync and key
// backup switches.
#include "core/sync/NetServices/Status/QMSyncAdvancedSettingsStrings.h"

#include "core/foundation/Appearance/QMPreviewColors.h"
#include "core/foundation/Appearance/QMSystemAppearance.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include "platform/text/RegularExpression.h"
#include "platform/text/TextValues.h"

#include <memory>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// This and its counterpart below judge what a button would do, not how things stand now.
QString recommended()
{
    return QMCoreLocalizedString(
        QStringLiteral("(Recommended)"), QStringLiteral("Shown near a setting that we recommend the user enable"));
}

QString notRecommended()
{
    return QMCoreLocalizedString(QStringLiteral("(Not recommended)"),
        QStringLiteral("Shown near a setting that we recommend the user not enable"));
}

// Sets the colour over the whole text and no font, unlike footerForm(), which sets both.
AttributedString inRed(const QString& text)
{
    return AttributedString(
        text, { { platform::AttributeName::foregroundColor, QVariant::fromValue(qm_systemRedColor()) } });
}

// Replaces every match of `marker` (whose first group is the kept text) by
// that text and adds `added` over it. All matches are found in the text as
// it stands before the step; each replacement shortens the text, so later
// match ranges move back by the running total of those changes.
void replaceMarkedRuns(
    MutableAttributedString& text, const platform::RegularExpression& marker, const TextAttributes& added)
{
    // The ranges found here refer to the text before any replacement, which is why the loop has to
    // correct them.
    const QList<platform::TextCheckingResult> matches = marker.matches(text.string(), 0, TextRange(0, text.length()));
    // Zero or negative throughout, as each replacement drops the brackets. For "a {{b}} c {{d}}"
    // the first match is at 2 with length 5 and keeps one character, so the offset becomes 1 - 5 =
    // -4. The second match, found at 10, is then replaced at 6, where it now stands.
    qsizetype offset = 0;
    for (const platform::TextCheckingResult& match : matches) {
        const TextRange whole = match.range();
        const TextRange inner = match.rangeAt(1);
        // Read from the text as already changed, so the inner range needs the offset too. It must
        // be taken before the replacement, which removes the brackets and moves the characters.
        const QString kept = text.string().mid(inner.location + offset, inner.length);
        const TextRange shifted(whole.location + offset, whole.length);
        text.replaceCharacters(shifted, kept);
        // Covers the kept text only; the length of the whole match would reach past it into the
        // words that follow.
        text.addAttributes(added, TextRange(shifted.location, kept.size()));
        offset += kept.size() - whole.length;
    }
}

const platform::RegularExpression& emphasisMarker()
{
    // The lazy group ends at the nearest closing braces, so two marked runs in one text stay two
    // matches; a greedy one would swallow the words between them. Group 1 is the text
    // replaceMarkedRuns() keeps. The expression is built once, on first use.
    static const platform::RegularExpression expression(QStringLiteral("\\{\\{(.*?)\\}\\}"));
    return expression;
}

const platform::RegularExpression& linkMarker()
{
    // Same shape as the emphasis marker, with square brackets, so that one text can carry both
    // kinds without either matching the other.
    static const platform::RegularExpression expression(QStringLiteral("\\[\\[(.*?)\\]\\]"));
    return expression;
}

} // namespace

// Takes a snapshot that the text methods below work from; they read no settings themselves, so one
// state gives button, header and footer that agree. It has to be taken again after a switch
// changes.
QMSyncAdvancedSettingsStrings::State QMSyncAdvancedSettingsStrings::currentState()
{
    State state;
    state.userHasOptedOutOfSync = QMSyncSettings::sharedUserHasOptedOutOfSync();
    state.onlyStoreMasterKeyLocally = QMSyncSettings::sharedOnlyStoreMasterKeyLocally();
    // Without a shared store the two key locations keep the initial values of State.
    if (std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared()) {
        platform::ManagedObjectContext& context = stack->mainContext();
        // The key lookups use the main context and so run inside its block. The lambda may capture
        // by reference because the call waits for it to finish before the state is returned.
        context.performAndWait([&] {
            state.masterKeyInCloudKit = UserMasterKey::isInCloudKit(context);
            state.masterKeyInDrive = UserMasterKey::isInDrive(context);
        });
    }
    return state;
}

// Names what pressing the button does, the reverse of the current state: an opted-out user sees
// "Enable Sync".
QString QMSyncAdvancedSettingsStrings::syncButtonText(const State& state)
{
    if (state.userHasOptedOutOfSync)
        return QMCoreLocalizedString(
            QStringLiteral("Enable Sync"), QStringLiteral("Label for a button that enables sync"));
    return QMCoreLocalizedString(
        QStringLiteral("Disable Sync"), QStringLiteral("Label for a button that disables sync"));
}

// Follows the action on the button: turning sync on is recommended, turning it off is not.
QString QMSyncAdvancedSettingsStrings::syncButtonSecondaryText(const State& state)
{
    return state.userHasOptedOutOfSync ? recommended() : notRecommended();
}

// States how things are now, where the button states what would change. Only the warning is
// coloured; the confirmation carries no attributes.
AttributedString QMSyncAdvancedSettingsStrings::syncHeaderText(const State& state)
{
    if (state.userHasOptedOutOfSync)
        return inRed(QMCoreLocalizedString(QStringLiteral("\u26A0\uFE0F Sync has been turned off"),
            QStringLiteral("Label that indicates sync is turned off")));
    return AttributedString(QMCoreLocalizedString(
        QStringLiteral("\u2705 Sync is turned on"), QStringLiteral("Label that indicates sync is turned on")));
}

// Each text describes the consequences of sync being off: as the present state for a user who
// opted out, as a warning for one who has not. The double brackets are markup for footerForm() and
// have to survive translation, or the emphasis or the link is lost.
AttributedString QMSyncAdvancedSettingsStrings::syncFooterAttributedText(const State& state)
{
    if (state.userHasOptedOutOfSync) {
        const QString footer = QMCoreLocalizedString(
            QStringLiteral("Without sync enabled, your data is saved only on your device. It is not automatically "
                           "backed up to our secure servers, and it is not synced to other devices where you use the "
                           "Quillmark app.\n\nIf you delete the Quillmark app or if anything happens to your device "
                           "that prevents you from being able to open the Quillmark app, you will lose all of your "
                           "journal data. {{We recommend you enable sync}}. Otherwise, we strongly recommend you "
                           "regularly create manual backups using our export feature."),
            QStringLiteral("Description of what happens when you enable sync. Bracketed text will be emphasized."));
        // The emphasis here is an urging, so it takes the ordinary label colour, which differs
        // from the secondary colour of the rest. This text has no link marker, so no link is
        // passed.
        return footerForm(footer, qm_labelColor());
    }
    const QString footer = QMCoreLocalizedString(
        QStringLiteral("Disabling sync means your data will be saved only on your device. It will no longer be "
                       "automatically backed up to our secure servers, and it will no longer be synced to other "
                       "devices where you use the Quillmark app.\n\nIf you delete the Quillmark app or if anything "
                       "happens to your device that prevents you from being able to open the Quillmark app, {{you "
                       "will lose all of your journal data}}. We recommend you keep sync turned on. Otherwise, we "
                       "strongly recommend you regularly create manual backups using our export feature.\n\nREMOVE "
                       "DATA FROM SERVERS\n\nWe automatically back up your data to our severs for safekeeping.\n\nIf "
                       "you would like to remove your data from our servers, first disable sync above and then "
                       "follow [[these steps]]."),
        QStringLiteral("Description of what happens when you disable sync and how to remove personal data from "
                       "Quillmark servers. Bracketed text ({{ }}) will be emphasized. Text within square brackets "
                       "([[these steps]]) will link to web instructions for how a user can remove personal data "
                       "from Quillmark servers."));
    // Losing data is the warning here, hence red. The link must be passed, because the text
    // contains [[these steps]] and the brackets would stay visible without it.
    return footerForm(footer, qm_systemRedColor(), deleteAccountDataURL());
}

// Goes by the preference for where the key may be kept, not by where a key was found;
// keySharingHeader() reports the latter.
QString QMSyncAdvancedSettingsStrings::keySharingButtonText(const State& state)
{
    if (state.onlyStoreMasterKeyLocally)
        return QMCoreLocalizedString(QStringLiteral("Store Encryption Key in Online Account"),
            QStringLiteral("Label for a button that enables backing up encryption key"));
    return QMCoreLocalizedString(QStringLiteral("Only Store Encryption Key in Keyring"),
        QStringLiteral("Label for a button that disables backing up encryption key"));
}

// Storing the key online is the recommended side, so the advice turns with the preference just as
// the button's label does.
QString QMSyncAdvancedSettingsStrings::keySharingButtonSecondaryText(const State& state)
{
    return state.onlyStoreMasterKeyLocally ? recommended() : notRecommended();
}

// Reads the two locations found by currentState() and ignores the local-only preference, so it can
// still report a stored key while the button already offers to store one.
AttributedString QMSyncAdvancedSettingsStrings::keySharingHeader(const State& state)
{
    // Both locations have to be tested first, since either single test below would also match and
    // name only one of them.
    if (state.masterKeyInCloudKit && state.masterKeyInDrive)
        return AttributedString(QMCoreLocalizedString(
            QStringLiteral("\u2705 Encryption key is stored in your online account and Google Drive"),
            QStringLiteral(
                "Status label indicating the user's end-to-end encryption key is stored in both the online account "
                "and Google Drive. The checkmark is there to indicate 'This is a good choice'")));
    if (state.masterKeyInCloudKit)
        return AttributedString(
            QMCoreLocalizedString(QStringLiteral("\u2705 Encryption key is stored in your online account"),
                QStringLiteral(
                    "Status label indicating the user's end-to-end encryption key is stored in the online account. The "
                    "checkmark is there to indicate 'This is a good choice'")));
    if (state.masterKeyInDrive)
        return AttributedString(QMCoreLocalizedString(QStringLiteral("\u2705 Encryption key is stored in Google Drive"),
            QStringLiteral("Status label indicating the user's end-to-end encryption key is stored in Google Drive. "
                           "The checkmark is there to indicate 'This is a good choice'")));
    // Reached only when the key was found in neither place.
    return inRed(
        QMCoreLocalizedString(QStringLiteral("\u26A0\uFE0F Encryption key is not stored in your online account"), {}));
}

// Chosen by the same preference as the button, so the footer explains the choice that button
// offers. As with sync, the text for the local-only state emphasizes advice and the other one a
// loss.
AttributedString QMSyncAdvancedSettingsStrings::keySharingFooterText(const State& state)
{
    if (state.onlyStoreMasterKeyLocally) {
        const QString footer = QMCoreLocalizedString(
            QStringLiteral(
                "Your key has been removed from your online account. We recommend you keep it in your keyring, "
                "or allow us to store your key in your online account (where the key itself is "
                "encrypted and accessible only by the client). If not, you will be required to manually "
                "enter your private key when you install the Quillmark app on a new device. If you lose "
                "your private key, you will not be able to access your end-to-end encrypted journal data, "
                "and there will be nothing the Quillmark team can do to help you regain access. If you "
                "choose not to use the keyring or your online account, we strongly recommend that you {{print out your "
                "key "
                "and keep it somewhere safe}} for future reference."),
            QStringLiteral("Description of why a user might choose to store their key in their online account"));
        // Advice to print the key, so the plain label colour and no link, as in the footer for
        // sync turned off.
        return footerForm(footer, qm_labelColor());
    }
    const QString footer = QMCoreLocalizedString(
        QStringLiteral("If you remove your encryption key from your online account and if it is not kept in your "
                       "keyring, you will be required to manually enter your key when you install the "
                       "Quillmark app on a new device. {{If you lose your private key, you will not be able to "
                       "access your end-to-end encrypted journal data}}, and there will be nothing the Quillmark "
                       "team can do to help you regain access. We recommend that you keep it in your keyring, "
                       "or allow us to keep your key in your online account (where the key itself is encrypted and "
                       "accessible only by the client). Otherwise, we strongly recommend that you print out your key "
                       "and keep it somewhere safe for future reference."),
        QStringLiteral(
            "Description of what happens when you stop saving your key in your online account. Bracketed text will be "
            "emphasized."));
    // The emphasized words warn of losing access to the journal data, so they are red.
    return footerForm(footer, qm_systemRedColor());
}

QUrl QMSyncAdvancedSettingsStrings::deleteAccountDataURL()
{
    // The maker's public web site is served from the production address.
    QUrl url = QMWebBaseURLs::productionURL();
    // Replaces whatever path the base address has and keeps its scheme and host.
    url.setPath(QStringLiteral("/features/delete-account-data"));
    return url;
}

// Turns a localized text with markers into the styled footer: base attributes over everything
// first, then the emphasis, then the link. The markers are resolved after localization, so a
// translation may place them anywhere in its sentence.
AttributedString QMSyncAdvancedSettingsStrings::footerForm(
    const QString& localizedFooter, const QColor& emphasis, const std::optional<QUrl>& link)
{
    namespace Name = platform::AttributeName;
    // The base colour is the secondary one, which lets even the ordinary label colour stand out as
    // emphasis.
    MutableAttributedString text(localizedFooter,
        { { Name::font, QVariant::fromValue(qm_labelFontOfSize(qm_labelFontSize())) },
            { Name::foregroundColor, QVariant::fromValue(qm_secondaryLabelColor()) } });
    replaceMarkedRuns(text, emphasisMarker(), { { Name::foregroundColor, QVariant::fromValue(emphasis) } });
    // Searches the text afresh after the emphasis step, so its ranges already allow for the braces
    // removed there. Without a link this step is skipped and any [[ ]] remains in the text, so a
    // footer that uses that marker has to supply one.
    if (link)
        replaceMarkedRuns(text, linkMarker(),
            { { QMTextAttributes::linkURL(), QVariant::fromValue(*link) },
                { Name::foregroundColor, QVariant::fromValue(qmi_quillmarkBlue()) } });
    return text;
}
