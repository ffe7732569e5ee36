#pragma once
// The tool's argument model: its option table, the parser over the argument
// list, the version, help and verbose options, and the command chosen by the
// words the options leave over.

#include "shellwork_export.h"
#include "Shellwork/Arguments/Command.h"
#include "Shellwork/Arguments/OptionParser.h"
#include "Shellwork/Options/DateOptions.h"
#include "Shellwork/Options/StoreOptions.h"

#include <functional>
#include <map>
#include <memory>

namespace shellwork {

class SHELLWORK_TESTING_EXPORT Arguments {
public:
    using CommandFactory = std::function<std::unique_ptr<Command>(Arguments&)>;

    explicit Arguments(QStringList arguments);
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // Afterwards `command` holds the command to run, or is empty because the
    // version or the usage was printed.
    std::optional<ShellworkError> parse();
    // Whether the options before a "--" ask for the help or the version,
    // which need no store: read from the words alone, as parse() reads them,
    // without reading any option's value.
    bool asksForHelpOrVersion() const;
    void printUsage(const ShellworkError& error);
    void printUsage();
    QString usageText() const;
    // Every option in the order usage lists them.
    const std::vector<Option*>& options() const { return m_cli.options(); }

    // Where usage goes; standard error unless a test replaces it.
    std::function<void(const QString&)> writeError;

    BoolOption help;
    BoolOption version;
    BoolOption verbose;
    BoolOption noStdin;
    OptionAttachments attachments;
    BoolOption starred;
    OptionTimeZone timeZone;
    OptionDateDetector dateOpt;
    OptionDateISO isoDateOpt;
    OptionCoordinate coordinate;
    OptionJournal journal;
    OptionTags tags;
    QStringList arguments;
    CLIApp* app = nullptr;
    std::optional<QString> commandStr;
    QStringList commandArgs;
    std::unique_ptr<Command> command;
    std::map<QString, CommandFactory> commandMap;

private:
    // Fills commandMap; the table lives with the commands it names
    // (Commands/CommandTable.cpp).
    void registerCommands();

    OptionParser m_cli;
};

} // namespace shellwork
