#pragma once
// The errors the command line reports: a platform error (store preparation),
// a parser error (its own text) or a command error.

#include "shellwork_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <variant>

namespace shellwork {

class SHELLWORK_TESTING_EXPORT CommandError {
public:
    enum class Kind { Invalid, Missing, AlreadyExecuted, AttachmentImport, InputNotText, ArgumentNotText };

    static CommandError invalid(const QString& message) { return CommandError(Kind::Invalid, message); }
    static CommandError missing() { return CommandError(Kind::Missing, {}); }
    static CommandError alreadyExecuted() { return CommandError(Kind::AlreadyExecuted, {}); }
    static CommandError attachmentImport() { return CommandError(Kind::AttachmentImport, {}); }
    // Standard input that is not UTF-8 text.
    static CommandError inputNotText() { return CommandError(Kind::InputNotText, {}); }
    // A command-line argument that is not UTF-8 text.
    static CommandError argumentNotText() { return CommandError(Kind::ArgumentNotText, {}); }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    QString description() const;

private:
    CommandError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }
    Kind m_kind;
    QString m_message;
};

// "Invalid argument: …" and "Invalid value(s) for option …".
struct OptionParserError {
    QString text;
};

class SHELLWORK_TESTING_EXPORT ShellworkError {
public:
    ShellworkError(QMError error)
        : m_error(std::move(error))
    {
    }
    ShellworkError(CommandError error)
        : m_error(std::move(error))
    {
    }
    ShellworkError(OptionParserError error)
        : m_error(std::move(error))
    {
    }

    // A platform error is described the platform's way (domain, code, description).
    QString description() const;
    const QMError* platformError() const { return std::get_if<QMError>(&m_error); }
    const CommandError* commandError() const { return std::get_if<CommandError>(&m_error); }

private:
    std::variant<QMError, CommandError, OptionParserError> m_error;
};

} // namespace shellwork
