// The advanced sync settings texts: which text each input state gives, the
// attributed form of headers and footers, and reading the inputs from the
// sync settings and the signed-in user.

#include "core/sync/NetServices/Status/QMSyncAdvancedSettingsStrings.h"

#include "core/foundation/Appearance/QMPreviewColors.h"
#include "core/foundation/Appearance/QMSystemAppearance.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/entities/Users/QMUser.h"

#include "platform/text/TextValues.h"

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::TextRange;
using State = QMSyncAdvancedSettingsStrings::State;
namespace Name = platform::AttributeName;

namespace {

// A character without a colour gives a default QColor, which is invalid and so differs from the
// real colours the tests expect.
QColor settingsColorAt(const AttributedString& text, qsizetype index)
{
    return text.attributesAt(index).value(Name::foregroundColor).value<QColor>();
}

// A character without a link gives an empty QUrl. The footer form test relies on that when it
// compares unlinked positions with QUrl().
QUrl linkAt(const AttributedString& text, qsizetype index)
{
    return text.attributesAt(index).value(QMTextAttributes::linkURL()).toUrl();
}

// The maximal ranges over which the attribute `name` holds `value`, in text
// order.
QList<TextRange> runsWhere(const AttributedString& text, const QString& name, const QVariant& value)
{
    // The walk goes unit by unit and ignores how the text itself is split into runs, so
    // neighbouring runs that hold the same value come out as one range.
    QList<TextRange> ranges;
    for (qsizetype i = 0; i < text.length(); ++i) {
        // The match is by value alone. A test that looks for an emphasis colour therefore needs
        // one that differs from the body colour, or the range would spread over the body text too.
        if (text.attributesAt(i).value(name) != value)
            continue;
        // A range grows only while it ends exactly at i. With matches at 1, 2, 4, 5 and 6, {1,1}
        // ends at 2 and becomes {1,2}; at 4 the end is still 3, so a new range starts and grows to
        // {4,3}.
        if (!ranges.isEmpty() && ranges.last().end() == i)
            ++ranges.last().length;
        else
            ranges.append(TextRange(i, 1));
    }
    return ranges;
}

// Finds the first occurrence, so the phrase passed in should be unique in the text. The result
// counts UTF-16 units, the same units that attributesAt() is indexed with here.
TextRange rangeOf(const AttributedString& text, const QString& phrase)
{
    // indexOf() gives -1 for a missing phrase. That is turned into notFound() so that callers can
    // assert on it and no range starts at a negative position.
    const qsizetype at = text.string().indexOf(phrase);
    return at < 0 ? TextRange::notFound() : TextRange(at, phrase.size());
}

// Writes the ranges one after the other, for example {1,2}{4,3}. An empty list gives an empty
// string, so "no such run" can be compared in the same way.
std::string describe(const QList<TextRange>& ranges)
{
    std::string out;
    for (const TextRange& range : ranges)
        out += "{" + std::to_string(range.location) + "," + std::to_string(range.length) + "}";
    return out;
}

// Comparing the described form makes a failure print both lists in readable form. The failure is
// reported at this helper's line, so `what` tells which of the caller's checks it was.
void expectRuns(const QList<TextRange>& actual, const QList<TextRange>& expected, const char* what)
{
    EXPECT_EQ(describe(actual), describe(expected)) << what;
}

// Every character outside `special` carries exactly the footer body's
// attributes (label font, secondary label colour).
void expectBodyOutside(const AttributedString& text, const QList<TextRange>& special)
{
    // The expected font is built once from the same calls for each character, so the check follows
    // the platform's label size and fixes no number.
    const QFont labelFont = qm_labelFontOfSize(qm_labelFontSize());
    for (qsizetype i = 0; i < text.length(); ++i) {
        // The special ranges may come in any order, since each one is tried for each character.
        // With an empty list nothing is skipped and the whole text must be body text.
        bool inside = false;
        for (const TextRange& range : special)
            inside = inside || range.contains(i);
        if (inside)
            continue;
        const platform::TextAttributes& attributes = text.attributesAt(i);
        // Exactly two attributes means that a stray third one, such as a link that reaches past
        // its phrase, fails even when font and colour are right. ASSERT leaves this helper at the
        // first wrong character, which avoids one failure per character; the calling test goes on.
        ASSERT_EQ(attributes.size(), 2) << "at " << i;
        ASSERT_EQ(settingsColorAt(text, i), qm_secondaryLabelColor()) << "at " << i;
        ASSERT_EQ(attributes.value(Name::font).value<QFont>(), labelFont) << "at " << i;
    }
}

// Four bools in a row are easy to swap: the order is opted out, only local, CloudKit, Drive. The
// two locations default to false, so tests of texts that depend on the switches can leave them
// out.
State state(bool optedOut, bool onlyLocal, bool cloudKit = false, bool drive = false)
{
    State s;
    s.userHasOptedOutOfSync = optedOut;
    s.onlyStoreMasterKeyLocally = onlyLocal;
    s.masterKeyInCloudKit = cloudKit;
    s.masterKeyInDrive = drive;
    return s;
}

} // namespace

