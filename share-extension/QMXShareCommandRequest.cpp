// The share request from the command line and standard input, completed with status 0 or cancelled
// with the error's status.
#include "share-extension/QMXShareCommandRequest.h"

#include <cstdio>

QMXShareCommandLine QMXShareCommandRequest::parseArguments(
    const QStringList& arguments, const QString& standardInputText)
{
    QMXShareCommandLine commandLine;
    commandLine.standardInputText = standardInputText;
    QVariantMap page;
    // Only the first "--" is dropped. After it every word is an argument, so "-- --title" yields
    // the argument "--title".
    bool optionsEnded = false;
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QStringLiteral("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            // For "--title=Hi" the equals sign is at 7, so 5 characters from position 2 give
            // "title"; with no equals sign, -1 takes the rest.
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            // A misspelt option would take the next word for its value and
            // drop it: the share is refused before anything starts.
            if (name != QStringLiteral("title") && name != QStringLiteral("url")
                && name != QStringLiteral("selection")) {
                // Kept with its dashes but without its value: "--titel=Hi" is reported as
                // "--titel".
                commandLine.unknownOption = argument.left(equals < 0 ? -1 : equals);
                return commandLine;
            }
            // Only the first equals sign splits, so "--title=a=b" gives "a=b". Taking the next
            // word also advances index, or that word would be read again as an argument.
            QString value;
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (index + 1 < arguments.size())
                value = arguments[++index];
            // A repeated option replaces the earlier value. Note that the key for url is written
            // "URL".
            if (name == QStringLiteral("title"))
                page.insert(QStringLiteral("title"), value);
            else if (name == QStringLiteral("url"))
                page.insert(QStringLiteral("URL"), value);
            else if (name == QStringLiteral("selection"))
                page.insert(QStringLiteral("selection"), value);
            continue;
        }
        commandLine.arguments.append(argument);
    }
    if (!page.isEmpty())
        commandLine.webPage = page;
    return commandLine;
}

int QMXShareCommandRequest::exitStatusForError(const QMError& error)
{
    // The status sits above the low 8 bits: code 512 gives 2. Codes giving 0, a negative or more
    // than 255 become 1, so an error never ends as success.
    const int status = error.code() / 256;
    return status > 0 && status < 256 ? status : 1;
}

QMXShareCommandRequest::QMXShareCommandRequest(QMXShareInputItem item, std::function<void(int)> finish)
    : m_item(std::move(item))
    , m_finish(std::move(finish))
{
}

void QMXShareCommandRequest::completeRequest()
{
    if (m_answered)
        return;
    // Set before the callback runs, so a callback that completes or cancels again finds the
    // request already answered.
    m_answered = true;
    if (m_finish)
        m_finish(0);
}

void QMXShareCommandRequest::cancelRequest(const QMError& error)
{
    if (m_answered)
        return;
    m_answered = true;
    // Prints the undivided code: 512 is shown as 512 while the callback receives 2.
    std::fprintf(stderr, "%s %d\n", qPrintable(error.domain()), error.code());
    if (m_finish)
        m_finish(exitStatusForError(error));
}
