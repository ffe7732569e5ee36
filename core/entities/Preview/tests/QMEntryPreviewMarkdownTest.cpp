// Previews of markdown bodies as the parser makes them, and of the common form without it.
#include "core/entities/Preview/QMEntryPreviewGenerator.h"
#include "core/entities/Preview/QMPreviewMarkdownNodes.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/testsupport/TestHome.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>

using platform::AttributedString;
namespace Name = platform::AttributeName;

namespace {

// A generator set up as the timeline's rows use one.
void setUpAsTimeline(QMEntryPreviewGenerator& generator, bool automaticHeaders)
{
    platform::ParagraphStyle style;
    style.minimumLineHeight = 18;
    style.maximumLineHeight = 20;
    generator.setRichTextAttributes({ { Name::font, QVariant::fromValue(QFont(QStringLiteral("DejaVu Sans"), 13)) },
        { Name::paragraphStyle, QVariant::fromValue(style) } });
    generator.setMaximumPreviewLength(500);
    generator.setUsesAutomaticHeaders(automaticHeaders);
    generator.setUsesImagesForListItems(false);
}

// The preview's text and what the row draws with: per run its font's size,
// weight and slant, and its colours, for readable comparisons.
QString describe(const AttributedString& text)
{
    QStringList runs;
    for (const auto& run : text.runs()) {
        QStringList traits;
        const QVariant font = run.attributes.value(Name::font);
        if (font.typeId() == QMetaType::QFont) {
            const QFont f = font.value<QFont>();
            traits << QStringLiteral("%1pt").arg(f.pointSizeF());
            if (f.weight() >= QFont::DemiBold)
                traits << QStringLiteral("bold");
            if (f.italic())
                traits << QStringLiteral("italic");
            if (f.fixedPitch() || f.styleHint() == QFont::Monospace || f.styleHint() == QFont::TypeWriter)
                traits << QStringLiteral("mono");
        }
        for (const QString& colour : { Name::foregroundColor, Name::backgroundColor }) {
            const QVariant value = run.attributes.value(colour);
            if (value.typeId() == QMetaType::QColor)
                traits << colour.left(4) + QLatin1Char('=') + value.value<QColor>().name(QColor::HexArgb);
        }
        if (run.attributes.contains(Name::link))
            traits << QStringLiteral("link");
        runs << QStringLiteral("[%1|%2]").arg(
            text.string().mid(run.range.location, run.range.length), traits.join(u' '));
    }
    return runs.join(QString());
}

struct PreviewCase {
    const char* markdown;
    const char* plain; // describe() of the preview
    const char* titled; // the same with the first line as title
    bool withoutParser; // the common form, previewed without the parser script
};

// The previews, as the parser script made them for each body.
const PreviewCase previewCases[] = {
    { "Entry 12: a day of writing, today and reading.",
        "[Entry 12: a day of writing, today and reading.|13pt fore=#ff222222]",
        "[Entry 12: a day of writing, today and reading.|13pt bold fore=#ff111111]", true },
    { "A walk\nalong the quay", "[A walk\nalong the quay|13pt fore=#ff222222]",
        "[A walk|13pt bold fore=#ff111111][\nalong the quay|13pt fore=#ff222222]", true },
    { "First paragraph.\n\nSecond one", "[First paragraph.\nSecond one|13pt fore=#ff222222]",
        "[First paragraph.|13pt bold fore=#ff111111][\nSecond one|13pt fore=#ff222222]", true },
    { "Some **bold** words", "[Some |13pt fore=#ff222222][bold|13pt bold fore=#ff222222][ words|13pt fore=#ff222222]",
        "[Some |13pt bold fore=#ff111111][bold|13pt bold fore=#ff111111][ words|13pt bold fore=#ff111111]", true },
    { "Some *slanted* words",
        "[Some |13pt fore=#ff222222][slanted|13pt italic fore=#ff222222][ words|13pt fore=#ff222222]",
        "[Some |13pt bold fore=#ff111111][slanted|13pt bold italic fore=#ff111111][ words|13pt bold fore=#ff111111]",
        true },
    { "**All bold**", "[All bold|13pt bold fore=#ff222222]", "[All bold|13pt bold fore=#ff111111]", true },
    { "A [link](https://example.com/page) here",
        "[A |13pt fore=#ff222222][link|13pt fore=#ff44c0ff][ here|13pt fore=#ff222222]",
        "[A |13pt bold fore=#ff111111][link|13pt bold fore=#ff44c0ff][ here|13pt bold fore=#ff111111]", true },
    { "- one\n- two",
        "[• |13pt fore=#ffaaaaaa][one\n|13pt fore=#ff222222][• |13pt fore=#ffaaaaaa][two|13pt fore=#ff222222]",
        "[• |13pt fore=#ffaaaaaa][one\n|13pt fore=#ff222222][• |13pt fore=#ffaaaaaa][two|13pt fore=#ff222222]", true },
    { "# A title\n\nThe text", "[A title|13pt bold fore=#ff111111][\nThe text|13pt fore=#ff222222]",
        "[A title|13pt bold fore=#ff111111][\nThe text|13pt fore=#ff222222]", true },
    { "## Smaller\nright below", "[Smaller|13pt bold fore=#ff1c1c1c][\nright below|13pt fore=#ff222222]",
        "[Smaller|13pt bold fore=#ff1c1c1c][\nright below|13pt fore=#ff222222]", true },
    { "Escaped \\*stars\\* and \\# hash", "[Escaped *stars* and # hash|13pt fore=#ff222222]",
        "[Escaped *stars* and # hash|13pt bold fore=#ff111111]", true },
    { "A picture ![view](https://example.com/a.jpg) here",
        "[A picture |13pt fore=#ff222222][\n|13pt fore=#ff222222][![view](https://example.com/a.jpg)|13pt mono "
        "fore=#ff222222][\n|13pt fore=#ff222222][ here|13pt fore=#ff222222]",
        "[A picture |13pt bold fore=#ff111111][\n|13pt fore=#ff222222][![view](https://example.com/a.jpg)|13pt mono "
        "fore=#ff222222][\n|13pt fore=#ff222222][ here|13pt fore=#ff222222]",
        false }, // its image is drawn from the parser's HTML
    { "![alone](https://example.com/a.jpg)\n\nThen text", "[Then text|13pt fore=#ff222222]",
        "[Then text|13pt bold fore=#ff111111]", true },
    { "Run `make all` now",
        "[Run|13pt fore=#ff222222][ |13pt fore=#ff222222][make all|13pt mono fore=#ff222222][ |13pt "
        "fore=#ff222222][now|13pt fore=#ff222222]",
        "[Run|13pt bold fore=#ff111111][ |13pt bold fore=#ff111111][make all|13pt mono fore=#ff111111][ |13pt bold "
        "fore=#ff111111][now|13pt bold fore=#ff111111]",
        true },
    { "Mixed **bold**, *slant* and `code`.",
        "[Mixed |13pt fore=#ff222222][bold|13pt bold fore=#ff222222][, |13pt fore=#ff222222][slant|13pt italic "
        "fore=#ff222222][ and|13pt fore=#ff222222][ |13pt fore=#ff222222][code|13pt mono fore=#ff222222][.|13pt "
        "fore=#ff222222]",
        "[Mixed |13pt bold fore=#ff111111][bold|13pt bold fore=#ff111111][, |13pt bold fore=#ff111111][slant|13pt bold "
        "italic fore=#ff111111][ and|13pt bold fore=#ff111111][ |13pt bold fore=#ff111111][code|13pt mono "
        "fore=#ff111111][.|13pt bold fore=#ff111111]",
        true },
    { "1. first\n2. second",
        "[1. |13pt fore=#ffaaaaaa][first\n|13pt fore=#ff222222][2. |13pt fore=#ffaaaaaa][second|13pt fore=#ff222222]",
        "[1. |13pt fore=#ffaaaaaa][first\n|13pt fore=#ff222222][2. |13pt fore=#ffaaaaaa][second|13pt fore=#ff222222]",
        false },
    { "> quoted", "[quoted|13pt italic fore=#ff5e6670]", "[quoted|13pt italic fore=#ff5e6670]", false },
    { "```\ncode\n```", "[code|13pt mono fore=#ff222222]", "[code|13pt mono fore=#ff222222]", false },
    { "see www.example.com", "[see www.example.com|13pt fore=#ff222222]",
        "[see www.example.com|13pt bold fore=#ff111111]", false },
    { "Time 12:30 and a.b", "[Time 12:30 and a.b|13pt fore=#ff222222]", "[Time 12:30 and a.b|13pt bold fore=#ff111111]",
        false },
};

// The shared parser for the test's scope.
class InstalledParser {
public:
    explicit InstalledParser(std::shared_ptr<Remarkable> parser)
        : m_previous(Remarkable::sharedWithCheckboxParsing())
    {
        Remarkable::setSharedWithCheckboxParsing(std::move(parser));
    }
    ~InstalledParser() { Remarkable::setSharedWithCheckboxParsing(m_previous); }

private:
    std::shared_ptr<Remarkable> m_previous;
};

// Previews every case with the shared parser as installed; checks the
// rows `only` selects.
void expectPreviews(bool (*only)(const PreviewCase&))
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("P1"));
    for (const bool titled : { false, true }) {
        QMEntryPreviewGenerator generator;
        setUpAsTimeline(generator, titled);
        for (const PreviewCase& c : previewCases) {
            if (!only(c))
                continue;
            entry->setMarkdownText(QString::fromUtf8(c.markdown));
            EXPECT_EQ(
                describe(generator.richTextPreviewForEntry(*entry)), QString::fromUtf8(titled ? c.titled : c.plain))
                << c.markdown << (titled ? " (titled)" : "");
        }
    }
}

} // namespace

