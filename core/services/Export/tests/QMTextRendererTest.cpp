// Entries rendered to HTML: the pipeline's steps, the several-entry page
// with its years-ago labels, the document of the export generator, and
// hostile names and markdown kept harmless.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMExportHTMLGenerator.h"
#include "core/services/Export/QMMultiEntryTextRenderer.h"
#include "core/services/Export/QMTextRenderer.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <atomic>

namespace {

// Renders entries to HTML with QMTextRenderer, QMMultiEntryTextRenderer and the export generator,
// and compares the markup. Text runs through the early pipes, then Markdown or plain encoding,
// then the late pipes, with the pipes' scripts at the end. Some tests call one step directly,
// others follow the path through renderToHTML() or renderEntryToHTML(). The fixture fixes locale,
// time zone and journal colour because they appear in the expected strings. Entries are inserted
// unsaved; the generator test, which passes object IDs, saves them first.
const QString kPhotoID = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");

class TextRendering : public ::testing::Test {
protected:
    // Weekday and month names in the expected pages are English, so the result must not depend on
    // the machine's locale.
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(previousLocale); }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // The colour is set because it becomes a class name in the markup: 0x44, 0xC0 and 0xFF give
    // qm44C0FF.
    QMJournal* journalNamed(const QString& name)
    {
        QMJournal* journal = QMJournal::journalWithName(name, context());
        journal->setColor(QColor(0x44, 0xC0, 0xFF));
        return journal;
    }

    // The journal may be null, which some tests use on purpose. The zone is UTC, so the rendered
    // day is the day passed in.
    QMEntry* entry(const QString& uuid, const QDateTime& created, const QString& text, QMJournal* journal)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setUuid(uuid);
        made->setCreationDate(created);
        made->setTimeZone(QTimeZone::utc());
        made->setMarkdownText(text);
        made->setJournal(journal);
        return made;
    }

    // Noon is far from midnight on both sides, so a small shift in time could not move the date to
    // another day.
    static QDateTime noonUTC(int year, int month, int day)
    {
        return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
    }

    // Copies the default locale when the fixture object is built, before SetUp() replaces it.
    QLocale previousLocale;
    QMTestStore store;
};

// Appends a fixed mark to the text and ignores the entry. Where the mark ends up, and whether it
// was cleaned, shows when the pipe ran. Without a script it must add no script element.
class RecordingPipe : public QMTextRendererPipe {
public:
    RecordingPipe(unsigned priority, QString mark, std::optional<QString> script = std::nullopt)
        : m_priority(priority)
        , m_mark(std::move(mark))
        , m_script(std::move(script))
    {
    }
    unsigned priority() const override { return m_priority; }
    QString processPipedText(const QString& text, QMEntry*) override { return text + m_mark; }
    std::optional<QString> javascript() const override { return m_script; }

private:
    unsigned m_priority;
    QString m_mark;
    std::optional<QString> m_script;
};

TEST_F(TextRendering, markdown_html_and_links_from_the_text_are_cleaned)
{
    // Raw HTML is allowed in Markdown, so cleaning has to choose: the bold tag stays and loses its
    // click handler, the web link stays, and the script, the frame and the javascript addresses
    // go.
    QMTextRenderer renderer(QMTextRenderOptionMarkdown);
    const QString html = renderer.renderToHTML(
        QStringLiteral("Hello <b onclick=\"steal()\">bold</b> <script>alert(1)</script>\n\n"
                       "[click](javascript:alert(2)) <a href=\"javascript:alert(3)\">raw</a> <a "
                       "href=\"https://example.com\">web</a>\n\n"
                       "<img src=x onerror=alert(4)> <iframe src=\"https://evil.example\"></iframe>"));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>bold</b>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://example.com\""))) << html.toStdString();
    // The comparison ignores case. Finding "alert(1)" would mean that the script's content was
    // left behind as text after its tags had gone.
    for (const char* forbidden : { "<script", "javascript:", "onclick", "onerror", "<iframe", "alert(1)" })
        EXPECT_FALSE(html.contains(QLatin1String(forbidden), Qt::CaseInsensitive)) << forbidden << "\n"
                                                                                   << html.toStdString();
}

