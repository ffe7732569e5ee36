// The rich editor at its size limit (409,600 UTF-16 units: 2,000 lines, 200
// media placeholders, headers, list items and a bold run on every line)
// against QTextDocument holding the same text and formats:
//  - loading an entry: setupStorage() and a full layout, against
//    setPlainText, the formats and a full layout;
//  - one typed character: the editing delegate's decision, the storage edit
//    with attribute fixing (content fixer, stylist), the processing-done
//    blocks and the relayout of the touched paragraph, against inserting a
//    character with a QTextCursor and the document's relayout.
//
//   QT_QPA_PLATFORM=offscreen build/bin/editor_keystroke_bench

#include "BenchEditorText.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Content/QMEditorContentMutator.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegateTextView.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextValues.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int EditorLineCount = 2000;
constexpr int EditorPlaceholderEvery = 10; // lines
constexpr int EditorLineLength = 200; // characters before the line feed
constexpr double EditorWidth = 624;

std::shared_ptr<const QMTextLineStyle> editorBenchLineStyle(int n)
{
    if (n % 50 == 0)
        return QMTextLineStyle::createWithHeaderLevel(
            2, QMTextLineListStyleNone, 0, false, false, false, 0, QMTextLineStyle::generateIdentifier());
    if (n % 7 == 0)
        return QMTextLineStyle::createWithHeaderLevel(
            0, QMTextLineListStyleBullet, 0, false, false, false, 1, QMTextLineStyle::generateIdentifier());
    return nullptr;
}

std::shared_ptr<QMTextEmbeddedContent> editorBenchPhoto(int n)
{
    const QUrl url = urlWithMomentType(QMEmbeddedURLTypeImage, QStringLiteral("PHOTO%1").arg(n));
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::create(url, QMEmbeddedURLTypeImage) });
}

// The entry text as the editor loads it: one styled line after another, a
// placeholder after every tenth line.
platform::MutableAttributedString editorBenchText()
{
    platform::MutableAttributedString text;
    const platform::TextAttributes plain { { platform::AttributeName::font, benchEditorFont(false) } };
    for (int n = 0; n < EditorLineCount; ++n) {
        const QString line = benchEditorLine(n, EditorLineLength);
        platform::TextAttributes attributes = plain;
        if (const auto style = editorBenchLineStyle(n))
            attributes.insert(QMTextAttributes::lineStyle(), platform::attributeValue(style));
        const qsizetype start = text.length();
        text.append(platform::AttributedString(line, attributes));
        text.addAttribute(QMTextAttributes::bold(), true, platform::TextRange(start + 5, 10));
        if (n % EditorPlaceholderEvery == EditorPlaceholderEvery - 1)
            text.append(QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(editorBenchPhoto(n), plain));
    }
    return text;
}

// A headless rich editor: storage, mutator, rich editing delegate and rich
// layout manager wired as the editor view wires them; it stands in for the
// text view and for the editor view (the mutator's delegate).
class BenchEditor : public QMEditorEditingTextView, public QMEditorContentMutatorDelegate {
public:
    BenchEditor()
        : m_mutator(std::make_shared<QMEditorRichContentMutator>(m_storage, this))
        , m_delegate(*m_mutator)
    {
        m_storage.setMutator(m_mutator.get());
        m_storage.setAutoStyleMarkdownSyntax(true);
        m_layout.setMutator(m_mutator);
        m_layout.setAllowsNonContiguousLayout(false);
        m_container = std::make_shared<QMRichTextContainer>(QSizeF(EditorWidth, platform::TextContainer::LargestSize));
        m_container->setLineFragmentPadding(0);
        m_layout.addTextContainer(m_container);
        m_storage.addLayoutManager(&m_layout);
    }
    ~BenchEditor() override
    {
        m_storage.removeLayoutManager(&m_layout);
        m_storage.setMutator(nullptr);
    }

    void load(const platform::AttributedString& text)
    {
        m_delegate.setupStorage(text, false);
        layOut();
    }
    void layOut() { m_layout.ensureLayoutForTextContainer(*m_container); }

    // A key press: the delegate decides; when it lets the change through,
    // the text view makes it in its typing attributes.
    void type(qsizetype at, const QString& string)
    {
        m_selection = platform::TextRange(at, 0);
        if (m_delegate.textViewShouldChangeTextInRange(*this, m_selection, string)) {
            m_storage.replaceCharacters(m_selection, platform::AttributedString(string, m_typingAttributes));
            m_selection = platform::TextRange(at + string.size(), 0);
        }
        layOut();
    }
    void erase(qsizetype at)
    {
        m_storage.deleteCharacters(platform::TextRange(at, 1));
        layOut();
    }

    QMRichTextStorage& storage() { return m_storage; }
    const QMRichLayoutManager& layout() const { return m_layout; }

    // ---- QMEditorEditingTextView ----
    QMTextStorage& textStorage() const override { return const_cast<QMRichTextStorage&>(m_storage); }
    QMUndoManager* undoManager() const override { return const_cast<QMUndoManager*>(&m_undoManager); }
    platform::TextAttributes typingAttributes() const override { return m_typingAttributes; }
    void setTypingAttributes(const platform::TextAttributes& attributes) override { m_typingAttributes = attributes; }
    platform::TextRange selectedRange() const override { return m_selection; }
    void setSelectedRange(platform::TextRange range) override { m_selection = range; }

