// Markdown stored as the command line stores it, opened in the editor, given
// one key at its end and saved keeps what a reader sees: fed by the
// CommonMark examples and by a few entries of our own.

#include "core/entities/EditorSupport/tests/QMEditorOpenedEntry.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>
#include <map>

using typingtest::OpenedEntry;

namespace {

// The key typed at the end; no example holds it, so the reading of the
// result can leave it out.
const QString typedKey = QStringLiteral("\u2042");

// What the markdown of entries does not have, by section of the examples,
// with why: these examples are counted apart, not judged.
struct NotInEntries {
    const char* section;
    const char* reason;
};
const NotInEntries notInEntries[] = {
    { "HTML blocks", "entries hold no HTML: a block of it is shown as its source text" },
    { "Raw HTML", "entries hold no HTML: inline tags are shown as their source text" },
};

// The fewest examples that must come through; raise it as the road mends,
// never lower it.
constexpr int keptAtLeast = 501;

struct Example {
    QString markdown;
    QString section;
    int number = 0;
};

// The CommonMark examples of the package's text, read as its own test extractor
// reads them: a fence of 32 backticks and "example", the markdown, a line
// holding ".", the HTML, the closing fence; headings name the section.
std::vector<Example> commonMarkExamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString fence(32, u'`');
    static const QRegularExpression heading(QStringLiteral("^#{1,6} *(.*)$"));
    std::vector<Example> examples;
    QString section;
    enum { Outside, Markdown, Html } state = Outside;
    Example current;
    for (const QString& line : text.split(u'\n')) {
        if (state == Outside) {
            if (line == QStringLiteral("<!-- END TESTS -->"))
                break;
            if (line == fence + QStringLiteral(" example")) {
                current = Example { {}, section, int(examples.size()) + 1 };
                state = Markdown;
            } else if (const auto match = heading.match(line); match.hasMatch()) {
                section = match.captured(1);
            }
        } else if (state == Markdown) {
            if (line == QStringLiteral("."))
                state = Html;
            else
                current.markdown += line + u'\n';
        } else if (line == fence) {
            current.markdown.replace(QStringLiteral("\u2192"), QStringLiteral("\t"));
            examples.push_back(current);
            state = Outside;
        }
    }
    return examples;
}

// What a reader sees of an editor text, line by line: the line's style,
// then its runs as "<marks>text", the marks being b(old), i(talic),
// s(trike), c(ode), a link's destination and an embedded object's
// reference. Blank lines, runs of spaces and zero-width spaces do not
// count, nor the typed key.
QString readerStructure(const platform::AttributedString& text)
{
    const QString& string = text.string();
    QStringList lines;
    qsizetype start = 0;
    while (start <= string.size()) {
        qsizetype end = string.indexOf(u'\n', start);
        if (end < 0)
            end = string.size();
        QString line;
        QString lastMarks;
        text.enumerateAttributes(platform::TextRange(start, end - start), platform::EnumerationOptions::Forward,
            [&](const platform::TextAttributes& attributes, platform::TextRange run, bool&) {
                QString runText = string.mid(run.location, run.length);
                QStringList marks;
                if (QMTextAttributes::flag(attributes, QMTextAttributes::bold()))
                    marks << QStringLiteral("b");
                if (QMTextAttributes::flag(attributes, QMTextAttributes::italic()))
                    marks << QStringLiteral("i");
                if (QMTextAttributes::flag(attributes, QMTextAttributes::strikethrough()))
                    marks << QStringLiteral("s");
                if (QMTextAttributes::flag(attributes, QMTextAttributes::inlineCode()))
                    marks << QStringLiteral("c");
                const QVariant link = attributes.value(QMTextAttributes::linkURL());
                if (link.isValid())
                    marks << QStringLiteral("->") + link.toUrl().toString();
                else if (attributes.value(QMTextAttributes::autoLinkURL()).isValid())
                    marks << QStringLiteral("->") + QUrl::fromUserInput(runText.remove(typedKey)).toString();
                if (const auto content = platform::attributeObject<QMTextEmbeddedContent>(
                        attributes.value(QMTextAttributes::embeddedContent()))) {
                    for (const QMEmbeddedURLRef& url : content->embeddedURLs())
                        marks << QStringLiteral("embed:") + (url ? url->embeddableMarkdownString() : QString());
                    runText.clear();
                }
                // Zero-width spaces the writer sets beside emphasis are not seen.
                runText.remove(typedKey).remove(QChar(0x200B));
                if (runText.trimmed().isEmpty() && marks.isEmpty())
                    return;
                const QString joined = marks.join(u',');
                if (joined != lastMarks || line.isEmpty())
                    line += u'<' + joined + u'>';
                line += runText;
                lastMarks = joined;
            });
        line = line.simplified();
        if (!line.isEmpty())
            lines << typingtest::lineStyleDescription(text, start) + u' ' + line;
        start = end + 1;
    }
    return lines.join(u'\n');
}