TEST(QMEntryPreviewMarkdown, previews_of_markdown_bodies_are_what_the_parser_made)
{
    expectPreviews([](const PreviewCase&) { return true; });
}

// With a parser that cannot run (its scripts missing: it gives every text
// back unparsed), the common form still previews as the parser made it, so
// no preview of it asked the parser; the rest shows unparsed.
TEST(QMEntryPreviewMarkdown, the_common_form_is_previewed_without_the_parser)
{
    const platform::Bundle* empty
        = platform::Bundle::atPath(testsupport::makeScratchDirectory(QStringLiteral("noscripts")));
    ASSERT_NE(empty, nullptr);
    const auto unavailable = std::make_shared<Remarkable>(true, *empty);
    ASSERT_FALSE(unavailable->isAvailable());
    const InstalledParser installed(unavailable);
    expectPreviews([](const PreviewCase& c) { return c.withoutParser; });

    QMEntryPreviewGenerator generator;
    setUpAsTimeline(generator, false);
    EXPECT_EQ(
        generator.richTextPreviewFromMarkdownText(QStringLiteral("> quoted")).string(), QStringLiteral("> quoted"))
        << "the unavailable parser answered";
}

namespace {

// A list's nodes over the real parser, telling on which threads it parsed;
// its parses wait until the test opens the gate, as a first screen's rows
// are all asked for before the engine has loaded.
struct CountingNodes {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    QList<std::thread::id> parsedOn;
    QMPreviewMarkdownNodes nodes { [this](const QString& markdown) {
        {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return open; });
            parsedOn.append(std::this_thread::get_id());
        }
        return Remarkable::sharedWithCheckboxParsing()->parse(markdown);
    } };
    // A test that stops early leaves no parse waiting.
    ~CountingNodes() { openGate(); }
    void openGate()
    {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    qsizetype parses()
    {
        std::lock_guard lock(mutex);
        return parsedOn.size();
    }
};

} // namespace

