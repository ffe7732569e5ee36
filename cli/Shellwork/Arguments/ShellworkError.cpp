// The description texts of the command line's platform, parser and command errors.
#include "Shellwork/Arguments/ShellworkError.h"

namespace shellwork {

// Only the Invalid kind uses the message; the others have fixed texts.
QString CommandError::description() const
{
    switch (m_kind) {
    case Kind::Invalid:
        return QStringLiteral("Invalid command: ") + m_message;
    case Kind::Missing:
        return QStringLiteral("Missing command.");
    case Kind::AlreadyExecuted:
        return QStringLiteral("Internal error: Already executed the command.");
    case Kind::AttachmentImport:
        return QStringLiteral("Error importing attachment data.");
    case Kind::InputNotText:
        return QStringLiteral("Standard input is not valid UTF-8 text.");
    case Kind::ArgumentNotText:
        return QStringLiteral("An argument is not valid UTF-8 text.");
    }
    // Every kind returns above. Without a default case, a compiler can warn when a new kind has no
    // text.
    return {};
}

QString ShellworkError::description() const
{
    if (const QMError* error = std::get_if<QMError>(&m_error))
        return error->description();
    if (const CommandError* error = std::get_if<CommandError>(&m_error))
        return error->description();
    // The only alternative left. A type added to the variant needs its own branch above, or
    // std::get throws std::bad_variant_access here.
    return std::get<OptionParserError>(m_error).text;
}

} // namespace shellwork
