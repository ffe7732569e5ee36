/*
 * Prints the usage through the arguments the command was made from, ignoring the app it is given,
 * and then calls the completion if one is set.
 */
#pragma once
// `help`: the usage on standard error; never fails.

#include "shellwork_export.h"
#include "Shellwork/Arguments/Command.h"

namespace shellwork {

class Arguments;

class SHELLWORK_TESTING_EXPORT CommandHelp : public Command {
public:
    explicit CommandHelp(Arguments& args);
    const std::optional<ShellworkError>& error() const override { return m_error; }
    const std::function<void()>& completion() const override { return m_completion; }
    void setCompletion(std::function<void()> completion) override { m_completion = std::move(completion); }
    bool finished() const override { return false; }
    bool needDataModel() const override { return false; }
    void execute(CLIApp& app) override;

private:
    // A reference, not a copy: the Arguments object has to outlive this command, and it does when
    // it owns the command through its `command` member.
    Arguments& m_args;
    std::function<void()> m_completion;
    // Nothing assigns it, so error() is always empty.
    std::optional<ShellworkError> m_error;
};

} // namespace shellwork
