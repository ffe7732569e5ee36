#pragma once
// A program the window benchmark starts on the X server: its start time on
// the system's monotonic clock, the paint marks it writes on standard error
// (platform/ui/PaintMarks.h), its memory and processor time from /proc, its
// X windows, and its end.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace programwindowbench {

struct Memory {
    double residentMB = 0; // VmRSS
    double proportionalMB = 0; // Pss of smaps_rollup
};

class BenchProgram {
public:
    // Starts `program` with the system's environment plus `environment`
    // and QUILLMARK_PAINT_MARKS=1; startedAt() is read just before.
    BenchProgram(const QString& program, const QStringList& arguments, const QMap<QString, QString>& environment);
    // Ends it (stop()) when still running.
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    qint64 startedAt() const { return m_startedAt; }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

    // The clock reading of the first mark of the list `view` drawn with rows
    // whose count `rowsWanted` accepts (any count when not given), marks read
    // before included; none when the program ends or `timeoutMs` passes first.
    std::optional<qint64> waitForMark(
        const QString& view, int timeoutMs, const std::function<bool(int rows)>& rowsWanted = {});
    // Marks of `view` seen so far: (rows, clock reading).
    QList<std::pair<int, qint64>> marks(const QString& view) const;

    // Returns once the program has used no processor time for 500 ms, or
    // after `timeoutMs`; false in that case.
    bool settle(int timeoutMs = 30000);
    Memory memory() const;
    // Processor time used so far, in clock ticks; -1 once it has ended.
    qint64 processorTicks() const;

    // Its visible X windows, as xdotool names them.
    QStringList windows() const;

    // SIGTERM (the program saves and quits), then SIGKILL when it has not
    // ended within `timeoutMs`; true when it ended by itself.
    bool stop(int timeoutMs = 60000);
    // Waits for a program that ends by itself; false when it did not or failed.
    bool finishes(int timeoutMs);

    // What it wrote on standard error apart from the marks.
    const QByteArray& messages() const { return m_messages; }

private:
    void readMarks();

    QProcess m_process;
    qint64 m_startedAt = 0;
    QByteArray m_pending;
    QByteArray m_messages;
    QMultiMap<QString, std::pair<int, qint64>> m_marks;
};

} // namespace programwindowbench
