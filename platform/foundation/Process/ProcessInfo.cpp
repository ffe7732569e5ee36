// The running process and machine: key-value files parsed, the operating system, host name and
// hardware model read each call.
#include "platform/foundation/Process/ProcessInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QThread>

#include <optional>

#include <sched.h>
#include <unistd.h>

namespace platform {

namespace {

// Nothing means the file could not be opened, while an opened but empty file gives an empty array.
// operatingSystemRelease() depends on the difference to decide whether to try its next path.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // These files are a few hundred bytes; refuse to slurp anything large.
    return file.read(64 * 1024);
}

// Letters, digits and underscores in ASCII only, not starting with a digit: "VERSION_ID" passes,
// "1A" and "export A" do not. The empty check has to come before key[0] is read.
bool isKey(QByteArrayView key)
{
    if (key.isEmpty() || (key[0] >= '0' && key[0] <= '9'))
        return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// One shell word: quoted parts joined, ending at unquoted whitespace.
std::optional<QByteArray> parseValue(QByteArrayView text)
{
    // Adjacent parts join without a gap: "Foo "'bar'baz tail gives Foo barbaz, and everything from
    // the unquoted space on is dropped.
    QByteArray value;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t')
            break;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char d = text[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // In double quotes a backslash escapes just these four characters. Before any
                // other one it stays in the value, so "a\nb" keeps both the backslash and the n.
                if (d == '\\' && i + 1 < text.size()) {
                    const char next = text[i + 1];
                    if (next == '"' || next == '\\' || next == '$' || next == '`') {
                        value.append(next);
                        i += 2;
                        continue;
                    }
                }
                value.append(d);
                ++i;
            }
            // A quote that never closes rejects the whole value, and parseEnvironmentFile() then
            // leaves the key out instead of storing half a text.
            if (!closed)
                return std::nullopt;
        } else if (c == '\'') {
            // Nothing is escaped inside single quotes, so the next one ends the part. For 'ab' at
            // i = 0 the end is 3, two characters are taken from 1, and i moves to 4.
            const qsizetype end = text.indexOf('\'', i + 1);
            if (end < 0)
                return std::nullopt;
            value.append(text.sliced(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '\\' && i + 1 < text.size()) {
            // Outside quotes the next character is taken literally, even a space or a quote. A
            // backslash at the very end has no successor and falls to the branch below, which
            // keeps it.
            value.append(text[i + 1]);
            i += 2;
        } else {
            value.append(c);
            ++i;
        }
    }
    return value;
}

} // namespace

ProcessInfo& ProcessInfo::processInfo()
{
    // Allocated once and never deleted, so the reference stays valid even for code that runs while
    // static objects are being destroyed.
    static ProcessInfo* shared = new ProcessInfo;
    return *shared;
}

QMap<QString, QString> ProcessInfo::parseEnvironmentFile(const QByteArray& contents)
{
    QMap<QString, QString> result;
    for (QByteArrayView line : contents.split('\n')) {
        // Trimming also removes the carriage return of a CRLF line, which would otherwise end up
        // in the value.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Cuts at the first equals sign, so later ones belong to the value. The test below covers
        // both a line without one (-1) and one with no key before it (0).
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArrayView key = line.first(equals);
        if (!isKey(key))
            continue;
        // "KEY=" yields an empty value, not a failure, so the key is present in the result with an
        // empty string.
        const std::optional<QByteArray> value = parseValue(line.sliced(equals + 1));
        if (!value)
            continue;
        // When a key occurs twice, the later line replaces the earlier one.
        result.insert(QString::fromUtf8(key), QString::fromUtf8(*value));
    }
    return result;
}

QString ProcessInfo::hostName() const
{
    return QSysInfo::machineHostName();
}

QString ProcessInfo::localizedHostName() const
{
    if (const std::optional<QByteArray> contents = readSmallFile(m_paths.machineInfo)) {
        const QString pretty = parseEnvironmentFile(*contents).value(QStringLiteral("PRETTY_HOSTNAME")).trimmed();
        if (!pretty.isEmpty())
            return pretty;
    }
    return hostName();
}

QMap<QString, QString> ProcessInfo::operatingSystemRelease() const
{
    // The first file that opens is the sole source, even if it holds no usable line; the files are
    // not merged.
    for (const QString& path : m_paths.osRelease)
        if (const std::optional<QByteArray> contents = readSmallFile(path))
            return parseEnvironmentFile(*contents);
    return {};
}

QString ProcessInfo::operatingSystemName() const
{
    const QString name = operatingSystemRelease().value(QStringLiteral("NAME"));
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

QString ProcessInfo::operatingSystemVersionString() const
{
    return operatingSystemRelease().value(QStringLiteral("VERSION_ID"));
}

QString ProcessInfo::dmiValue(const char* file) const
{
    // The text is trimmed because these files end in a newline.
    const std::optional<QByteArray> contents
        = readSmallFile(QDir(m_paths.dmiDirectory).filePath(QString::fromLatin1(file)));
    return contents ? QString::fromUtf8(*contents).trimmed() : QString();
}

QString ProcessInfo::machineModel() const
{
    return dmiValue("product_name");
}

QString ProcessInfo::machineVendor() const
{
    return dmiValue("sys_vendor");
}

QString ProcessInfo::processName() const
{
    // Resolving the link fails, giving an empty string, when the executable's file no longer
    // exists at its path; the first argument then supplies the name.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!executable.isEmpty())
        return QFileInfo(executable).fileName();
    const QStringList args = arguments();
    return args.isEmpty() ? QString() : QFileInfo(args.first()).fileName();
}

qint64 ProcessInfo::processIdentifier() const
{
    return qint64(::getpid());
}

QStringList ProcessInfo::arguments() const
{
    // Before the application object exists, the arguments come from the kernel's own record of the
    // command line.
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    QStringList args;
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        QByteArray all = cmdline.readAll();
        // Each argument there ends in a NUL. Without dropping the last one, "a\0b\0" would split
        // into three arguments, the third empty.
        if (all.endsWith('\0'))
            all.chop(1);
        for (const QByteArray& arg : all.split('\0'))
            args.append(QString::fromLocal8Bit(arg));
    }
    return args;
}

QMap<QString, QString> ProcessInfo::environment() const
{
    QMap<QString, QString> result;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        result.insert(key, env.value(key));
    return result;
}

quint64 ProcessInfo::physicalMemory() const
{
    // sysconf() reports failure as -1, which must be caught before the conversion to unsigned
    // makes it huge. The product is taken in 64 bits: 4194304 pages of 4096 bytes are 17179869184
    // bytes.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return quint64(pages) * quint64(pageSize);
}

int ProcessInfo::activeProcessorCount() const
{
    // The affinity mask counts the processors this thread may be scheduled on: pinned to 2 of 8,
    // the answer is 2. If the mask cannot be read, for instance because the kernel's is larger
    // than cpu_set_t, Qt's count is used.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    return QThread::idealThreadCount();
}

} // namespace platform
