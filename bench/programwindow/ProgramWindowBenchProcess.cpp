// A benchmarked program: its start time, paint marks read from standard error, memory and processor
// time, X windows and end.
#include "ProgramWindowBenchProcess.h"

#include "platform/ui/PaintMarks.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>

namespace programwindowbench {

namespace {

// A "Name:   1234 kB" field of a /proc file, in MB; 0 when missing.
double kilobyteField(const QString& file, const QByteArray& name)
{
    QFile proc(file);
    if (!proc.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : proc.readAll().split('\n')) {
        // The colon keeps "Pss" from matching "Pss_Anon:". A line "VmRSS:   204800 kB" is cut to
        // "204800 kB", then to "204800", and gives 200 MB.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

BenchProgram::BenchProgram(
    const QString& program, const QStringList& arguments, const QMap<QString, QString>& environment)
{
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        processEnvironment.insert(it.key(), it.value());
    // Inserted after the caller's variables, so that they cannot switch off the marks the waits
    // depend on.
    processEnvironment.insert(QStringLiteral("QUILLMARK_PAINT_MARKS"), QStringLiteral("1"));
    m_process.setProcessEnvironment(processEnvironment);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { readMarks(); });
    // Read before the start, so that creating the process counts towards the times measured from
    // here.
    m_startedAt = platform::PaintMarks::monotonicNanoseconds();
    m_process.start(program, arguments);
    // Running from here on, or failed to start.
    m_process.waitForStarted(30000);
}

BenchProgram::~BenchProgram()
{
    // A program still running is ended here, so it does not outlive its object and disturb the
    // next measurement.
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

void BenchProgram::readMarks()
{
    // A read can end in the middle of a line; the rest stays in `m_pending` until its newline
    // arrives.
    m_pending += m_process.readAllStandardError();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QList<QByteArray> fields = line.split(' ');
        // "paint-mark list 12 5000000" is stored under "list" as 12 rows at 5000000 ns. Whatever
        // does not have exactly this form is kept as a message, which callers can show when a
        // launch fails.
        if (fields.size() == 4 && fields[0] == "paint-mark")
            m_marks.insert(QString::fromUtf8(fields[1]), { fields[2].toInt(), fields[3].toLongLong() });
        else
            m_messages += line + '\n';
    }
}

QList<std::pair<int, qint64>> BenchProgram::marks(const QString& view) const
{
    QList<std::pair<int, qint64>> found = m_marks.values(view);
    // Qt's multi-value containers return the values of one key with the latest inserted first.
    std::reverse(found.begin(), found.end()); // in the order written
    return found;
}

// Gives the time of the earliest mark of `view` that `rowsWanted` accepts, or of its first mark
// when no condition is passed. Marks read before the call count too, so a mark that came early is
// not missed.
std::optional<qint64> BenchProgram::waitForMark(
    const QString& view, int timeoutMs, const std::function<bool(int rows)>& rowsWanted)
{
    std::optional<qint64> found;
    platform::uitest::waitUntil(
        [&] {
            readMarks();
            for (const auto& [rows, at] : marks(view)) {
                if (!rowsWanted || rowsWanted(rows)) {
                    found = at;
                    return true;
                }
            }
            // Checked after the marks, so one already read from a program that has since ended is
            // still found; without a match the wait stops here with no result.
            return m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return found;
}

// User and system time together, in the kernel's clock ticks. Callers only compare two readings
// for change; -1 stands for a process whose figures cannot be read.
qint64 BenchProgram::processorTicks() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are
    // the 14th and 15th of the line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The split starts at the third field of the line, so the 14th is at index 11 and the 15th at
    // index 12. Searching for the last parenthesis keeps a command name with spaces or parentheses
    // from shifting them.
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// True once the tick count has stood still for 500 ms; false on a timeout or when the program
// ended, which stops the wait early but fails the running() check after it.
bool BenchProgram::settle(int timeoutMs)
{
    qint64 ticks = processorTicks();
    QElapsedTimer quiet;
    quiet.start();
    return platform::uitest::waitUntil(
               [&] {
                   readMarks();
                   const qint64 now = processorTicks();
                   if (now != ticks) {
                       ticks = now;
                       // Each change in the count starts the 500 ms again, so short bursts of work
                       // with smaller gaps keep the wait going.
                       quiet.restart();
                   }
                   return quiet.elapsed() >= 500 || m_process.state() == QProcess::NotRunning;
               },
               timeoutMs)
        && running();
}

// VmRSS counts shared pages in full, while Pss divides each among the processes that map it, so
// the second is usually the smaller. A figure that cannot be read is 0.
Memory BenchProgram::memory() const
{
    const QString folder = QStringLiteral("/proc/%1/").arg(m_process.processId());
    return { kilobyteField(folder + QStringLiteral("status"), "VmRSS"),
        kilobyteField(folder + QStringLiteral("smaps_rollup"), "Pss") };
}

QStringList BenchProgram::windows() const
{
    const platform::uitest::ToolRun run = platform::uitest::runTool(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(m_process.processId()) });
    // The tool prints one window id a line; skipping empty parts makes "no window" an empty list
    // and drops the piece after the last newline.
    return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// True when the program ended on request or was not running; false when it had to be killed.
bool BenchProgram::stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate();
    if (platform::uitest::processEnds(m_process, timeoutMs))
        return true;
    m_process.kill();
    // Waits for the killed process to be collected, so that the state is up to date for the
    // destructor and later calls.
    m_process.waitForFinished(10000);
    return false;
}

bool BenchProgram::finishes(int timeoutMs)
{
    // Sends no signal: the program must end by itself. The exit code means something only after a
    // normal exit, so a crash is ruled out first.
    return platform::uitest::processEnds(m_process, timeoutMs) && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}

} // namespace programwindowbench