// Both storage locations are set in each case while the two switches vary. The expected key button
// still changes with the local key switch, which shows that the button follows the switch and not
// where the key is stored.
TEST(QMSyncAdvancedSettingsStrings, button_texts_follow_the_opt_out_and_the_local_key_switch)
{
    struct Case {
        bool optedOut;
        bool onlyLocal;
        const char* syncButton;
        const char* syncSecondary;
        const char* keyButton;
        const char* keySecondary;
    };
    // The four combinations of the two switches. The sync pair changes with the first flag alone
    // and the key pair with the second alone, so a text that mixed up the flags would fail in the
    // second or third row.
    const Case cases[] = {
        { false, false, "Disable Sync", "(Not recommended)", "Only Store Encryption Key in Keyring",
            "(Not recommended)" },
        { true, false, "Enable Sync", "(Recommended)", "Only Store Encryption Key in Keyring", "(Not recommended)" },
        { false, true, "Disable Sync", "(Not recommended)", "Store Encryption Key in Online Account", "(Recommended)" },
        { true, true, "Enable Sync", "(Recommended)", "Store Encryption Key in Online Account", "(Recommended)" },
    };
    for (const Case& c : cases) {
        // One state feeds all four text functions, so each row checks that they agree on the same
        // input.
        const State s = state(c.optedOut, c.onlyLocal, true, true);
        SCOPED_TRACE(testing::Message() << "opted out " << c.optedOut << ", only local " << c.onlyLocal);
        EXPECT_EQ(QMSyncAdvancedSettingsStrings::syncButtonText(s), QString::fromUtf8(c.syncButton));
        EXPECT_EQ(QMSyncAdvancedSettingsStrings::syncButtonSecondaryText(s), QString::fromUtf8(c.syncSecondary));
        EXPECT_EQ(QMSyncAdvancedSettingsStrings::keySharingButtonText(s), QString::fromUtf8(c.keyButton));
        EXPECT_EQ(QMSyncAdvancedSettingsStrings::keySharingButtonSecondaryText(s), QString::fromUtf8(c.keySecondary));
    }
}

