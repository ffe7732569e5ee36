// Installing and removing the fatal-signal handlers that write a crash report with async-signal-
// safe calls only.
#include "core/services/CrashReporting/CrashSignalHandler.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// g_previous uses the same indices: the action replaced for kSignals[i] is kept in g_previous[i].
constexpr std::array<int, 5> kSignals { SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE };
constexpr size_t kHeaderCapacity = 4096;
// A separate stack lets the handler run even when the crash is an overflow of the normal one. It
// has to hold writeReport()'s three Text buffers and the frame array, about 13 KiB where PATH_MAX
// is 4096.
constexpr size_t kAlternateStackSize = 64 * 1024;
constexpr int kMaxFrames = 128;

// Everything the handler reads is prepared before it can run.
char g_directory[PATH_MAX];
size_t g_directoryLength = 0;
char g_header[kHeaderCapacity];
size_t g_headerLength = 0;
struct sigaction g_previous[kSignals.size()];
std::atomic<bool> g_installed { false };
// Counts entries into the handler since the last install; only the entry that finds 0 writes a
// report.
std::atomic<int> g_handling { 0 };
// Serialises install and uninstall. The handler doesn't take it, as locking a mutex isn't
// async-signal-safe.
std::mutex g_installMutex;
// Allocated by the first install and kept from then on, because it stays registered with the
// system after an uninstall.
char* g_alternateStack = nullptr;

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "signal";
    }
}

// A small append-only buffer on the handler's stack.
struct Text {
    // The 64 extra bytes, with the room install() demands, fit the separators, two numbers and the
    // suffix behind the directory.
    char data[PATH_MAX + 64];
    size_t length = 0;

    void append(const char* text, size_t count)
    {
        // Text that doesn't fit is dropped silently; one byte is held back for the terminator that
        // open() and rename() need.
        for (size_t i = 0; i < count && length + 1 < sizeof(data); ++i)
            data[length++] = text[i];
        data[length] = '\0';
    }
    void append(const char* text) { append(text, std::strlen(text)); }
    void appendNumber(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        size_t count = 0;
        // Digits come out lowest first and are then appended in reverse: 26 in base 16 gives "a",
        // "1" and is written "1a". The do loop makes 0 print as "0".
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < sizeof(digits));
        while (count > 0)
            append(&digits[--count], 1);
    }
};

// write() may take only part of the data or be interrupted, so the rest is tried again. Any other
// failure gives up quietly, leaving a shorter report.
void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

void writeText(int fd, const Text& text)
{
    writeAll(fd, text.data, text.length);
}

void writeReport(int signal, const siginfo_t* info)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto pid = static_cast<unsigned long long>(::getpid());
    const auto seconds = static_cast<unsigned long long>(now.tv_sec);

    // Both names lie in the same directory, so the final rename is a single step:
    // ".1700000000-812.partial" becomes "1700000000-812" plus the report suffix. A reader looking
    // for that suffix doesn't meet a half-written report.
    Text partial;
    partial.append(g_directory, g_directoryLength);
    partial.append("/.");
    partial.appendNumber(seconds);
    partial.append("-");
    partial.appendNumber(pid);
    partial.append(".partial");
    Text finished;
    finished.append(g_directory, g_directoryLength);
    finished.append("/");
    finished.appendNumber(seconds);
    finished.append("-");
    finished.appendNumber(pid);
    finished.append(CrashSignalHandler::reportSuffix);

    // O_EXCL leaves an existing file of that name untouched, in which case no report is written.
    // Mode 0600 keeps the report to its owner.
    const int fd = ::open(partial.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, g_header, g_headerLength);
    Text facts;
    facts.append("pid: ");
    facts.appendNumber(pid);
    facts.append("\ntime: ");
    facts.appendNumber(seconds);
    facts.append("\nsignal: ");
    facts.appendNumber(static_cast<unsigned>(signal));
    facts.append(" (");
    facts.append(signalName(signal));
    facts.append(")\ncode: ");
    // appendNumber() takes unsigned values only, so the sign is written apart: -6 becomes "-" and
    // "6". Widening before the negation keeps even the smallest int from overflowing.
    if (info && info->si_code < 0) {
        facts.append("-");
        facts.appendNumber(static_cast<unsigned long long>(-static_cast<long long>(info->si_code)));
    } else {
        facts.appendNumber(info ? static_cast<unsigned long long>(info->si_code) : 0);
    }
    facts.append("\naddress: 0x");
    facts.appendNumber(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 16);
    facts.append("\nbacktrace:\n");
    writeText(fd, facts);

    void* frames[kMaxFrames];
    // backtrace_symbols_fd() writes straight to the file, whereas backtrace_symbols() would call
    // malloc, whose state may be broken in a crash. The fsync before the rename puts the content
    // on disk before the finished name appears.
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
    ::rename(partial.data, finished.data);
}

