// Entry feature flags: the expected text per content, developer preferences, hex parsing, the text
// form and unknown bits.
#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"
#include "core/entities/Entries/Entry/QMRichTextJSONScan.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Flags = QMEntryFeatureFlags;
using Content = QMEntryFeatureContent;

// Both bodies decode. This one has a highlight colour on its second text node, which adds 100 to
// the 10 of any rich text.
const QByteArray kHighlightedBody
    = R"({"contents":[{"text":"plain "},{"text":"marked","attributes":{"highlightedColor":"ffff00ff"}}],"meta":{"version":1}})";
// Has attributes but no colour, and a node with an empty list of embedded objects, so neither may
// be taken for a highlight.
const QByteArray kPlainBody = R"({"contents":[{"text":"plain","attributes":{"bold":true}},{"embeddedObjects":[]}]})";

// Keeps preferences that are already installed, so it can be called before each test. It returns
// void because ASSERT_TRUE needs that.
void installSharedPrefs()
{
    if (QMPrefs::sharedPrefs())
        return;
    auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
        QStringLiteral("com.quillmark.tests.featureflags"), QStringLiteral("QM"));
    ASSERT_TRUE(prefs.ok());
    QMPrefs::setSharedPrefs(*prefs);
}

class QMEntryFeatureFlagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installSharedPrefs();
        m_savedDevFlag = QMPrefs::sharedPrefs()->dev_shouldUseDevTestFeatureFlag();
        // Has to come before the first call of knownMask, which keeps its first result for the
        // whole process. With the preference on, the mask would include 400 and the tests that
        // expect 0xBFF would fail.
        QMPrefs::sharedPrefs()->setDev_shouldUseDevTestFeatureFlag(false);
        // Fixes the process-wide mask with the preference off.
        (void)Flags::knownMask();
    }
    void TearDown() override { QMPrefs::sharedPrefs()->setDev_shouldUseDevTestFeatureFlag(m_savedDevFlag); }

    bool m_savedDevFlag = false;
};

// The type is passed on exactly as written, since its case matters: "GIF" is expected to set no
// flag.
Content::Photo photoContent(const char* type, bool sketch = false)
{
    return Content::Photo { QString::fromLatin1(type), sketch };
}

} // namespace

