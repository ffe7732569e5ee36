// Help and version of a program, answered before anything of it starts.
#include "platform/foundation/Process/HelpAndVersion.h"

#include "platform/foundation/Process/Bundle.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

enum class Asked { nothing, help, version };

Asked askedFor(int argc, const char* const* argv)
{
    // Starts after the program name and also stops at a null entry. The first match wins:
    // "--version --help" asks for the version.
    for (int index = 1; index < argc && argv[index]; ++index) {
        const char* word = argv[index];
        // Words after "--" are operands, so a file named "-h" can still be passed.
        if (std::strcmp(word, "--") == 0)
            break;
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0)
            return Asked::help;
        if (std::strcmp(word, "--version") == 0 || std::strcmp(word, "-v") == 0)
            return Asked::version;
    }
    return Asked::nothing;
}

QByteArray versionLine(const char* programName)
{
    // Keys missing from the dictionary read as empty strings. Version "1.2" and build "34" give
    // "viewer 1.2 (34)"; without a build the parentheses are left out.
    const QVariantMap info = Bundle::main().infoDictionary();
    QString line = QString::fromUtf8(programName) + QLatin1Char(' ')
        + info.value(QStringLiteral("CFBundleShortVersionString")).toString();
    const QString build = info.value(QStringLiteral("CFBundleVersion")).toString();
    if (!build.isEmpty())
        line += QStringLiteral(" (%1)").arg(build);
    return line.toUtf8() + '\n';
}

} // namespace

std::optional<int> answerHelpOrVersion(int argc, const char* const* argv, const char* programName, const char* help)
{
    QByteArray text;
    switch (askedFor(argc, argv)) {
    case Asked::nothing:
        // No value tells the caller to go on starting; a value is the exit status.
        return std::nullopt;
    case Asked::help:
        text = QByteArray(help);
        break;
    case Asked::version:
        text = versionLine(programName);
        break;
    }
    // Output is buffered, so a full disk may show only at the flush. Both steps must succeed for
    // status 0.
    const bool written = std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
    return written && std::fflush(stdout) == 0 ? 0 : 74;
}

} // namespace platform
