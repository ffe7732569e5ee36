// The window benchmark's screen frames: captures every ~30 ms and the time of the first frame after
// which nothing changed.
#include "ProgramWindowBenchFrames.h"

#include "ProgramWindowBenchProcess.h"

#include "platform/ui/PaintMarks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QGuiApplication>
#include <QScreen>

namespace programwindowbench {

namespace {

// An X frame every ~30 ms, as a screen recording would take them.
constexpr qint64 kFrameIntervalNs = 30 * 1000 * 1000;
// A caret is a few hundred pixels at most; a row of text is thousands.
constexpr qint64 kChangedPixels = 400;
// Counted from the last change in the program's tick count; it must pass in addition to the
// caller's quiet time for the screen.
constexpr qint64 kProcessorQuietNs = 500LL * 1000 * 1000;

QImage wholeScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? platform::uitest::grabScreenImage(screen->geometry()) : QImage();
}

} // namespace

ScreenFrames::ScreenFrames()
{
    m_shown = wholeScreen();
    m_lastCapture = m_shownAt = platform::PaintMarks::monotonicNanoseconds();
}

qint64 ScreenFrames::differingPixels(const QImage& a, const QImage& b)
{
    // A difference in format also counts as every pixel. A null image against a 1920x1080 frame
    // gives 1920 * 1080 = 2073600, while two null images give 0.
    if (a.size() != b.size() || a.format() != b.format())
        return qint64(qMax(a.width(), b.width())) * qMax(a.height(), b.height());
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Compares whole pixels as 32-bit words, so both frames must be in a format of four bytes
        // per pixel.
        const auto* left = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const quint32*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += left[x] != right[x];
    }
    return differing;
}

bool ScreenFrames::captureIfDue()
{
    // Read before the grab, so the time the grab takes is not added to the reading of a changed
    // frame.
    const qint64 now = platform::PaintMarks::monotonicNanoseconds();
    if (now - m_lastCapture < kFrameIntervalNs)
        return false;
    QImage frame = wholeScreen();
    m_lastCapture = now;
    // The comparison is with the last frame that counted, not the last one grabbed, so small
    // changes add up: 300 pixels and then 300 others make 600 and count, while a caret that comes
    // and goes never does.
    if (differingPixels(frame, m_shown) <= kChangedPixels)
        return false;
    m_shown = std::move(frame);
    m_shownAt = now;
    m_changed = true;
    return true;
}

std::optional<qint64> ScreenFrames::waitForSettledFrame(
    const BenchProgram& program, const std::function<bool()>& ready, int quietMs, int timeoutMs)
{
    qint64 ticks = program.processorTicks();
    qint64 ticksSince = platform::PaintMarks::monotonicNanoseconds();
    bool settled = false;
    platform::uitest::waitUntil(
        [&] {
            // Ends the wait with `settled` still false, so an ended program gives no reading.
            if (!program.running())
                return true;
            captureIfDue();
            const qint64 now = platform::PaintMarks::monotonicNanoseconds();
            if (const qint64 used = program.processorTicks(); used != ticks) {
                ticks = used;
                ticksSince = now;
            }
            // With quietMs 300, a last change at 1000 ms and last processor use at 1200 ms, this
            // holds from 1700 ms on, and the result is still 1000 ms. `m_changed` is never reset,
            // so one object serves one awaited change.
            settled = m_changed && ready() && now - m_shownAt >= qint64(quietMs) * 1000 * 1000
                && now - ticksSince >= kProcessorQuietNs;
            return settled;
        },
        timeoutMs);
    if (!settled)
        return std::nullopt;
    return m_shownAt;
}

} // namespace programwindowbench