TEST_F(TextRendering, plain_paragraphs_encode_the_text)
{
    // With no option set there is no Markdown, so tags in the text are shown as typed and a line
    // break becomes a break inside the one paragraph.
    QMTextRenderer renderer(0);
    EXPECT_EQ(renderer.renderToHTML(QStringLiteral("<b>x</b> & y\nnext")),
        QStringLiteral("<p>&lt;b&gt;x&lt;/b&gt; &amp; y<br/>next</p>"));
    // A blank line does not start a new paragraph here; it gives two breaks.
    EXPECT_EQ(QMTextRenderer::plaintextHTMLString(QStringLiteral("a\n\nb")), QStringLiteral("<p>a<br/><br/>b</p>"));
    // Emoji get their span in both modes, never as encoded text.
    const QString emoji = QStringLiteral("<span class='emoji'>\U0001F600</span>");
    EXPECT_TRUE(renderer.renderToHTML(QStringLiteral("hi \U0001F600")).contains(emoji))
        << renderer.renderToHTML(QStringLiteral("hi \U0001F600")).toStdString();
    QMTextRenderer markdown(QMTextRenderOptionMarkdown);
    const QString html = markdown.renderToHTML(QStringLiteral("hi \U0001F600"));
    // In Markdown mode the attribute comes out in double quotes, so the span is checked in two
    // pieces and not against the string above.
    EXPECT_TRUE(html.contains(QStringLiteral("\U0001F600</span>")) && html.contains(QStringLiteral("class=\"emoji\"")))
        << html.toStdString();
}

TEST_F(TextRendering, titles_are_emphasised_only_when_they_are_plain_lines)
{
    // A plain first line becomes a Markdown header or, without Markdown, strong text, and its
    // single line break becomes two so that the body stands apart. Leading blank lines and the
    // indent stay. Only the first occurrence is marked: the body line "Title" in the third row is
    // left alone. Headers, list items and quotes already have a form of their own and are not
    // touched.
    const struct {
        const char* text;
        QMTextRenderOptions options;
        const char* expected;
    } cases[] = {
        { "Title\nBody", QMTextRenderOptionMarkdown, "# Title\n\nBody" },
        { "Title\nBody", 0, "<strong>Title</strong>\n\nBody" },
        { "  \n Title\nTitle", QMTextRenderOptionMarkdown, "  \n # Title\n\nTitle" },
        { "# Header\nBody", QMTextRenderOptionMarkdown, "# Header\nBody" },
        { "- item\nBody", QMTextRenderOptionMarkdown, "- item\nBody" },
        { "> quote", 0, "> quote" },
    };
    for (const auto& c : cases) {
        QMTextRenderer renderer(c.options);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(renderer.boldString(QMTextRenderer::entryTitleExtractedFromEntryText(text), text),
            QString::fromUtf8(c.expected))
            << c.text;
    }
    // Through the pipeline a plain title becomes a header, then its body follows.
    QMTextRenderer renderer(QMTextRenderOptionMarkdown | QMTextRenderOptionBoldTitle);
    // Inline markup inside the title survives in the header when Markdown is on.
    const QString html = renderer.renderToHTML(QStringLiteral("A <i>day</i>\nWalked"));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<h1>A <i>day</i></h1>"))) << html.toStdString();
    QMTextRenderer plain(QMTextRenderOptionBoldTitle);
    // The title's own tags are encoded, but the strong element added around it is not. The two
    // line breaks that boldString() puts after the title appear as two breaks.
    EXPECT_EQ(plain.renderToHTML(QStringLiteral("A <i>day</i>\nWalked")),
        QStringLiteral("<p><strong>A &lt;i&gt;day&lt;/i&gt;</strong><br/><br/>Walked</p>"));
    // The body starts after the title line and is trimmed at both ends; the blank line between
    // them is dropped too.
    EXPECT_EQ(
        QMTextRenderer::entryBodyExtractedFromEntryText(QStringLiteral("Title\n\n  Body  \n")), QStringLiteral("Body"));
}

