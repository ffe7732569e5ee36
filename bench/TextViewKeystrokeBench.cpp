// One typed character in the text view at the editor's size limit
// (409,600 UTF-16 units: 2,000 lines with a bold run each and 200 attachment
// boxes), laid out and the visible part drawn, against QTextEdit taking the
// same key with the same text. Taking the character back is not timed.
//
//   QT_QPA_PLATFORM=offscreen build/bin/textview_keystroke_bench
//
// The counter "vs_qtextedit" of BM_TextViewKeystroke is the ratio of the
// two medians (run with --benchmark_repetitions=5 for them).

#include "BenchEditorText.h"
#include "BenchMedian.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"
#include "platform/textview/TextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Times a key press sent to a live widget, from the event to the finished repaint, first for
// QTextEdit and then for the platform's text view. Both start from the same text with the cursor
// in its middle, and take the character back while the timing is paused. The QTextEdit benchmark
// leaves its medians in a shared list, which the text view benchmark reads for its ratio, so it
// has to run first.
constexpr int KeystrokeLineCount = 2000;
constexpr int KeystrokeAttachmentEvery = 10; // lines
const QSize KeystrokeViewSize(700, 900);

QString keystrokeBenchText()
{
    QString text;
    for (int n = 0; n < KeystrokeLineCount; ++n) {
        text += benchEditorLine(n, 203);
        if (n % KeystrokeAttachmentEvery == 0)
            text += QString(platform::AttachmentCharacter) + u'\n';
    }
    return text;
}

// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// the key has been handled when this returns.
void keystrokeTypeX(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(widget, &release);
}

// Gets one median for each call of the QTextEdit benchmark. The library may call it several times,
// for trial runs and repetitions, so the ratio uses the median of these medians.
std::vector<double>& keystrokeQTextEditTimes()
{
    static std::vector<double> times;
    return times;
}

void BM_QTextEditKeystroke(benchmark::State& state)
{
    const QString text = keystrokeBenchText();
    QTextEdit edit;
    edit.setFont(platform::LayoutManager::layoutFont(benchEditorFont(false)));
    edit.setAcceptRichText(false);
    edit.setPlainText(text);
    edit.resize(KeystrokeViewSize);
    edit.show();
    // textCursor() returns a copy, so the moved cursor has to be set back on the widget to take
    // effect.
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(int(text.size() / 2));
    edit.setTextCursor(cursor);
    edit.setFocus();
    // The first layout and painting are done here, ahead of the loop, so that the first keystroke
    // does not pay for them.
    edit.viewport()->repaint();
    std::vector<double> times;
    for (auto _ : state) {
        // Each keystroke gets its own clock reading because a median needs the single times, which
        // the library's total does not give.
        const auto start = std::chrono::steady_clock::now();
        keystrokeTypeX(&edit);
        // repaint() paints before it returns, whereas update() would leave the painting to the
        // event loop, outside the measured time.
        edit.viewport()->repaint();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        // The edit goes through a copy of the cursor; the widget's own cursor follows the change
        // in the document and ends up in the middle again.
        QTextCursor back = edit.textCursor();
        back.deletePreviousChar();
        edit.viewport()->repaint();
        state.ResumeTiming();
    }
    keystrokeQTextEditTimes().push_back(benchMedian(times));
}
BENCHMARK(BM_QTextEditKeystroke)->Unit(benchmark::kMicrosecond);

void BM_TextViewKeystroke(benchmark::State& state)
{
    const QString text = keystrokeBenchText();
    platform::TextView view;
    // Set ahead of the text, so the base font is already in place when setString() brings the
    // characters in.
    view.setTypingAttributes({ { platform::AttributeName::font, benchEditorFont(false) } });
    view.resize(KeystrokeViewSize);
    view.show();
    view.setString(text);
    // The view owns the storage, so attributes added through this reference change the text on
    // display.
    platform::TextStorage& storage = *view.textStorage();
    platform::TextAttachment box;
    box.bounds = QRectF(0, 0, 600, 200);
    storage.beginEditing();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Boxes are tested for first because they too follow a line break. The i > 0 test guards
        // the look back, so the line at 0 keeps the base font.
        if (text.at(i) == platform::AttachmentCharacter)
            storage.addAttribute(
                platform::AttributeName::attachment, QVariant::fromValue(box), platform::TextRange(i, 1));
        else if (i > 0 && text.at(i - 1) == u'\n')
            storage.addAttribute(platform::AttributeName::font, benchEditorFont(true), platform::TextRange(i, 4));
    }
    storage.endEditing();
    // An empty range is an insertion point, here at the same position as the QTextEdit cursor.
    view.setSelectedRange(platform::TextRange(text.size() / 2, 0));
    view.setFocus();
    view.viewport()->repaint();
    const qint64 laidOutBefore = view.layoutManager()->paragraphLayoutCount();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        keystrokeTypeX(&view);
        view.viewport()->repaint();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        view.deleteBackward();
        view.viewport()->repaint();
        state.ResumeTiming();
    }
    state.counters["units"] = double(text.size());
    // Divided by two edits an iteration, since the untimed deletion lays out paragraphs as well.
    state.counters["paragraphs/keystroke"]
        = double(view.layoutManager()->paragraphLayoutCount() - laidOutBefore) / double(2 * state.iterations());
    // Left out when a filter skipped the QTextEdit benchmark. Medians of 0.2 ms here and 0.4 ms
    // there give 0.5, so a value below 1 means the text view was faster.
    if (!keystrokeQTextEditTimes().empty() && !times.empty())
        state.counters["vs_qtextedit"] = benchMedian(times) / benchMedian(keystrokeQTextEditTimes());
}
BENCHMARK(BM_TextViewKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which chooses the platform as it is built; a value already in
    // the environment wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
