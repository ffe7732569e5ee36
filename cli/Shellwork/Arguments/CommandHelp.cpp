// The `help` command: the usage on standard error, completing without error.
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

} // namespace shellwork