QString rendered(const QString& markdown)
{
    QMEditorContentBuilder builder;
    return readerStructure(*builder.textStorageStringFromEntryMarkdownText(markdown));
}

// One entry through the whole road; empty when it comes through, else what
// changed.
struct RoundTrip {
    QString stored;
    QString saved;
    QString savedAgain;
    QString before;
    QString after;

    bool kept() const { return before == after && saved == savedAgain; }
    std::string loss() const
    {
        return ("stored:\n" + stored + "\nsaved:\n" + saved + "\nsaved again:\n" + savedAgain + "\nread before:\n"
            + before + "\nread after:\n" + after)
            .toStdString();
    }
};

class QMCommonMarkRoundTrip : public ::testing::Test {
protected:
    QMTestStore store;
    QMEntry* entry = entrycontent::newEntry(store);

    RoundTrip roundTrip(const QString& markdown)
    {
        RoundTrip trip;
        // As `new` stores what it is given.
        entry->setMarkdownText(markdown);
        trip.stored = entry->markdownText();
        {
            OpenedEntry opened(trip.stored);
            opened.typeAtEnd(typedKey);
            trip.saved = opened.saved();
        }
        entry->setMarkdownText(trip.saved);
        trip.saved = entry->markdownText();
        trip.savedAgain = OpenedEntry(trip.saved).saved();
        trip.before = rendered(trip.stored);
        trip.after = rendered(trip.saved);
        trip.after.remove(typedKey);
        return trip;
    }
};

} // namespace

TEST_F(QMCommonMarkRoundTrip, entries_of_our_own_keep_what_was_written)
{
    const QString photo = entrycontent::photoEmbed(QStringLiteral("P1"));
    entrycontent::newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    const QString fixtures[] = {
        QStringLiteral("A day out\n\n") + photo + QStringLiteral("\n\nThe sea was *calm*."),
        QStringLiteral("Tasks\n\n- [x] pack\n- [ ] leave\n  - [ ] lock the door\n"),
        QStringLiteral("Steps\n\n1. first\n\n   ```\n   make all\n   ```\n\n2. second\n"),
        QStringLiteral("Table\n\n| a | b |\n| --- | --- |\n| 1 | **2** |\n"),
        QStringLiteral("See [example.com/y](https://example.com/y), www.example.org and [words](https://x.org/w)."),
        QStringLiteral("# Head\n\nSome **bold**, _italic_ and ~~gone~~ words.\n"),
    };
    for (const QString& markdown : fixtures) {
        SCOPED_TRACE(markdown.toStdString());
        const RoundTrip trip = roundTrip(markdown);
        EXPECT_TRUE(trip.kept()) << trip.loss();
    }
}

TEST_F(QMCommonMarkRoundTrip, the_commonmark_examples_keep_what_was_written)
{
    const std::vector<Example> examples = commonMarkExamples(QStringLiteral(QM_COMMONMARK_SPEC_TXT));
    ASSERT_GT(examples.size(), 600u) << "no examples read from " << QM_COMMONMARK_SPEC_TXT
                                     << "; run scripts/fetch-npm-resources.sh on the build tree";
    const bool verbose = qEnvironmentVariableIsSet("QM_COMMONMARK_LOSSES");
    std::map<QString, int> notJudged;
    std::map<QString, std::pair<int, int>> lostBySection; // lost, of
    int kept = 0;
    int judged = 0;
    for (const Example& example : examples) {
        const auto excluded = std::find_if(std::begin(notInEntries), std::end(notInEntries),
            [&](const NotInEntries& row) { return example.section == QLatin1String(row.section); });
        if (excluded != std::end(notInEntries)) {
            ++notJudged[example.section];
            continue;
        }
        ++judged;
        ++lostBySection[example.section].second;
        const RoundTrip trip = roundTrip(example.markdown);
        if (trip.kept()) {
            ++kept;
            continue;
        }
        ++lostBySection[example.section].first;
        if (verbose)
            std::printf("---- example %d (%s)\n%s\n", example.number, qPrintable(example.section), trip.loss().c_str());
    }
    std::printf("round trips kept: %d of %d\n", kept, judged);
    for (const NotInEntries& row : notInEntries)
        std::printf(
            "not judged: %s, %d examples: %s\n", row.section, notJudged[QString::fromLatin1(row.section)], row.reason);
    for (const auto& [section, counts] : lostBySection) {
        if (counts.first > 0)
            std::printf("lost: %s %d of %d\n", qPrintable(section), counts.first, counts.second);
    }
    EXPECT_GE(kept, keptAtLeast) << "a round trip that came through before now loses what was written";
}
