// The tool's arguments: the option table, parsing, the usage printed, and the command chosen from
// the words left over.
#include "Shellwork/Arguments/Arguments.h"

#include "Shellwork/Arguments/ArgumentsHelp.h"
#include "Shellwork/Arguments/ShellworkBundle.h"

#include "QMXKit/Logging/QMXLogSetup.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"

#include "platform/logging/Log.h"

#include <cstdio>

namespace shellwork {

// A null pointer becomes a null QString, which stands for a name the option does not have. The
// order is short, long, short alias, long alias, so the attachments option passes "a",
// "attachments", "p", "photos".
static OptionNames argumentNames(
    const char* shortFlag, const char* longFlag, const char* shortAlias = nullptr, const char* longAlias = nullptr)
{
    const auto text = [](const char* name) { return name ? QString::fromLatin1(name) : QString(); };
    return { text(shortFlag), text(longFlag), text(shortAlias), text(longAlias) };
}

// Writes the text as UTF-8 whatever the locale, and flushes so that it is out before the caller
// goes on.
static void writeToStandardError(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The words are kept twice: `arguments` for the checks made here and a copy inside `m_cli`, which
// does the parsing.
Arguments::Arguments(QStringList list)
    : writeError(writeToStandardError)
    , help(argumentNames("h", "help"), false, kHelpHelp)
    , version(argumentNames("v", "version"), false, kVersionHelp)
    , verbose(argumentNames(nullptr, "verbose"), false, kVerboseHelp)
    , noStdin(argumentNames(nullptr, "no-stdin"), false, kNoStdinHelp)
    , attachments(argumentNames("a", "attachments", "p", "photos"), false, kAttachmentsHelp)
    , starred(argumentNames("s", "starred"), false, kStarredHelp)
    , timeZone(argumentNames("z", "time-zone"), false, kTimeZoneHelp)
    , dateOpt(argumentNames("d", "date"), false, kDateHelp)
    , isoDateOpt(argumentNames(nullptr, "isoDate"), false, kISODateHelp)
    , coordinate(argumentNames(nullptr, "coordinate"), false, kCoordinateHelp)
    , journal(argumentNames("j", "journal"), false, kJournalHelp)
    , tags(argumentNames("t", "tags"), false, kTagsHelp)
    , arguments(list)
    , m_cli(list)
{
    registerCommands();

    // This order is the one the usage prints and the one names are looked up in, where the first
    // match wins. The parser keeps these pointers to members of this object, so the object must
    // stay where it is; the deleted copy operations see to that.
    for (Option* option : std::initializer_list<Option*> { &attachments, &tags, &journal, &dateOpt, &timeZone,
             &isoDateOpt, &starred, &coordinate, &noStdin, &help, &version, &verbose })
        m_cli.addOption(option);
}

QString Arguments::usageText() const
{
    return m_cli.usage(kShellworkUsageText);
}

void Arguments::printUsage()
{
    writeError(usageText());
}

void Arguments::printUsage(const ShellworkError& error)
{
    writeError(error.description() + QStringLiteral("\n\n") + usageText());
}

// Reads the words with the rules of OptionParser::parse() but offers no values, so no option
// changes state and a bad value elsewhere does not hide the request. A change to how parse()
// splits a word has to be made here too.
bool Arguments::asksForHelpOrVersion() const
{
    const auto flagNamed = [this](const QString& name) {
        for (const Option* option : options()) {
            if (option->matchesName(name))
                return option;
        }
        // The cast gives both returns the type `const Option*`, which the lambda's deduced return
        // type requires.
        return static_cast<const Option*>(nullptr);
    };
    const auto asks = [this](const Option* option) { return option == &help || option == &version; };
    for (const QString& word : arguments.mid(1)) {
        if (word == QLatin1String("--"))
            break;
        if (!word.startsWith(QLatin1Char('-')))
            continue;
        const bool doubleDash = word.startsWith(QLatin1String("--"));
        const QString body = word.mid(doubleDash ? 2 : 1);
        // Only the part before the first '=' counts: "--date=2015-06-01" gives "date", so an
        // attached value is never taken for a flag.
        const QString name = body.section(QLatin1Char('='), 0, 0);
        // A match of the whole name comes before the reading as a cluster, as in parse(). The
        // number of dashes is not part of the lookup, so "-help" and "--help" ask for the same
        // name.
        if (const Option* option = flagNamed(name)) {
            if (asks(option))
                return true;
            continue;
        }
        // A cluster of one-letter flags ("-sh").
        if (!doubleDash) {
            for (const QChar letter : name) {
                if (asks(flagNamed(QString(letter))))
                    return true;
            }
        }
    }
    return false;
}

// The order decides what wins: a parser error comes before everything, then the version, then the
// help, then the choice of a command. With both --version and --help given, only the version is
// sent.
std::optional<ShellworkError> Arguments::parse()
{
    if (std::optional<OptionParserError> error = m_cli.parse())
        return ShellworkError(*error);

    if (version.value()) {
        const QVariantMap info = shellworkInfoDictionary();
        // A key that is missing or not a string gives empty text. With "2.1" and "340" the line
        // ends in "2.1.340".
        const auto text = [&info](const char* key) {
            const QVariant value = info.value(QString::fromLatin1(key));
            return value.typeId() == QMetaType::QString ? value.toString() : QString();
        };
        if (app) {
            app->send(QStringLiteral("    Version: ") + text("CFBundleShortVersionString") + QLatin1Char('.')
                + text("CFBundleVersion"));
            app->send(QStringLiteral("Loaded From: ") + shellworkBundlePath());
        }
        return std::nullopt;
    }
    // Asked for, the usage is the run's output; else it goes with the
    // errors.
    if (help.value() && app) {
        // The usage ends in a line break and send() adds its own, so one is cut off here.
        app->send(usageText().chopped(1));
        return std::nullopt;
    }
    // A list of fewer than two words holds at most the program name. The help flag gets this far
    // only when `app` is null.
    if (arguments.size() < 2 || help.value()) {
        printUsage();
        return std::nullopt;
    }
    if (verbose.value()) {
        platform::Log::removeAllLoggers();
        const std::shared_ptr<QMLogFormatter>& formatter = QMLogFormatter::defaultFormatter();
        formatter->setLogLevel(31);
        QMXSetupLoggingForConsoleWithFormatter(formatter);
        QMLogInfo("%@", QStringLiteral("User requested to set logging to verbose."));
    }

    // Only a leading "--" is dropped. "-t Win -- new text" leaves "--", "new", "text" if the
    // option claims "Win", and so the command is "new" with "text" as its argument. In "new --
    // text" the "--" stays among the command's arguments.
    QStringList words = m_cli.unparsedArguments();
    if (!words.isEmpty() && words.first() == QLatin1String("--"))
        words.removeFirst();
    if (!words.isEmpty()) {
        commandStr = words.takeFirst();
        commandArgs.append(words);
    }
    // Reached when there were options but no word was left over for a command.
    if (!commandStr)
        return ShellworkError(CommandError::missing());

    const auto found = commandMap.find(*commandStr);
    if (found == commandMap.end()) {
        QStringList names;
        for (const auto& [name, factory] : commandMap)
            names.append(QLatin1Char('"') + name + QLatin1Char('"'));
        return ShellworkError(CommandError::invalid(QStringLiteral("You must provide a valid command, `") + *commandStr
            + QStringLiteral("` was invalid. Available commands: [") + names.join(QStringLiteral(", "))
            + QLatin1Char(']')));
    }
    // The factory gets this object after `commandStr` and `commandArgs` are filled. A command may
    // keep the reference, as CommandHelp does, so it must not outlive this object.
    command = found->second(*this);
    return std::nullopt;
}

} // namespace shellwork
