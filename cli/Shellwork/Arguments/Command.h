#pragma once
// What a command offers the front end, and what the front end offers a
// command. A command is made from the parsed arguments, executed once, and
// calls its completion exactly once when it has finished (perhaps after
// `execute` has returned); a failure is left in `error`.

#include "shellwork_export.h"
#include "Shellwork/Arguments/ShellworkError.h"

#include <QString>

#include <functional>
#include <optional>

namespace shellwork {

class SHELLWORK_TESTING_EXPORT CLIApp {
public:
    virtual ~CLIApp() = default;
    // The message (or nothing) and a line break, on standard output.
    virtual void send(const std::optional<QString>& message) = 0;
};

class SHELLWORK_TESTING_EXPORT Command {
public:
    virtual ~Command() = default;
    virtual const std::optional<ShellworkError>& error() const = 0;
    virtual const std::function<void()>& completion() const = 0;
    virtual void setCompletion(std::function<void()> completion) = 0;
    virtual bool finished() const = 0;
    virtual bool needDataModel() const = 0;
    virtual void execute(CLIApp& app) = 0;
    // What stays done when the report on standard output could not be
    // written (empty: nothing worth saying).
    virtual QString doneThoughOutputLost() const { return {}; }
};

} // namespace shellwork