TEST_F(QMEntryFeatureFlagsTest, entry_content_gives_the_expected_text)
{
    // Each `fill` starts from a default Content and sets only what its case is about. The expected
    // text is the sum of the flags in hexadecimal: a pinned entry with a highlighted body gives 10
    // + 100 + 200 = 310.
    const struct {
        const char* name;
        std::function<void(Content&)> fill;
        const char* expected;
    } cases[] = {
        { "nothing", [](Content&) {}, "" },
        { "one gif", [](Content& c) { c.photos = { photoContent("gif") }; }, "2" },
        { "gif and jpeg",
            [](Content& c) {
                // More than one photo gives 1 and the gif gives 2, together 3.
                c.photos = { photoContent("gif"), photoContent("jpeg") };
            },
            "3" },
        { "jpeg then png",
            [](Content& c) {
                c.photos = { photoContent("jpeg"), photoContent("png") };
            },
            "3" },
        { "upper-case GIF", [](Content& c) { c.photos = { photoContent("GIF") }; }, "" },
        { "sketch", [](Content& c) { c.photos = { photoContent("jpeg", true) }; }, "40" },
        { "location with label",
            [](Content& c) {
                // The flag 4 needs both the location and a label; the two cases after this one
                // each leave one of them out.
                c.hasLocation = true;
                c.locationUserLabel = QStringLiteral("Home");
            },
            "4" },
        { "location without label", [](Content& c) { c.hasLocation = true; }, "" },
        { "label without location", [](Content& c) { c.locationUserLabel = QStringLiteral("Home"); }, "" },
        { "audio", [](Content& c) { c.audioCount = 2; }, "8" },
        { "video", [](Content& c) { c.videoCount = 1; }, "20" },
        { "pdf", [](Content& c) { c.pdfAttachmentCount = 1; }, "80" },
        { "plain rich text", [](Content& c) { c.richTextJSON = kPlainBody; }, "10" },
        { "highlighted and pinned",
            [](Content& c) {
                c.richTextJSON = kHighlightedBody;
                c.isPinned = true;
            },
            "310" },
        { "highlight under an escaped key",
            [](Content& c) {
                // In a raw string the escape reaches the parser as written, and decoding turns it
                // into the letter C. A plain search of the bytes for the key would miss this
                // highlight.
                c.richTextJSON
                    = QByteArray(R"({"contents":[{"text":"a","attributes":{"highlighted\u0043olor":"ff"}}]})");
            },
            "110" },
        { "undecodable and pinned",
            [](Content& c) {
                // A body that is set counts as rich text even if it cannot be decoded, or is
                // empty, so 10 stays and only the highlight is missing: 200 + 10 = 210.
                c.richTextJSON = QByteArray("{not json");
                c.isPinned = true;
            },
            "210" },
        { "empty rich text", [](Content& c) { c.richTextJSON = QByteArray(); }, "10" },
        { "entry type", [](Content& c) { c.entryType = QStringLiteral("welcome-entry"); }, "800" },
        { "everything known",
            [](Content& c) {
                c.photos = { photoContent("png", true), photoContent("jpeg") };
                c.hasLocation = true;
                // A null string still counts as a label that is set, and likewise as an entry type
                // below; both flags are part of the expected bff.
                c.locationUserLabel = QString();
                c.audioCount = c.videoCount = c.pdfAttachmentCount = 1;
                c.richTextJSON = kHighlightedBody;
                c.isPinned = true;
                c.entryType = QString();
            },
            "bff" },
    };
    for (const auto& c : cases) {
        Content content;
        c.fill(content);
        // The text can be had directly or through a Flags value, and both ways must agree.
        EXPECT_EQ(Flags::featureFlagString(content), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(Flags::forEntry(content).stringValue(), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_F(QMEntryFeatureFlagsTest, developer_preference_sets_the_test_flag_at_once_but_not_the_mask)
{
    Content content;
    content.isPinned = true;
    QMPrefs::sharedPrefs()->setDev_shouldUseDevTestFeatureFlag(true);
    // The text follows the preference at each call: 200 for the pin and 400 for the test flag give
    // 600.
    EXPECT_EQ(Flags::featureFlagString(content), QStringLiteral("600"));
    // The mask was fixed while the preference was off.
    EXPECT_EQ(Flags::knownMask(), Flags::RawValue(0xBFF));
    // So the application can write a flag that its own mask, fixed earlier, reports as unknown.
    EXPECT_TRUE(Flags::hasUnknownFlags(QStringLiteral("400")));
    QMPrefs::sharedPrefs()->setDev_shouldUseDevTestFeatureFlag(false);
    EXPECT_EQ(Flags::featureFlagString(content), QStringLiteral("200"));
}

TEST_F(QMEntryFeatureFlagsTest, a_developer_preference_the_content_carries_wins_over_the_stored_one)
{
    // `carried` has three states. Absent means that the preference decides, while a carried false
    // still overrides a preference that is on, as in the last row, which gives 200.
    const struct {
        bool preference;
        std::optional<bool> carried;
        const char* expected;
    } cases[] = {
        { false, std::nullopt, "200" },
        { true, std::nullopt, "600" },
        { false, true, "600" },
        { true, false, "200" },
    };
    for (const auto& c : cases) {
        QMPrefs::sharedPrefs()->setDev_shouldUseDevTestFeatureFlag(c.preference);
        Content content;
        content.isPinned = true;
        content.devTestFlag = c.carried;
        // In the message -1 stands for a preference that the content does not carry.
        EXPECT_EQ(Flags::featureFlagString(content), QString::fromLatin1(c.expected))
            << "preference " << c.preference << ", carried " << (c.carried ? int(*c.carried) : -1);
    }
}

TEST_F(QMEntryFeatureFlagsTest, parsing_accepts_hex_in_either_case_and_refuses_the_rest)
{
    // An absent `raw` means that the text is refused. A sign is accepted, but below zero nothing
    // is, so "-0" gives 0 and "-1" fails. The limit is the value and not the length: nineteen
    // digits with leading zeros pass, while a one followed by sixteen zeros does not fit in 64
    // bits.
    const struct {
        const char* text;
        std::optional<quint64> raw;
    } cases[] = {
        { "", 0 }, { "0", 0 }, { "000", 0 }, { "310", 0x310 }, { "BfF", 0xBFF }, { "+1f", 0x1F }, { "-0", 0 },
        { "ffffffffffffffff", 0xFFFFFFFFFFFFFFFFull }, { "0000000000000000001", 1 },
        { "10000000000000000", std::nullopt }, // 65 bits
        { "-1", std::nullopt }, { "0x10", std::nullopt }, { "g", std::nullopt }, { "+", std::nullopt },
        { "-", std::nullopt }, { " 1", std::nullopt }, { "1 ", std::nullopt }, { "1_0", std::nullopt },
        { "\xef\xbc\x91", std::nullopt }, // full-width digit one
    };
    for (const auto& c : cases) {
        // Decoded as UTF-8 so that the three bytes of the full-width digit become one character,
        // which is a digit in Unicode but not accepted here.
        const std::optional<Flags> parsed = Flags::fromString(QString::fromUtf8(c.text));
        // Fatal, because the next step reads `parsed` whenever a value is expected.
        ASSERT_EQ(parsed.has_value(), c.raw.has_value()) << c.text;
        if (c.raw) {
            EXPECT_EQ(parsed->rawValue(), *c.raw) << c.text;
        }
    }
}

TEST_F(QMEntryFeatureFlagsTest, text_form_round_trips_and_has_no_prefix_or_padding)
{
    // Covers no bit, the lowest, a digit above the lowest, letters, the highest bit alone and all
    // 64.
    for (quint64 raw : { 0ull, 1ull, 0x10ull, 0xABCull, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull }) {
        const Flags flags(raw);
        const QString text = flags.stringValue();
        // Zero is written as an empty text and not as "0", and the empty text parses back to zero;
        // 0xABC is written as "abc".
        EXPECT_EQ(text, raw == 0 ? QString() : QString::number(raw, 16)) << raw;
        EXPECT_EQ(text, text.toLower());
        const std::optional<Flags> back = Flags::fromString(text);
        ASSERT_TRUE(back.has_value()) << raw;
        EXPECT_EQ(*back, flags);
    }
}

TEST_F(QMEntryFeatureFlagsTest, unknown_bits_are_those_outside_the_known_mask)
{
    // Text that does not parse counts as having unknown flags, so a caller cannot tell it from a
    // flag outside the mask.
    const struct {
        const char* text;
        bool unknown;
    } cases[] = {
        { "", false },
        { "0", false },
        { "bff", false },
        { "400", true }, // the developer test bit, unknown while the mask was fixed without it
        { "1000", true }, // bit 12
        { "8000000000000000", true },
        { "0x10", true }, // does not parse
        { "g", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Flags::hasUnknownFlags(QString::fromLatin1(c.text)), c.unknown) << c.text;
    EXPECT_FALSE(Flags(0xBFF).hasUnknownFlags());
    // 0xC00 is 800 + 400; the known 800 does not help, as one unknown bit is enough.
    EXPECT_TRUE(Flags(0xC00).hasUnknownFlags());
}

TEST_F(QMEntryFeatureFlagsTest, set_operations_act_bitwise)
{
    // With audio 8, video 20 and sketch 40 in hexadecimal, `ab` is 28 and `bc` is 60. Their union
    // is 68, the common part 20, the symmetric difference 48, and `ab` without `bc` is 8.
    const Flags ab { Flags::audio, Flags::video };
    const Flags bc { Flags::video, Flags::sketch };
    EXPECT_EQ(ab.rawValue(), 0x28u);
    EXPECT_EQ((ab | bc).rawValue(), 0x68u);
    EXPECT_EQ((ab & bc), Flags::video);
    EXPECT_EQ((ab ^ bc).rawValue(), 0x48u);
    EXPECT_EQ((ab - bc), Flags::audio);
    EXPECT_TRUE(ab.contains(Flags::audio));
    EXPECT_FALSE(ab.contains(Flags::sketch));
    // All the flags asked for must be present; audio alone is not enough.
    EXPECT_FALSE(ab.contains(Flags { Flags::audio, Flags::sketch }));
    EXPECT_TRUE(Flags::audio.isSubset(ab));
    EXPECT_FALSE(bc.isSubset(ab));
    EXPECT_TRUE(ab.isSuperset(Flags::video));
    EXPECT_TRUE(Flags::audio.isDisjoint(bc));
    EXPECT_TRUE(Flags::none.isEmpty());
    EXPECT_TRUE(Flags {}.isEmpty());
    Flags mutableSet;
    mutableSet.insert(Flags::pinning);
    mutableSet.insert(Flags::entryType);
    mutableSet.remove(Flags::pinning);
    EXPECT_EQ(mutableSet, Flags::entryType);
    // The order matters: the position in this list is the bit number, from multiplePhotos at bit 0
    // to entryType at bit 11. The text form is built from these bits, so renumbering a flag would
    // change the meaning of texts already written.
    const Flags members[] = { Flags::multiplePhotos, Flags::gifAndPng, Flags::savedPlaces, Flags::audio,
        Flags::requiresV3Editor, Flags::video, Flags::sketch, Flags::pdfAttachment, Flags::highlighting, Flags::pinning,
        Flags::dev_testFlag, Flags::entryType };
    for (int bit = 0; bit < 12; ++bit)
        EXPECT_EQ(members[bit].rawValue(), quint64(1) << bit) << bit;
}

TEST(QMRichTextJSONScan, finds_a_highlight_colour_on_text_nodes_only)
{
    // Three outcomes: highlighted, not highlighted, and absent for a body that does not decode.
    // The presence of the key decides, so an empty colour counts, while a colour on an embedded
    // object does not. Missing contents give false, but contents of the wrong type give no answer.
    const struct {
        const char* json;
        std::optional<bool> expected;
    } cases[] = {
        { R"({"contents":[{"text":"a","attributes":{"highlightedColor":"ff00ff"}}]})", true },
        { R"({"contents":[{"text":"a","attributes":{"highlightedColor":""}}]})", true },
        { R"({"contents":[{"text":"a","attributes":{"bold":true}},{"text":"b"}]})", false },
        { R"({"contents":[{"embeddedObjects":[{"type":"photo","attributes":{"highlightedColor":"ff"}}]}]})", false },
        { R"({"contents":[]})", false },
        { R"({})", false },
        { R"([1,2])", std::nullopt },
        { R"({"contents":{}})", std::nullopt },
        { R"({"contents":[3]})", std::nullopt },
        { R"({"contents":[{"text":"a","attributes":[]}]})", std::nullopt },
        { "not json", std::nullopt },
        { R"({"contents":[{"neither":1}]})", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMRichTextJSONHasHighlight(QByteArray(c.json)), c.expected) << c.json;
}

TEST(QMRichTextJSONScan, plain_text_joins_text_runs_and_stands_in_for_embedded_objects)
{
    // Each embedded object becomes one U+FFFC character, so "a", a line break, two photos and "b"
    // give five characters. JSON escapes are decoded, including the surrogate pair. Absent
    // contents give an empty text, and contents of the wrong type give no result.
    const struct {
        const char* json;
        std::optional<QString> expected;
    } cases[] = {
        { R"({"contents":[{"text":"Nice "},{"text":"shot","attributes":{"bold":true}}]})",
            QStringLiteral("Nice shot") },
        { R"({"contents":[{"text":"a\n"},{"embeddedObjects":[{"type":"photo"},{"type":"photo"}]},{"text":"b"}]})",
            QStringLiteral("a\n") + QString(2, QChar(0xFFFC)) + QStringLiteral("b") },
        { R"({"contents":[{"text":"caf\u00e9 \ud83d\ude00"}]})", QString::fromUtf8("café 😀") },
        { R"({"contents":[]})", QString() },
        { R"({"meta":{"version":1}})", QString() },
        { R"({"contents":"x"})", std::nullopt },
        { "[]", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMRichTextJSONPlainText(QByteArray(c.json)), c.expected) << c.json;
}

// Runs only as a second process (see the test below): the mask is fixed at
// the first test in the process, here with the developer preference on.
TEST(QMEntryFeatureFlagsProcess, DISABLED_mask_fixed_with_preference_on)
{
    // A plain TEST without the fixture, whose SetUp would fix the mask with the preference off.
    installSharedPrefs();
    QMPrefs::sharedPrefs()->setDev_shouldUseDevTestFeatureFlag(true);
    // 0xFFF is 0xBFF with the test bit 400 added.
    EXPECT_EQ(Flags::knownMask(), Flags::RawValue(0xFFF));
    EXPECT_FALSE(Flags::hasUnknownFlags(QStringLiteral("400")));
    QMPrefs::sharedPrefs()->setDev_shouldUseDevTestFeatureFlag(false);
    // Fixed for the rest of the process.
    EXPECT_EQ(Flags::knownMask(), Flags::RawValue(0xFFF));
    // Bit 12 lies outside even this wider mask.
    EXPECT_TRUE(Flags::hasUnknownFlags(QStringLiteral("1000")));
}

TEST(QMEntryFeatureFlagsProcess, mask_includes_the_test_bit_when_the_preference_was_on_at_first_use)
{
    // The DISABLED_ prefix keeps the helper out of ordinary runs. It needs a fresh process because
    // tests in this one may already have fixed the mask.
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("QMEntryFeatureFlagsProcess.DISABLED_mask_fixed_with_preference_on"));
    // Checked first, so that a process that did not start is told apart from a helper that failed.
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.helperPassed()) << run.output.toStdString();
}
