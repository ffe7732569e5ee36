// The tool's front end: the event loop, logging, opening the existing shared store, parsing and
// running the command, and the exit statuses.
#include "Shellwork/Main/ShellworkMain.h"
#include "Shellwork/Main/ShellworkComposition.h"

#include "Shellwork/Arguments/ShellworkBundle.h"
#include "Shellwork/Commands/StandardInput.h"

#include "QMXKit/DataModel/QMXStoreOpenFailure.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXLogSetup.h"

#include "core/services/DataModel/QMStoreWatching.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/foundation/Logging/QMQtMessages.h"
#include "core/foundation/Preferences/QMSharedSettings.h"

#include "platform/logging/Log.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace shellwork {

// False (errno kept) when the stream took less than all of `text`.
static bool writeShellworkOutput(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    const bool flushed = std::fflush(stream) == 0;
    return written == size_t(bytes.size()) && flushed;
}

// An error's lines, then where to read how the tool is used.
static QString errorWithHelpHint(const QString& description)
{
    return QStringLiteral("\nError: ") + description
        + QStringLiteral("\n\nUse help command for more information on how use use the quillmark CLI.");
}

int Main::mainWithArguments(const QStringList& arguments, bool argumentsAreText)
{
    QMInstallQtMessageHandler();
    // The application object needs an argc/argv that outlive it.
    static int applicationArgc = 1;
    static char applicationName[] = "quillmark2";
    static char* applicationArgv[] = { applicationName, nullptr };
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(applicationArgc, applicationArgv);
    // Before anything is set up: the help and the version write no file.
    if (argumentsAreText) {
        Main asked(arguments, argumentsAreText);
        if (asked.args().asksForHelpOrVersion())
            return asked.answerHelpOrVersion();
    }
    // Every shared object is installed before anything reaches one. The
    // process ends inside the loop: they go in reverse order at its exit.
    static const ShellworkComposition composition;

    static Main* front = nullptr; // lives for the whole process: the process ends inside the loop
    front = new Main(arguments, argumentsAreText);
    QTimer::singleShot(0, [] { front->applicationDidFinishLaunching(); });
    QCoreApplication::exec();
    // The static composition would end only among the statics.
    QMXEndStoreWork();
    return 71;
}

Main::Main(const QStringList& arguments, bool argumentsAreText)
    : m_args(arguments)
    , m_argumentsAreText(argumentsAreText)
{
}

void Main::applicationDidFinishLaunching()
{
    QMSharedSettings::avoidUbiquitousKeyStore();
    const std::shared_ptr<QMLogFormatter>& formatter = QMLogFormatter::defaultFormatter();
    formatter->setLogLevel(0);
    QMXSetupLoggingForConsoleWithFormatter(formatter);
    main();
}

int Main::answerHelpOrVersion()
{
    m_args.app = this;
    if (std::optional<ShellworkError> error = m_args.parse()) {
        writeShellworkOutput(stderr, errorWithHelpHint(error->description()));
        return 64;
    }
    // The last line, as every run ends.
    writeOutput(QStringLiteral("\n"));
    if (m_outputFailure) {
        writeShellworkOutput(stderr,
            QStringLiteral("\nError: Could not write the output (") + *m_outputFailure + QStringLiteral(").\n"));
        return 74;
    }
    return 0;
}

void Main::main()
{
    m_args.app = this;
    if (std::optional<ShellworkError> error = prepDataModel()) {
        failWithError(*error);
        return;
    }
    if (!m_argumentsAreText) {
        m_args.printUsage(CommandError::argumentNotText());
        exit(64);
    }
    if (std::optional<ShellworkError> error = m_args.parse()) {
        failWithError(*error);
        return;
    }
    if (!m_args.command)
        exit(0);

    Command* command = m_args.command.get();
    command->setCompletion([this, command] {
        if (const std::optional<ShellworkError>& error = command->error()) {
            // The store or the disk failed (a full disk, a damaged store):
            // the usage would bury the one line that says so.
            if (error->platformError()) {
                writeShellworkOutput(stderr, QStringLiteral("\nError: ") + error->description() + QLatin1Char('\n'));
                exit(64);
            }
            m_args.printUsage(*error);
            exit(64);
        }
        exit(0);
    });
    command->execute(*this);
}

