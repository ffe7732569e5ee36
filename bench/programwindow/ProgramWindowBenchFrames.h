#pragma once
// What the screen shows, as the window benchmark times it: the whole X
// screen captured every ~30 ms while waiting, and the clock reading of the
// first frame after which the screen stopped changing. A change of a few
// pixels (a text caret blinking) is not a change.

#include <QImage>

#include <functional>
#include <optional>

namespace programwindowbench {

class BenchProgram;

class ScreenFrames {
public:
    // Captures one frame at once: the screen as it stands before the
    // awaited change, so an unchanged screen is never taken for its result.
    ScreenFrames();

    // Captures until the screen has changed since construction, `ready`
    // holds, and then neither the screen has changed for `quietMs` nor
    // `program` used processor time for 500 ms (a frozen window is not a
    // settled one). The reading (PaintMarks' clock) of the first frame
    // showing what the screen settled on; none when the program ended or
    // `timeoutMs` passed first.
    std::optional<qint64> waitForSettledFrame(
        const BenchProgram& program, const std::function<bool()>& ready, int quietMs, int timeoutMs);

    // Pixels of two frames of one size that differ; every pixel when the
    // sizes differ.
    static qint64 differingPixels(const QImage& a, const QImage& b);

private:
    // Grabs a frame when the last one is ~30 ms old; true when it differs
    // from the last frame that counted as a change.
    bool captureIfDue();

    QImage m_shown;
    qint64 m_shownAt = 0;
    qint64 m_lastCapture = 0;
    bool m_changed = false;
};

} // namespace programwindowbench
