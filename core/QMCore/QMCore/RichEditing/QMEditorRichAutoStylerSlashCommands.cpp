// Slash commands ("/time", "/h2", ...) are recognised through the same
// definition table as markdown. The command lists are built with the slash
// commands themselves; until then both are empty, so nothing is filed and
// no completion is offered.

#include "QMCore/RichEditing/QMEditorRichAutoStyler.h"

const QList<StylingDefinitionMap::TextSlashCommand>& StylingDefinitionMap::allSlashCommands()
{
    static const QList<TextSlashCommand> commands;
    return commands;
}

const QList<StylingDefinitionMap::TextSlashCommand>& StylingDefinitionMap::menuSlashCommands()
{
    static const QList<TextSlashCommand> commands;
    return commands;
}

QList<StylingDefinitionMap::TextSlashCommand> StylingDefinitionMap::slashCommandsForPartialStr(const QString& partialStr)
{
    QList<TextSlashCommand> matching;
    for (const TextSlashCommand& command : menuSlashCommands()) {
        if (command.command.startsWith(partialStr))
            matching.append(command);
    }
    return matching;
}