TEST_F(TextRendering, hashtags_link_to_the_filter_with_the_tag_encoded)
{
    EXPECT_EQ(QMTextRenderer::linkHashtags(QStringLiteral("no tags")), QStringLiteral("no tags"));
    // Only the address is encoded: é is the two UTF-8 bytes C3 A9, giving caf%C3%A9, while the
    // visible text keeps the letter.
    EXPECT_EQ(QMTextRenderer::linkHashtags(QStringLiteral("at #café now")),
        QStringLiteral("at <a href='quillmark2://filter?tag=caf%C3%A9'>#café</a> now"));
    QMTextRenderer renderer(QMTextRenderOptionMarkdown | QMTextRenderOptionLinkHashtags);
    // Two places where Markdown could interfere: a number sign that opens the line must not make a
    // header, and the underscores in my_tag_x must not become emphasis.
    const QString html = renderer.renderToHTML(QStringLiteral("#first and #my_tag_x"));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href='quillmark2://filter?tag=first'>#first</a>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<a href='quillmark2://filter?tag=my_tag_x'>#my_tag_x</a>")))
        << html.toStdString();
}

TEST_F(TextRendering, bare_addresses_become_markdown_links_unless_already_enclosed)
{
    // An address that already sits in a link, in angle brackets or in quotes is left alone, since
    // wrapping it again would break the link or the attribute around it. A full stop after an
    // address is not part of it and stays outside the new link.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        { "see https://example.com/a now", "see [https://example.com/a](https://example.com/a) now" },
        { "[x](https://example.com)", "[x](https://example.com)" },
        { "<https://example.com>", "<https://example.com>" },
        { "\"https://example.com\"", "\"https://example.com\"" },
        { "'https://example.com'", "'https://example.com'" },
        { "[https://example.com](https://example.com)", "[https://example.com](https://example.com)" },
        { "end https://example.com.", "end [https://example.com](https://example.com)." },
        { "no address here", "no address here" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMTextRenderer::autoLinkURLsInText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST_F(TextRendering, pipes_run_by_priority_around_the_markdown_and_add_their_scripts)
{
    auto late = std::make_shared<RecordingPipe>(60, QStringLiteral("<i>post</i>"), QStringLiteral("postScript()"));
    auto early = std::make_shared<RecordingPipe>(1, QStringLiteral(" *pre*"), QStringLiteral("preScript()"));
    // Has no script, so the page ends with two script elements and not three.
    auto second = std::make_shared<RecordingPipe>(51, QStringLiteral(" <u onclick='x()'>u</u>"));
    // The pipes are passed out of order on purpose; the renderer has to sort them by priority.
    QMTextRenderer renderer(QMTextRenderOptionMarkdown, { late, second, early });
    // Priorities 1 and 51 run before Markdown and 60 after it. The lists hold shared pointers, so
    // this compares the pipes themselves and their order.
    ASSERT_EQ(renderer.prePipes(), (QList<QMTextRendererPipeRef> { early, second }));
    ASSERT_EQ(renderer.postPipes(), (QList<QMTextRendererPipeRef> { late }));
    // The text grows step by step: "text", then the mark with asterisks, then the underlined one.
    // Markdown turns the asterisks into emphasis, and cleaning drops the click handler. The late
    // pipe then adds its mark after the finished paragraph, and the scripts follow in order of
    // priority.
    const QString html = renderer.renderToHTML(QStringLiteral("text"));
    // A pre-pipe's markup is cleaned with the text; a post-pipe's is kept.
    EXPECT_EQ(html,
        QStringLiteral("<p>text <em>pre</em> <u>u</u></p>\n<i>post</i>"
                       "<script type='text/javascript'>preScript()</script>"
                       "<script type='text/javascript'>postScript()</script>"));
    // Without pipes and video nothing follows the body.
    QMTextRenderer bare(QMTextRenderOptionMarkdown);
    EXPECT_EQ(bare.renderToHTML(QStringLiteral("text")), QStringLiteral("<p>text</p>\n"));
}

TEST_F(TextRendering, an_attachment_referenced_twice_shows_once_and_tags_names_are_encoded)
{
    QMJournal* journal = journalNamed(QStringLiteral("Daily"));
    const QString reference = QStringLiteral("![](quillmark-moment://") + kPhotoID + u')';
    // The same reference stands before and after "middle", so the test can tell a dropped repeat
    // from lost text.
    QMEntry* made = entry(QStringLiteral("0123456789abcdef0123456789abcdef"), noonUTC(2023, 5, 6),
        QStringLiteral("Walk\n") + reference + QStringLiteral("\nmiddle\n") + reference, journal);
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
    // The identifier has to equal the one in the reference, and the photo has to belong to the
    // entry.
    photo->setIdentifier(kPhotoID);
    photo->setEntry(made);
    made->setTags({ QMTag::tagWithName(QStringLiteral("<script>alert(1)</script>"), context()),
        QMTag::tagWithName(QStringLiteral("plain"), context()) });

    // Embedding puts the block's markup in place of a reference, and linking wraps that markup in
    // a link to the entry.
    QMTextRenderer renderer(
        QMTextRenderOptionMarkdown | QMTextRenderOptionEmbedAttachments | QMTextRenderOptionLinkAttachments);
    // The caller decides how an attachment looks; its image tag must reach the page as written.
    renderer.setAttachmentBlock([](QMAttachment* attachment) {
        return QStringLiteral("<img class=\"photo\" src=\"file:///media/") + attachment->identifier()
            + QStringLiteral(".jpeg\">");
    });
    const QString html = renderer.renderEntryToHTML(made);
    EXPECT_EQ(html.count(QStringLiteral("<img class=\"photo\"")), 1) << html.toStdString();
    EXPECT_TRUE(
        html.contains(QStringLiteral("<a href='quillmark://view?entryId=0123456789abcdef0123456789abcdef'><img")))
        << html.toStdString();
    // The repeated reference must vanish completely and not stay behind as raw text.
    EXPECT_FALSE(html.contains(QStringLiteral("quillmark-moment"))) << html.toStdString();
    // Tag names are data, so this one has to show as text inside its span and must not become an
    // element.
    EXPECT_TRUE(html.contains(QStringLiteral("<span class='tag'>&lt;script&gt;alert(1)&lt;/script&gt;</span>")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));

    // Without the option the references are simply gone, and so is the tag list with OmitTags.
    QMTextRenderer removing(QMTextRenderOptionMarkdown | QMTextRenderOptionOmitTags);
    const QString without = removing.renderEntryToHTML(made);
    EXPECT_FALSE(without.contains(QStringLiteral("<img"))) << without.toStdString();
    EXPECT_FALSE(without.contains(QStringLiteral("class='tags'")));
    // Removing both references must not take the line between them along.
    EXPECT_TRUE(without.contains(QStringLiteral("middle")));
}

TEST_F(TextRendering, single_entry_header_encodes_the_place_and_links_the_date)
{
    QMJournal* journal = journalNamed(QStringLiteral("Daily"));
    QMEntry* made = entry(
        QStringLiteral("0123456789abcdef0123456789abcdef"), noonUTC(2023, 5, 6), QStringLiteral("Body"), journal);
    QMLocation* place = QMLocation::insertInManagedObjectContext(&context());
    // A place name that is itself markup, to show that the header encodes it.
    place->setPlaceName(QStringLiteral("<img src=x onerror=alert(1)>"));
    made->setLocation(place);

    QMTextRenderer renderer(QMTextRenderOptionMarkdown | QMTextRenderOptionHeaderFooter);
    const QString html = renderer.renderEntryToHTML(made);
    // The link around the header takes its class from the journal's colour. The entry's UUID
    // appears three times: as an attribute, in the element's id and in the link.
    EXPECT_TRUE(html.startsWith(
        QStringLiteral("<div class='entry' entryUUID='0123456789abcdef0123456789abcdef' "
                       "id='entry-0123456789abcdef0123456789abcdef' dir='auto'>\n"
                       "<a class='qm44C0FF' href='quillmark://view?entryId=0123456789abcdef0123456789abcdef'>"
                       "<div class='header'><h1 class='date'>Saturday, May 6, 2023")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;"))) << html.toStdString();
    // Looks for the opening of the tag only, because the rest of the name may appear on the page
    // as encoded text.
    EXPECT_FALSE(html.contains(QStringLiteral("<img src=x")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("<p>Body</p>\n</div>\n"))) << html.toStdString();

    QMTextRenderer unlinked(
        QMTextRenderOptionMarkdown | QMTextRenderOptionHeaderFooter | QMTextRenderOptionNoHeaderLink);
    // Dropping the link affects the header's anchor alone, so the check looks for an anchor with a
    // class.
    EXPECT_FALSE(unlinked.renderEntryToHTML(made).contains(QStringLiteral("<a class=")));
}

TEST_F(TextRendering, several_entry_page_labels_earlier_years_counted_from_the_twenty_ninth_of_february)
{
    QMJournal* journal = journalNamed(QStringLiteral("Tom & <Jerry>"));
    // One entry for each case: a leap day four years back, the last day of February one year back,
    // today, a later date, and one without a journal. The last has an earlier date as well, so
    // only the missing journal can be why it is absent.
    const QList<QMEntry*> entries = {
        entry(QStringLiteral("11111111111111111111111111111111"), noonUTC(2020, 2, 29), QStringLiteral("leap day"),
            journal),
        entry(QStringLiteral("22222222222222222222222222222222"), noonUTC(2023, 2, 28), QStringLiteral("last year"),
            journal),
        entry(
            QStringLiteral("33333333333333333333333333333333"), noonUTC(2024, 2, 29), QStringLiteral("today"), journal),
        entry(
            QStringLiteral("44444444444444444444444444444444"), noonUTC(2025, 2, 28), QStringLiteral("later"), journal),
        entry(QStringLiteral("55555555555555555555555555555555"), noonUTC(2021, 2, 28), QStringLiteral("no journal"),
            nullptr),
    };
    QMMultiEntryTextRenderer renderer(
        QMTextRenderOptionMarkdown | QMTextRenderOptionHeaderFooter | QMTextRenderOptionYearsAgoLabel);
    // Fixes "today", since the labels would otherwise change with the day the test runs.
    renderer.setCurrentDate(QDate(2024, 2, 29));
    const QString html = renderer.renderEntriesToHTML(entries);

    QStringList labels;
    // Captures the label text of each matching span, so the list below checks number, order and
    // wording together.
    static const QRegularExpression label(QStringLiteral("<span class='yearsago qm44C0FF'>([^<]*)</span>"));
    for (QRegularExpressionMatchIterator it = label.globalMatch(html); it.hasNext();)
        labels.append(it.next().captured(1));
    // 2024 less 2020 is four and 2024 less 2023 is one. The entry of the day itself and the later
    // one get no label, so two are left.
    EXPECT_EQ(labels, (QStringList { QStringLiteral("Four Years Ago"), QStringLiteral("One Year Ago") }))
        << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<div class='item'")), 4) << "the entry without a journal is left out";
    EXPECT_FALSE(html.contains(QStringLiteral("no journal")));
    // In this page the link to an entry sits in an attribute of the item and carries an extra
    // changeJournal value.
    EXPECT_TRUE(html.contains(
        QStringLiteral("viewLink='quillmark://view?entryId=11111111111111111111111111111111&changeJournal=false'>")));
    // The journal name is encoded as text. The date uses the short month here, unlike the
    // single-entry header with its full month name.
    EXPECT_TRUE(html.contains(
        QStringLiteral("<p class='metadata'><span class='journal qm44C0FF'>Tom &amp; &lt;Jerry&gt;</span> \u2022 "
                       "Saturday, Feb 29, 2020")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<Jerry>")));

    // Without the option there is no label at all.
    QMMultiEntryTextRenderer unlabelled(QMTextRenderOptionMarkdown | QMTextRenderOptionHeaderFooter);
    unlabelled.setCurrentDate(QDate(2024, 2, 29));
    EXPECT_FALSE(unlabelled.renderEntriesToHTML(entries).contains(QStringLiteral("yearsago")));
    // The number in the label is spelled out as a word.
    EXPECT_EQ(QMMultiEntryTextRenderer::yearsAgoLabel(3, 2021), QStringLiteral("Three Years Ago"));
}

TEST_F(TextRendering, the_generator_fills_the_document_or_gives_nothing_when_cancelled)
{
    QMJournal* journal = journalNamed(QStringLiteral("Daily"));
    QMEntry* older = entry(QStringLiteral("11111111111111111111111111111111"), noonUTC(2021, 1, 1),
        QStringLiteral("older <script>x()</script>"), journal);
    QMEntry* newer = entry(
        QStringLiteral("22222222222222222222222222222222"), noonUTC(2022, 1, 1), QStringLiteral("newer"), journal);
    // The generator is given IDs and not the entries, so they are saved before it runs.
    QMTestStore::save(context());

    auto renderer = std::make_shared<QMTextRenderer>(QMTextRenderOptionMarkdown | QMTextRenderOptionHeaderFooter);
    auto generator
        = QMExportHTMLGenerator::htmlGeneratorWithContext(&context(), renderer, std::make_shared<QMWeatherFormatter>());
    // The template has to be a file on disk.
    ASSERT_TRUE(generator->htmlTemplateURL().isLocalFile());
    // Starts one generation and waits for its callback. The flag tells a callback with empty text
    // from one that never came, as the document starts out empty. Both values are shared pointers,
    // so a callback that arrives after the wait has given up still finds them alive.
    const auto generate = [&](bool cancel) {
        auto document = std::make_shared<QString>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The IDs go in with the newer entry first, so the order checked below is the generator's
        // own work.
        generator->generateHTMLForEntryIDs(
            { newer->objectID(), older->objectID() }, [cancel] { return cancel; },
            [document, done](const QString& text) {
                *document = text;
                // Set after the text is stored, so the waiting side reads a finished document.
                done->store(true);
            });
        // The wait keeps the main queue running so that a callback posted there can arrive; it
        // gives up after sixty seconds.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return done->load(); }, std::chrono::seconds(60)));
        return *document;
    };
    const QString document = generate(false);
    EXPECT_TRUE(document.startsWith(QStringLiteral("<!DOCTYPE html>"))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("<title></title>")));
    const qsizetype first = document.indexOf(QStringLiteral("older"));
    const qsizetype second = document.indexOf(QStringLiteral("newer"));
    EXPECT_TRUE(first > 0 && second > first) << "oldest first";
    EXPECT_FALSE(document.contains(QStringLiteral("x()")));
    // No placeholder of this form may be left once the document has been filled.
    EXPECT_FALSE(document.contains(QStringLiteral("%@")));
    // Cancelling still calls back, with empty text and not with half a document.
    EXPECT_EQ(generate(true), QString());
}

TEST_F(TextRendering, the_meta_information_block_joins_place_and_weather)
{
    QMEntry* made
        = entry(QStringLiteral("11111111111111111111111111111111"), noonUTC(2021, 1, 1), QStringLiteral("x"), nullptr);
    // Made only to ask for the block's template, so it needs neither a renderer nor a weather
    // formatter; the block function is static and gets its formatters as arguments.
    QMExportHTMLGeneratorMac generator(&context(), nullptr, nullptr);
    const QUrl block = generator.metainfoBlockTemplateURL();
    QMLocationFormatter places;
    QMWeatherFormatter weather;
    // With neither place nor weather there is no block at all, not an empty one.
    EXPECT_EQ(QMExportHTMLGenerator::generateMetainfoHTMLBlockForEntry(made, places, weather, block), std::nullopt);
    QMLocation* place = QMLocation::insertInManagedObjectContext(&context());
    place->setPlaceName(QStringLiteral("Caf\u00e9 <Nord>"));
    made->setLocation(place);
    const std::optional<QString> html
        = QMExportHTMLGenerator::generateMetainfoHTMLBlockForEntry(made, places, weather, block);
    ASSERT_TRUE(html.has_value());
    // Encoding touches the angle brackets but leaves the é as a letter.
    EXPECT_TRUE(html->contains(QStringLiteral("Caf\u00e9 &lt;Nord&gt;"))) << html->toStdString();
    // The bullet belongs between place and weather, so it must be missing when only one of them is
    // known.
    EXPECT_FALSE(html->contains(QStringLiteral("&#149;"))) << "no separator without weather";
}

} // namespace