// The sync header is chosen by the opt-out, the key header by the two storage locations. Each case
// compares the full string, including the leading symbol, and then the attributes.
TEST(QMSyncAdvancedSettingsStrings, headers_say_the_state_and_only_warnings_are_red)
{
    struct Case {
        const char* what;
        AttributedString header;
        QString expected;
        bool red;
    };
    // The headers are computed while this array is built, before the loop starts. A failure in the
    // loop is therefore about a stored result, and the trace names the case it came from.
    const Case cases[] = {
        { "sync on", QMSyncAdvancedSettingsStrings::syncHeaderText(state(false, false)),
            QStringLiteral("\u2705 Sync is turned on"), false },
        { "sync off", QMSyncAdvancedSettingsStrings::syncHeaderText(state(true, false)),
            QStringLiteral("\u26A0\uFE0F Sync has been turned off"), true },
        { "key in both", QMSyncAdvancedSettingsStrings::keySharingHeader(state(false, false, true, true)),
            QStringLiteral("\u2705 Encryption key is stored in your online account and Google Drive"), false },
        { "key in iCloud", QMSyncAdvancedSettingsStrings::keySharingHeader(state(false, false, true, false)),
            QStringLiteral("\u2705 Encryption key is stored in your online account"), false },
        { "key in Drive", QMSyncAdvancedSettingsStrings::keySharingHeader(state(false, false, false, true)),
            QStringLiteral("\u2705 Encryption key is stored in Google Drive"), false },
        // The switch does not decide the header: the stored locations do.
        { "key nowhere", QMSyncAdvancedSettingsStrings::keySharingHeader(state(false, false, false, false)),
            QStringLiteral("\u26A0\uFE0F Encryption key is not stored in your online account"), true },
        { "key only local but still in iCloud",
            QMSyncAdvancedSettingsStrings::keySharingHeader(state(false, true, true, false)),
            QStringLiteral("\u2705 Encryption key is stored in your online account"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.header.string(), c.expected);
        // With a single run, its attributes hold for the whole header, so looking at the first run
        // is enough. It is an ASSERT because front() on an empty list of runs would be undefined.
        ASSERT_EQ(c.header.runs().size(), 1u);
        const platform::TextAttributes& attributes = c.header.runs().front().attributes;
        // A warning carries the red colour and nothing else, not even a font. The size check would
        // catch an extra attribute that the colour check cannot see.
        if (c.red) {
            EXPECT_EQ(attributes.size(), 1);
            EXPECT_EQ(settingsColorAt(c.header, 0), qm_systemRedColor());
        } else {
            // A header that reports a good state has no attributes at all, so its colour is not
            // set by the text.
            EXPECT_TRUE(attributes.isEmpty());
        }
    }
}

// Each footer must have one coloured phrase and plain body text around it. The emphasis is red for
// the footer that warns of losing access to data and the label colour for the two that give
// advice.
TEST(QMSyncAdvancedSettingsStrings, footers_emphasise_their_marked_phrase_in_the_state_colour)
{
    struct Case {
        const char* what;
        AttributedString footer;
        QString opening;
        QString emphasised;
        QColor emphasis;
    };
    // The storage locations are false in all three states. The second case still gets the text
    // about removing the key from the online account, so the key footer follows the local key
    // switch, unlike the key header.
    const Case cases[] = {
        { "sync off", QMSyncAdvancedSettingsStrings::syncFooterAttributedText(state(true, false)),
            QStringLiteral("Without sync enabled, your data is saved only on your device."),
            QStringLiteral("We recommend you enable sync"), qm_labelColor() },
        { "key in iCloud", QMSyncAdvancedSettingsStrings::keySharingFooterText(state(false, false)),
            QStringLiteral("If you remove your encryption key from your online account"),
            QStringLiteral("If you lose your private key, you will not be able to access your end-to-end encrypted "
                           "journal data"),
            qm_systemRedColor() },
        { "key only local", QMSyncAdvancedSettingsStrings::keySharingFooterText(state(false, true)),
            QStringLiteral("Your key has been removed from your online account."),
            QStringLiteral("print out your key and keep it somewhere safe"), qm_labelColor() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString& text = c.footer.string();
        EXPECT_TRUE(text.startsWith(c.opening));
        // The source texts mark their emphasis with double braces. Either pair left in the result
        // would mean that a marker was shown to the user.
        EXPECT_FALSE(text.contains(QStringLiteral("{{")) || text.contains(QStringLiteral("}}")));
        // These footers have no link anywhere; the one for turning sync off, tested below, does.
        EXPECT_FALSE(c.footer.containsAttribute(QMTextAttributes::linkURL()));

        const TextRange phrase = rangeOf(c.footer, c.emphasised);
        // Stops here if the wording has changed, because the run checks below would otherwise
        // compare against a range that does not exist.
        ASSERT_FALSE(phrase.isNotFound());
        // Expecting exactly this one range checks both ends of the emphasis and that the colour
        // appears nowhere else in the footer.
        expectRuns(runsWhere(c.footer, Name::foregroundColor, QVariant::fromValue(c.emphasis)), { phrase }, "emphasis");
        expectBodyOutside(c.footer, { phrase });
    }
}

// Sync is on in this state, so the footer describes what turning it off would do. It is the one
// footer here with both an emphasis and a link, so it also checks that the two do not disturb each
// other.
TEST(QMSyncAdvancedSettingsStrings, the_disable_sync_footer_warns_in_red_and_links_the_removal_steps)
{
    const AttributedString footer = QMSyncAdvancedSettingsStrings::syncFooterAttributedText(state(false, true));
    const QString& text = footer.string();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Disabling sync means your data will be saved only on your device.")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nREMOVE DATA FROM SERVERS\n\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("first disable sync above and then follow these steps.")));
    EXPECT_FALSE(text.contains(QStringLiteral("[[")) || text.contains(QStringLiteral("{{")));

    // The warning is located by searching the finished text, so the expected range already counts
    // without markers.
    const TextRange warning = rangeOf(footer, QStringLiteral("you will lose all of your journal data"));
    expectRuns(
        runsWhere(footer, Name::foregroundColor, QVariant::fromValue(qm_systemRedColor())), { warning }, "warning");

    // The link sits after the emphasis, whose markers were already removed.
    const TextRange steps(text.size() - 12, 11);
    // The text ends with "these steps" and a full stop: 11 + 1 = 12 units from the end, of which
    // 11 are linked. This confirms the arithmetic before the run checks depend on it.
    ASSERT_EQ(text.mid(steps.location, steps.length), QStringLiteral("these steps"));
    const QUrl url = QMSyncAdvancedSettingsStrings::deleteAccountDataURL();
    expectRuns(runsWhere(footer, QMTextAttributes::linkURL(), QVariant::fromValue(url)), { steps }, "link");
    // The blue must cover the same range as the link, neither more nor less, so the linked words
    // cannot keep the body colour or take the warning red.
    expectRuns(runsWhere(footer, Name::foregroundColor, QVariant::fromValue(qmi_quillmarkBlue())), { steps }, "blue");
    // Together with the two run checks this accounts for each character: it is in the warning, in
    // the link, or plain body text.
    expectBodyOutside(footer, { warning, steps });
}

TEST(QMSyncAdvancedSettingsStrings, the_removal_page_is_on_the_makers_site)
{
    const QUrl url = QMSyncAdvancedSettingsStrings::deleteAccountDataURL();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    // The host is compared with the configured production address, so the test needs no change if
    // that address does.
    EXPECT_EQ(url.host(), QMWebBaseURLs::productionURL().host());
    // Two empty hosts would also compare equal, so the check above proves something only together
    // with this one.
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_EQ(url.path(), QStringLiteral("/features/delete-account-data"));
    EXPECT_TRUE(url.query().isEmpty());
}

TEST(QMSyncAdvancedSettingsStrings, footer_form_shifts_later_runs_by_what_earlier_replacements_removed)
{
    // Each emphasis drops four marker characters, so the second run and the
    // link start four and eight units earlier than in the source.
    const QUrl link(QStringLiteral("https://example.test/steps"));
    const QColor emphasis = qm_systemRedColor();
    const AttributedString text
        = QMSyncAdvancedSettingsStrings::footerForm(QStringLiteral("a{{bb}}c{{ddd}}e[[ff]]g"), emphasis, link);
    // The source has 23 units and three marked parts that lose four each, which leaves 11. The
    // parts then lie at 1 to 2, 4 to 6 and 8 to 9, and the indices below depend on this string
    // being right.
    ASSERT_EQ(text.string(), QStringLiteral("abbcdddeffg"));

    // The probes sit on both edges of each marked part and on the plain characters between them,
    // where a shift that is off by one would show.
    const struct {
        qsizetype index;
        QColor color;
        bool linked;
    } expected[] = {
        { 0, qm_secondaryLabelColor(), false },
        { 1, emphasis, false },
        { 2, emphasis, false },
        { 3, qm_secondaryLabelColor(), false },
        { 4, emphasis, false },
        { 6, emphasis, false },
        { 7, qm_secondaryLabelColor(), false },
        { 8, qmi_quillmarkBlue(), true },
        { 9, qmi_quillmarkBlue(), true },
        { 10, qm_secondaryLabelColor(), false },
    };
    for (const auto& e : expected) {
        EXPECT_EQ(settingsColorAt(text, e.index), e.color) << "at " << e.index;
        // For unlinked positions the expected value is an empty QUrl, so the emphasised parts are
        // checked for having no link as well.
        EXPECT_EQ(linkAt(text, e.index), e.linked ? link : QUrl()) << "at " << e.index;
    }
    // The probes skip index 5, in the middle of the second emphasis. The ranges cover it and show
    // that the colour has no gap.
    expectRuns(runsWhere(text, Name::foregroundColor, QVariant::fromValue(emphasis)),
        { TextRange(1, 2), TextRange(4, 3) }, "emphasis");
    expectRuns(runsWhere(text, QMTextAttributes::linkURL(), QVariant::fromValue(link)), { TextRange(8, 2) }, "link");
    // The emphasised and linked runs keep the body's font.
    EXPECT_EQ(text.attributesAt(5).value(Name::font).value<QFont>(), qm_labelFontOfSize(qm_labelFontSize()));
    // Index 8 is the first linked character: a link replaces the body colour but must leave the
    // font as it was.
    EXPECT_EQ(text.attributesAt(8).value(Name::font).value<QFont>(), qm_labelFontOfSize(qm_labelFontSize()));
}

// Each case gives a source, whether a link is passed, the text that must remain and the ranges
// that must be marked in it. Markers that do not form a complete pair on one line are expected to
// stay as ordinary text.
TEST(QMSyncAdvancedSettingsStrings, footer_form_edge_cases)
{
    const QUrl link(QStringLiteral("https://example.test/steps"));
    // The label colour serves as emphasis; the body uses the secondary label colour, so
    // runsWhere() can tell them apart.
    const QColor emphasis = qm_labelColor();
    struct Case {
        const char* what;
        QString source;
        bool withLink;
        QString expected;
        QList<TextRange> emphasised;
        QList<TextRange> linked;
    };
    // In "{{a}}b}}" the first closing pair ends the emphasis, so "ab}}" remains with {0,1} marked.
    // In "a{{}}b{{c}}" the empty pair leaves no text and no run, and c moves to index 2. In "{{w}}
    // [[here]]" the result is "w here", with w at 0 and the link at {2,4}.
    const Case cases[] = {
        // Ranges count UTF-16 units: the emoji before the marker is two.
        { "surrogate pair before", QStringLiteral("\U0001F600{{x}}y"), false, QStringLiteral("\U0001F600xy"),
            { TextRange(2, 1) }, {} },
        { "shortest match", QStringLiteral("{{a}}b}}"), false, QStringLiteral("ab}}"), { TextRange(0, 1) }, {} },
        { "not across a line break", QStringLiteral("{{a\nb}}"), false, QStringLiteral("{{a\nb}}"), {}, {} },
        { "unclosed marker stays", QStringLiteral("a {{b"), false, QStringLiteral("a {{b"), {}, {} },
        { "links only when asked", QStringLiteral("see [[here]]"), false, QStringLiteral("see [[here]]"), {}, {} },
        { "emphasis then link", QStringLiteral("{{w}} [[here]]"), true, QStringLiteral("w here"), { TextRange(0, 1) },
            { TextRange(2, 4) } },
        { "empty emphasis vanishes", QStringLiteral("a{{}}b{{c}}"), false, QStringLiteral("abc"), { TextRange(2, 1) },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a URL the double square brackets are no markers at all and remain in the text,
        // as the "links only when asked" case expects.
        const AttributedString text = QMSyncAdvancedSettingsStrings::footerForm(
            c.source, emphasis, c.withLink ? std::optional<QUrl>(link) : std::nullopt);
        EXPECT_EQ(text.string(), c.expected);
        expectRuns(runsWhere(text, Name::foregroundColor, QVariant::fromValue(emphasis)), c.emphasised, "emphasis");
        expectRuns(runsWhere(text, QMTextAttributes::linkURL(), QVariant::fromValue(link)), c.linked, "link");
        // Where both lists are empty, this requires the whole text, with its unmatched markers, to
        // be plain body text.
        expectBodyOutside(text, c.emphasised + c.linked);
    }
}

namespace {

// Runs the overloads without a state argument, which read the stored settings and the signed-in
// user, against a test store. The tests above need no store because they pass their state in.
class QMSyncAdvancedSettingsStringsStoreTest : public ::testing::Test {
protected:
    // The settings context is reached through a static call and so is not owned by this fixture.
    // It is reset here, while the store stack still exists, because members are destroyed after
    // TearDown().
    void TearDown() override { QMSyncSettings::resetSharedSettingsContext(); }

    // Puts one user with the given key locations into the main context and saves. performAndWait()
    // returns after the block has run, so the user is there for the next statement.
    void signIn(const QStringList& locations)
    {
        platform::ManagedObjectContext& context = stack->store.mainContext();
        context.performAndWait([&] {
            QMUser* user = QMUser::insertInManagedObjectContext(&context);
            user->setUserID(QStringLiteral("42"));
            user->setMasterKeyStorageLocations(locations);
            QMTestStore::save(context);
        });
    }

    // `stack` is initialised from `shared`, and members are initialised in the order they are
    // declared, so these two lines must not change places.
    QMSharedTestStoreStack shared;
    const std::shared_ptr<QMTestStoreStack> stack = shared.stack;
};

} // namespace

// Nothing is inserted, so this covers the empty store: both switches read as off, both locations
// as false, and the header turns into the warning.
TEST_F(QMSyncAdvancedSettingsStringsStoreTest, without_a_signed_in_user_the_key_is_nowhere)
{
    const State s = QMSyncAdvancedSettingsStrings::currentState();
    EXPECT_FALSE(s.userHasOptedOutOfSync);
    EXPECT_FALSE(s.onlyStoreMasterKeyLocally);
    EXPECT_FALSE(s.masterKeyInCloudKit);
    EXPECT_FALSE(s.masterKeyInDrive);
    EXPECT_EQ(QMSyncAdvancedSettingsStrings::keySharingHeader().string(),
        QStringLiteral("\u26A0\uFE0F Encryption key is not stored in your online account"));
}

// Reads, changes the settings and the user, then reads again in the same test. A state kept from
// the first read would make the second half fail.
TEST_F(QMSyncAdvancedSettingsStringsStoreTest, each_read_takes_the_current_settings_and_user)
{
    // Drive is listed first here, yet the header below names the online account first, so the
    // order of the stored list does not affect the text.
    signIn({ QStringLiteral("drive"), QStringLiteral("cloudkit") });
    EXPECT_EQ(QMSyncAdvancedSettingsStrings::syncButtonText(), QStringLiteral("Disable Sync"));
    EXPECT_EQ(
        QMSyncAdvancedSettingsStrings::keySharingButtonText(), QStringLiteral("Only Store Encryption Key in Keyring"));
    EXPECT_EQ(QMSyncAdvancedSettingsStrings::keySharingHeader().string(),
        QStringLiteral("\u2705 Encryption key is stored in your online account and Google Drive"));

    // Both switches are changed from their initial false, so each text that depends on one has to
    // change in the second half.
    QMSyncSettings::access([](QMSyncSettings& settings) {
        settings.setUserHasOptedOutOfSyncValue(true);
        settings.setOnlyStoreMasterKeyLocallyValue(true);
    });
    platform::ManagedObjectContext& context = stack->store.mainContext();
    // CloudKit is dropped and Drive kept. This test does not save after the change, in contrast to
    // signIn(), and the reads below must still see it.
    context.performAndWait(
        [&] { QMUser::currentUserInContext(context)->setMasterKeyStorageLocations({ QStringLiteral("drive") }); });

    const State s = QMSyncAdvancedSettingsStrings::currentState();
    EXPECT_TRUE(s.userHasOptedOutOfSync);
    EXPECT_TRUE(s.onlyStoreMasterKeyLocally);
    EXPECT_FALSE(s.masterKeyInCloudKit);
    EXPECT_TRUE(s.masterKeyInDrive);
    EXPECT_EQ(QMSyncAdvancedSettingsStrings::syncButtonText(), QStringLiteral("Enable Sync"));
    EXPECT_EQ(QMSyncAdvancedSettingsStrings::syncHeaderText().string(),
        QStringLiteral("\u26A0\uFE0F Sync has been turned off"));
    EXPECT_TRUE(QMSyncAdvancedSettingsStrings::syncFooterAttributedText().string().startsWith(
        QStringLiteral("Without sync enabled")));
    EXPECT_EQ(QMSyncAdvancedSettingsStrings::keySharingButtonText(),
        QStringLiteral("Store Encryption Key in Online Account"));
    // The local key switch is on, but the key is still in Drive and the header says so. The footer
    // checked next follows the switch instead and speaks of a removed key.
    EXPECT_EQ(QMSyncAdvancedSettingsStrings::keySharingHeader().string(),
        QStringLiteral("\u2705 Encryption key is stored in Google Drive"));
    EXPECT_TRUE(QMSyncAdvancedSettingsStrings::keySharingFooterText().string().startsWith(
        QStringLiteral("Your key has been removed from your online account.")));
}