    // ---- QMEditorContentMutatorDelegate ----
    platform::ManagedObjectContext* context() const override { return nullptr; }
    QMUndoManager* undoManagerForEditorContent() const override { return undoManager(); }
    std::optional<quint64> currentEventModifierFlags() const override { return std::nullopt; }
    void updateSelectionToRange(platform::TextRange range) override { m_selection = range; }
    void editorContentDidChange() override { }
    void redrawTextView() override { }

private:
    QMRichTextStorage m_storage;
    QMUndoManager m_undoManager;
    std::shared_ptr<QMEditorRichContentMutator> m_mutator;
    QMRichEditorEditingDelegate m_delegate;
    QMRichLayoutManager m_layout;
    std::shared_ptr<QMRichTextContainer> m_container;
    platform::TextAttributes m_typingAttributes { { platform::AttributeName::font, benchEditorFont(false) } };
    platform::TextRange m_selection;
};

// The same text and character formats in a QTextDocument (placeholders as
// plain object-replacement characters, styles as block and char formats).
std::unique_ptr<QTextDocument> editorBenchDocument(const platform::AttributedString& text)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(platform::LayoutManager::layoutFont(benchEditorFont(false)));
    document->setTextWidth(EditorWidth);
    document->setPlainText(text.string());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat header;
    header.setFontPointSize(28);
    QTextBlockFormat listItem;
    listItem.setIndent(1);
    int n = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(QLatin1String("Line ")))
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + 5);
        cursor.setPosition(block.position() + 15, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bold);
        if (n % 50 == 0) {
            cursor.select(QTextCursor::BlockUnderCursor);
            cursor.mergeCharFormat(header);
        } else if (n % 7 == 0) {
            cursor.mergeBlockFormat(listItem);
        }
        ++n;
    }
    return document;
}

const platform::MutableAttributedString& editorBenchSharedText()
{
    static const platform::MutableAttributedString text = editorBenchText();
    return text;
}

// Somewhere in the middle of a text line.
qsizetype editorBenchTypingLocation(const QString& text)
{
    const qsizetype lineStart = text.indexOf(QLatin1String("Line 1001: "));
    return lineStart + 40;
}

void BM_EditorLoad(benchmark::State& state)
{
    const platform::MutableAttributedString& text = editorBenchSharedText();
    state.counters["units"] = double(text.length());
    for (auto _ : state) {
        BenchEditor editor;
        editor.load(text);
        benchmark::DoNotOptimize(editor.storage().length());
    }
}
BENCHMARK(BM_EditorLoad)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentLoad(benchmark::State& state)
{
    const platform::MutableAttributedString& text = editorBenchSharedText();
    for (auto _ : state) {
        const auto document = editorBenchDocument(text);
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
}
BENCHMARK(BM_QTextDocumentLoad)->Unit(benchmark::kMillisecond);

void BM_EditorKeystroke(benchmark::State& state)
{
    BenchEditor editor;
    editor.load(editorBenchSharedText());
    const qsizetype at = editorBenchTypingLocation(editor.storage().string());
    const qint64 laidOutBefore = editor.layout().paragraphLayoutCount();
    for (auto _ : state) {
        editor.type(at, QStringLiteral("x"));
        state.PauseTiming();
        editor.erase(at);
        state.ResumeTiming();
    }
    state.counters["units"] = double(editor.storage().length());
    state.counters["paragraphs/keystroke"]
        = double(editor.layout().paragraphLayoutCount() - laidOutBefore) / double(2 * state.iterations());
}
BENCHMARK(BM_EditorKeystroke)->Unit(benchmark::kMicrosecond);

void BM_QTextDocumentKeystroke(benchmark::State& state)
{
    const auto document = editorBenchDocument(editorBenchSharedText());
    benchQTextDocumentKeystrokes(state, *document, int(editorBenchTypingLocation(document->toPlainText())));
}
BENCHMARK(BM_QTextDocumentKeystroke)->Unit(benchmark::kMicrosecond);

// Linear, not worse: the keystroke at a quarter, half and the full limit.
void BM_EditorKeystrokeBySize(benchmark::State& state)
{
    const platform::MutableAttributedString& all = editorBenchSharedText();
    const qsizetype length = all.length() * state.range(0) / 4;
    const qsizetype end = all.string().lastIndexOf(u'\n', length - 1) + 1;
    BenchEditor editor;
    editor.load(all.attributedSubstring(platform::TextRange(0, end)));
    const qsizetype at = all.string().indexOf(QLatin1String("Line "), end / 2) + 40;
    for (auto _ : state) {
        editor.type(at, QStringLiteral("x"));
        state.PauseTiming();
        editor.erase(at);
        state.ResumeTiming();
    }
    state.counters["units"] = double(editor.storage().length());
}
BENCHMARK(BM_EditorKeystrokeBySize)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