// A list's rows are previewed by a generator that parses in the background:
// the common form, prose with its dashes, quotes and times, headings and
// lists among it, previews as the parser makes it without any parse; the
// rest shows its lines' plain text until a parse off the asking thread has
// run, and then what the parser makes, as a generator parsing at once would.
TEST(QMEntryPreviewMarkdown, a_list_generator_previews_without_parsing_on_its_own_thread)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("P1"));
    CountingNodes counting;
    QMEntryPreviewGenerator background;
    setUpAsTimeline(background, false);
    background.setBackgroundParsing(&counting.nodes);
    QMEntryPreviewGenerator atOnce;
    setUpAsTimeline(atOnce, false);

    // A diary's day: a heading, prose and a list, all in the common form.
    const QString day = QString::fromUtf8("## Morning walk\nI\xE2\x80\x99m by the quay at 7:45 \xE2\x80\x94 "
                                          "\xE2\x80\x9Cquiet\xE2\x80\x9D, at last\xE2\x80\xA6\n\n- bread\n- figs");
    entry->setMarkdownText(day);
    const AttributedString heading = background.richTextPreviewForEntry(*entry);
    EXPECT_FALSE(background.lastPreviewIsProvisional());
    EXPECT_EQ(heading.string(),
        QString::fromUtf8(
            "Morning walk\nI\xE2\x80\x99m by the quay at 7:45 \xE2\x80\x94 \xE2\x80\x9Cquiet\xE2\x80\x9D, "
            "at last\xE2\x80\xA6\n\xE2\x80\xA2 bread\n\xE2\x80\xA2 figs"));
    EXPECT_EQ(describe(heading), describe(atOnce.richTextPreviewForEntry(*entry)));
    EXPECT_EQ(counting.parses(), 0) << "nothing was parsed for the common form";

    // Asked for together, as the rows of a first screen are: each shows its
    // plain text, and the parses run on the background queue.
    const struct {
        const char* markdown;
        const char* provisional; // the plain text shown meanwhile
    } beyond[] = {
        { "1. first\n2. second", "first\nsecond" },
        { "> quoted", "quoted" },
        { "## Title\nsee www.example.com", "Title\nsee www.example.com" },
    };
    for (const auto& c : beyond) {
        SCOPED_TRACE(c.markdown);
        entry->setMarkdownText(QString::fromUtf8(c.markdown));
        EXPECT_EQ(background.richTextPreviewForEntry(*entry).string(), QString::fromUtf8(c.provisional));
        EXPECT_TRUE(background.lastPreviewIsProvisional());
    }
    counting.openGate();
    counting.nodes.waitUntilParsed();
    {
        std::lock_guard lock(counting.mutex);
        EXPECT_EQ(counting.parsedOn.size(), qsizetype(std::size(beyond)));
        for (const std::thread::id& thread : counting.parsedOn)
            EXPECT_NE(thread, std::this_thread::get_id()) << "parsed off the asking thread";
    }
    const qsizetype parsedInBackground = counting.parses();
    for (const auto& c : beyond) {
        SCOPED_TRACE(c.markdown);
        entry->setMarkdownText(QString::fromUtf8(c.markdown));
        EXPECT_EQ(
            describe(background.richTextPreviewForEntry(*entry)), describe(atOnce.richTextPreviewForEntry(*entry)));
        EXPECT_FALSE(background.lastPreviewIsProvisional());
    }
    EXPECT_EQ(counting.parses(), parsedInBackground) << "the nodes were kept";
    // Once the parser has run, texts are parsed where they are asked for.
    ASSERT_TRUE(counting.nodes.parserReady());
    entry->setMarkdownText(QStringLiteral("> another"));
    EXPECT_EQ(describe(background.richTextPreviewForEntry(*entry)), describe(atOnce.richTextPreviewForEntry(*entry)));
    EXPECT_FALSE(background.lastPreviewIsProvisional());
}

// A program's end must not destroy the parser's statics under a background
// parse: the end of its background work waits for the parse under way and
// keeps the queued ones from starting.
TEST(QMEntryPreviewMarkdown, the_end_of_the_process_work_waits_for_a_background_parse_and_starts_no_other)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool open = false;
    int parses = 0;
    QMPreviewMarkdownNodes nodes { [&](const QString& markdown) {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        ++parses;
        return Remarkable::sharedWithCheckboxParsing()->parse(markdown);
    } };
    const int heldBefore = QMStoreWork::heldCount();
    EXPECT_FALSE(nodes.nodesOrRequest(QStringLiteral("> quoted")));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    EXPECT_EQ(QMStoreWork::heldCount(), heldBefore + 1) << "the end would not wait for the parse under way";

    QMStoreWork::beginEnd();
    EXPECT_FALSE(nodes.nodesOrRequest(QStringLiteral("1. first\n2. second")));
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    EXPECT_TRUE(QMStoreWork::waitForHolds(std::chrono::minutes(1)));
    nodes.waitUntilParsed();
    QMStoreWork::finishEnd();
    std::lock_guard lock(mutex);
    EXPECT_EQ(parses, 1) << "a parse queued after the end began ran";
}
