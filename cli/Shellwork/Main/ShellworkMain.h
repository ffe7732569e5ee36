#pragma once
// The framework's principal class: the front end the launcher hands the
// argument list to. It starts an application event loop, and in its launch
// callback keeps settings local, sets up console logging (silent unless
// --verbose), opens the existing shared store (never creating or migrating
// it), parses the arguments and runs the command; the command's completion
// ends the process. The manual page is installed with the program
// (share/man/man1/quillmark2.1), never copied at run time.
//
// Exit statuses: 0 done (or usage/version printed), 64 store, argument or
// command failure (an argument that is not UTF-8 text included), 70 no date
// detector, 71 the event loop returned, 74 standard output could not be
// written (said on standard error; what the command did is kept).

#include "Shellwork/Arguments/Arguments.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include <QtGlobal>

// What the launcher looks up in the loaded library for the principal class
// "Main" its Info.plist names.
extern "C" Q_DECL_EXPORT int ShellworkPrincipal_Main_mainWithArguments(int count, const char* const* arguments);

namespace shellwork {

class Main : public CLIApp {
public:
    // `argumentsAreText` false: an argument was not UTF-8 text and was left
    // out of `arguments`; the run then ends with the usage and status 64
    // once the store is known to be there.
    static int mainWithArguments(const QStringList& arguments, bool argumentsAreText = true);

    explicit Main(const QStringList& arguments, bool argumentsAreText = true);

    Arguments& args() { return m_args; }
    const std::shared_ptr<QMXDataModel>& model() const { return m_model; }

    void applicationDidFinishLaunching();
    // The help or the version alone (Arguments::asksForHelpOrVersion): the
    // status to end with. Needs no store and nothing of the composition, so
    // a machine where the application never started gets them too.
    int answerHelpOrVersion();
    void main();
    std::optional<ShellworkError> prepDataModel();
    [[noreturn]] void exit(int status);
    void send(const std::optional<QString>& message) override;

private:
    void failWithError(const ShellworkError& error);
    // Every write to standard output goes through here; the first failure is
    // kept for the exit.
    void writeOutput(const QString& text);

    Arguments m_args;
    bool m_argumentsAreText;
    std::shared_ptr<QMXDataModel> m_model;
    std::optional<QString> m_outputFailure;
};

} // namespace shellwork