size_t indexOfSignal(int signal)
{
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] == signal)
            return i;
    }
    return 0;
}

// Writes the report, puts the earlier action back and raises the signal again, so an earlier
// handler still gets its turn, or else the process ends by the default action.
void handleSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    // Only the first crashing thread writes; a fault inside the handler
    // itself falls through to the restored disposition.
    if (g_handling.fetch_add(1) == 0)
        writeReport(signal, info);

    struct sigaction restore = g_previous[indexOfSignal(signal)];
    // SA_SIGINFO tells which of the two handler members is the valid one.
    const bool previousIsHandler = (restore.sa_flags & SA_SIGINFO)
        ? restore.sa_sigaction != nullptr
        : (restore.sa_handler != SIG_DFL && restore.sa_handler != SIG_IGN);
    // An ignored signal is set to the default action too; with SIG_IGN put back, the raised signal
    // would be discarded and the process could carry on after a crash.
    if (!previousIsHandler) {
        std::memset(&restore, 0, sizeof(restore));
        restore.sa_handler = SIG_DFL;
        sigemptyset(&restore.sa_mask);
    }
    ::sigaction(signal, &restore, nullptr);
    errno = savedErrno;
    // Delivered once this handler returns (the signal is blocked meanwhile);
    // a hardware fault would also recur at the faulting instruction.
    ::raise(signal);
}

// The caller holds g_installMutex. The exchange makes a repeated call do nothing; otherwise it
// would put g_previous back over handlers set since.
void uninstallLocked()
{
    if (!g_installed.exchange(false))
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

} // namespace

QMStatus CrashSignalHandler::install(const QString& directory, const QByteArray& header)
{
    std::lock_guard lock(g_installMutex);
    const QByteArray path = QFile::encodeName(directory);
    // Checked before anything changes, so a failed call leaves an earlier installation at work.
    // With a PATH_MAX of 4096 the longest path accepted is 4031 bytes. An empty path gets the same
    // error.
    if (path.isEmpty() || static_cast<size_t>(path.size()) + 64 >= sizeof(g_directory))
        return QMError::fromErrno(ENAMETOOLONG, directory);
    // Must come before the sigaction loop: with the handlers still in place, g_previous would
    // record handleSignal itself, and the raised signal would come back to it instead of ending
    // the process. It also takes them away before the globals they read are rewritten.
    uninstallLocked();

    std::memcpy(g_directory, path.constData(), static_cast<size_t>(path.size()));
    g_directory[path.size()] = '\0';
    g_directoryLength = static_cast<size_t>(path.size());
    // A longer header is cut: of 5000 bytes the first 4096 are kept.
    g_headerLength = std::min(static_cast<size_t>(header.size()), kHeaderCapacity);
    std::memcpy(g_header, header.constData(), g_headerLength);
    g_handling.store(0);

    // backtrace() loads its unwinder on first use; do that here, not in the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    if (!g_alternateStack)
        g_alternateStack = new char[kAlternateStackSize];
    stack_t alternate {};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = kAlternateStackSize;
    ::sigaltstack(&alternate, nullptr);

    for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action { };
        action.sa_sigaction = handleSignal;
        // Without SA_NODEFER the signal stays blocked while its handler runs, which handleSignal()
        // relies on when it raises it again.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // The other signals aren't blocked, so a SIGSEGV while SIGABRT is being handled enters the
        // handler a second time; g_handling then keeps it from writing another report.
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
    // Set last, once g_previous is filled, since uninstallLocked() takes this flag as leave to
    // restore from it.
    g_installed.store(true);
    return {};
}

void CrashSignalHandler::uninstall()
{
    std::lock_guard lock(g_installMutex);
    uninstallLocked();
}

bool CrashSignalHandler::isInstalled()
{
    return g_installed.load();
}

} // namespace platform
