// The commands the launcher knows by name, each made from the parsed
// arguments.
#include "Shellwork/Arguments/Arguments.h"
#include "Shellwork/Arguments/CommandHelp.h"
#include "Shellwork/Commands/CommandNew.h"

namespace shellwork {

void Arguments::registerCommands()
{
    commandMap[QStringLiteral("new")] = [](Arguments& args) { return std::make_unique<CommandNew>(args); };
    commandMap[QStringLiteral("help")] = [](Arguments& args) { return std::make_unique<CommandHelp>(args); };
}

} // namespace shellwork
