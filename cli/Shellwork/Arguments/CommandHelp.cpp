#include "Shellwork/Arguments/CommandHelp.h"

#include "Shellwork/Arguments/Arguments.h"

namespace shellwork {

CommandHelp::CommandHelp(Arguments& args)
    : m_args(args)
{
}

void CommandHelp::execute(CLIApp&)
{
    m_args.printUsage();
    if (m_completion)
        m_completion();
}

void CommandNewPending::execute(CLIApp&)
{
    if (m_finished) {
        m_error = CommandError::alreadyExecuted();
        return;
    }
    m_finished = true;
    m_error = CommandError::invalid(QStringLiteral("`new` is not available in this build yet."));
    if (m_completion)
        m_completion();
}

} // namespace shellwork