void Main::failWithError(const ShellworkError& error)
{
    platform::Log::flush();
    const QMError* platformError = error.platformError();
    const QString storePath = QMXDataModel::dataStoreURL().toLocalFile();
    if (platformError
        && (QMXUnreadableStorePath(*platformError) || QMXStoreWasBusy(*platformError)
            || QMXStoreIsOfNewerVersion(*platformError) || QMXUnwritableStoreFolder(*platformError, storePath))) {
        // One line: what happened to the store, and what to do.
        const QMXStoreOpenFailure failure = QMXDescribeStoreOpenFailure(*platformError, storePath);
        writeShellworkOutput(stderr, QStringLiteral("\nError: ") + failure.line + QLatin1Char('\n'));
    } else {
        writeShellworkOutput(stderr, errorWithHelpHint(error.description()));
    }
    exit(64);
}

std::optional<ShellworkError> Main::prepDataModel()
{
    // A command ends right after its own save: no one in it listens for the
    // writes of other processes.
    QMSetStoresWatchOtherProcesses(false);
    const QMStatus status = QMXDataModel::prepDataModelWithCreateIfNeeded(false);
    if (!status)
        return ShellworkError(status.error());
    m_model = QMXDataModel::sharedDataModel();
    if (m_model) {
        QMManagedObjectContext& context = m_model->mainContext();
        context.performAndWait([&context] { QMJournal::defaultJournalInContext(context); });
    }
    return std::nullopt;
}

void Main::exit(int status)
{
    // The store's background work ends first (nothing of it is cut off
    // half-way); the model stays open, held here.
    QMXEndStoreWork();
    // The process ends without closing the store. Its write-ahead log is
    // emptied as closing would empty it, or every later run would read it
    // all again while it grew. The entry is saved whatever this finds.
    if (m_model) {
        for (const std::shared_ptr<platform::PersistentStore>& store : m_model->coordinator().persistentStores())
            (void)store->truncateWriteAheadLog();
    }
    writeOutput(QStringLiteral("\n"));
    if (m_outputFailure && status == 0) {
        // A run whose results went nowhere is no success, though what the
        // command did stays done.
        const QString done = m_args.command ? m_args.command->doneThoughOutputLost() : QString();
        writeShellworkOutput(stderr,
            QStringLiteral("\nError: ") + (done.isEmpty() ? QStringLiteral("Could not write the output") : done)
                + QStringLiteral(" (") + *m_outputFailure + QStringLiteral(").\n"));
        status = 74;
    }
    platform::Log::flush();
    std::fflush(nullptr);
    // Other threads (store, queues) may still run: end without unwinding them.
    ::_exit(status);
}

void Main::send(const std::optional<QString>& message)
{
    writeOutput(message.value_or(QString()) + QLatin1Char('\n'));
}

void Main::writeOutput(const QString& text)
{
    if (!writeShellworkOutput(stdout, text) && !m_outputFailure)
        m_outputFailure = errno ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("short write");
}

} // namespace shellwork

int ShellworkPrincipal_Main_mainWithArguments(int count, const char* const* arguments)
{
    // The program's own name only titles the usage; every other argument
    // must be text, or the command would run without it.
    QStringList list;
    list.reserve(count);
    bool argumentsAreText = true;
    for (int index = 0; index < count; ++index) {
        const QByteArray bytes(arguments[index]);
        std::optional<QString> text = shellwork::decodeStrictUTF8(bytes);
        if (!text) {
            if (index > 0) {
                argumentsAreText = false;
                continue;
            }
            text = QString::fromUtf8(bytes);
        }
        list.append(*text);
    }
    return shellwork::Main::mainWithArguments(list, argumentsAreText);
}
