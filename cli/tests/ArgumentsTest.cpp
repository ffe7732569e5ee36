// The argument parsing: options, command and words, rejected lines' error texts, attachments up to
// "--", usage, version and `help`.
#include "Shellwork/Arguments/Arguments.h"
#include "Shellwork/Arguments/CommandHelp.h"

#include "core/entities/Journals/QMErrorDomain.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>

namespace shellwork {

namespace {

// Stands in for the program's output. Each call of send adds one list element, a null string when
// there is no message, so the tests can count calls as well as compare texts.
struct RecordingApp : CLIApp {
    QStringList lines;
    void send(const std::optional<QString>& message) override { lines.append(message.value_or(QString())); }
};

// Arguments over "quillmark2 <words>" whose usage output is recorded.
struct ParsedLine {
    // Puts the program's name first, as in a real argument list, and parses at once, so a test
    // only has to look at the members afterwards.
    explicit ParsedLine(const QStringList& words)
        : args(QStringList { QStringLiteral("quillmark2") } + words)
    {
        // Both outputs must be connected before parse runs, because parsing itself prints the
        // usage or the version.
        args.app = &app;
        // The function keeps a pointer to this object, so a ParsedLine must stay where it was
        // built and not be copied or moved.
        args.writeError = [this](const QString& text) { errorOutput += text; };
        error = args.parse();
    }
    // Declared before args, and so destroyed after it: the pointer args holds to it stays valid
    // for the whole life of args.
    RecordingApp app;
    Arguments args;
    QString errorOutput;
    std::optional<ShellworkError> error;
};

} // namespace

// The rows fix how words are divided. "-33.86" is a value of --coordinate despite its dash, "--s"
// and "-starred" work like "-s" and "--starred", and an option after the command's words is still
// an option. A "--" before the command is dropped, while one after it is an ordinary word of the
// command.
TEST(ArgumentsParse, words_become_options_a_command_and_its_words)
{
    const struct {
        QStringList words;
        const char* command; // nullptr: none chosen
        QStringList commandArgs;
        bool starred;
    } cases[] = {
        { { "new", "Hello", "World" }, "new", { "Hello", "World" }, false },
        { { "--isoDate=2015-06-01T15:53:10Z", "new", "Hello" }, "new", { "Hello" }, false },
        { { "--isoDate", "2015-06-01T15:53:10Z", "new", "Hello" }, "new", { "Hello" }, false },
        { { "--coordinate", "-33.86", "151.21", "new" }, "new", {}, false },
        { { "--starred=yes", "new", "Hello" }, "new", { "Hello" }, true },
        { { "-s", "new", "Hello" }, "new", { "Hello" }, true },
        { { "--s", "new" }, "new", {}, true },
        { { "-starred", "new" }, "new", {}, true },
        { { "--", "new", "Hello" }, "new", { "Hello" }, false },
        { { "new", "--", "Hello" }, "new", { "--", "Hello" }, false },
        { { "new", "Hello", "--starred" }, "new", { "Hello" }, true },
        { { "-z", "GMT-0700", "help", "extra" }, "help", { "extra" }, false },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(QLatin1Char(' ')).toStdString());
        ParsedLine line(entry.words);
        // Ends the whole test, so rows after a failing one are not run. The description is read
        // only on failure, when there is an error to read it from.
        ASSERT_FALSE(line.error) << line.error->description().toStdString();
        if (!entry.command) {
            EXPECT_FALSE(line.args.command);
            continue;
        }
        ASSERT_TRUE(line.args.command);
        EXPECT_EQ(line.args.commandStr.value_or(QString()), QString::fromUtf8(entry.command));
        EXPECT_EQ(line.args.commandArgs, entry.commandArgs);
        EXPECT_EQ(line.args.starred.value(), entry.starred);
        // A good line prints nothing while it is parsed, not even for "help", whose usage appears
        // only when the command is executed.
        EXPECT_TRUE(line.errorOutput.isEmpty());
        EXPECT_TRUE(line.app.lines.isEmpty());
    }
}

// An option's error lists the words it was offered and not just the bad one, so "-z Mars/Nowhere
// new" names "new" too. In "-zs" the second letter is an option of its own, which leaves -z
// without a value and the list empty. Command names are matched with their letter case, hence the
// refusal of "New".
TEST(ArgumentsParse, rejected_lines_give_their_error_texts)
{
    // Only the path is formed and no file is written there, so the attachment option has a name
    // that leads to nothing.
    const QString missing
        = testsupport::makeScratchDirectory(QStringLiteral("cli-args")) + QStringLiteral("/photo.jpg");
    const struct {
        QStringList words;
        QString description;
    } cases[] = {
        { { "New", "Hello" },
            R"(Invalid command: You must provide a valid command, `New` was invalid. Available commands: ["help", "new"])" },
        { { "--bogus", "new" }, "Invalid argument: --bogus" },
        { { "-", "new" }, "Invalid argument: -" },
        { { "new", "-5" }, "Invalid argument: -5" },
        { { "-qx", "new" }, "Invalid argument: -qx" },
        { { "--starred" }, "Missing command." },
        { { "--", "--starred" },
            "Invalid command: You must provide a valid command, `--starred` was invalid. "
            "Available commands: [\"help\", \"new\"]" },
        // Only a first "--" is dropped: a second one is taken for the command name.
        { { "--isoDate", "2015-06-01T15:53:10Z", "--", "--", "new" },
            "Invalid command: You must provide a valid command, `--` was invalid. Available commands: [\"help\", "
            "\"new\"]" },
        { { "-z", "Mars/Nowhere", "new" }, "Invalid value(s) for option -z, --time-zone: Mars/Nowhere, new" },
        { { "--coordinate", "1e2", "5", "new" }, "Invalid value(s) for option --coordinate: 1e2, 5, new" },
        { { "--coordinate", "5" }, "Invalid value(s) for option --coordinate: 5" },
        { { "--isoDate=2015-06-01", "new" }, "Invalid value(s) for option --isoDate: 2015-06-01, new" },
        { { "-a", missing, "new", "Hello" },
            "Invalid value(s) for option -a, --attachments; -p, --photos: " + missing + ", new, Hello" },
        { { "--photos", "--", "new" }, "Invalid value(s) for option -a, --attachments; -p, --photos: " },
        { { "-zs", "new" }, "Invalid value(s) for option -z, --time-zone: " },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(QLatin1Char(' ')).toStdString());
        ParsedLine line(entry.words);
        // Without an error the next line would read an empty optional, so the test has to stop
        // here.
        ASSERT_TRUE(line.error);
        EXPECT_EQ(line.error->description(), entry.description);
        // A rejected line must not leave a command that a caller could still run, even where the
        // words contain a valid one.
        EXPECT_FALSE(line.args.command);
    }
}

// The "--" is what frees "new" and "Hi" from the attachment option. Without it both would be taken
// as further paths and the line would be refused, as the rows above with a missing file show.
TEST(ArgumentsParse, attachments_claim_every_word_up_to_a_double_dash)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("cli-attach"));
    const QString photo = folder + QStringLiteral("/photo.jpg");
    QFile file(photo);
    // Opening for writing creates the file. It stays empty, because parsing is expected to accept
    // the path without looking for real photo data.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    ParsedLine line({ QStringLiteral("-p"), photo, QStringLiteral("--"), QStringLiteral("new"), QStringLiteral("Hi") });
    ASSERT_FALSE(line.error) << line.error->description().toStdString();
    EXPECT_EQ(line.args.attachments.value()->size(), 1);
    EXPECT_EQ(line.args.commandStr.value_or(QString()), QStringLiteral("new"));
    EXPECT_EQ(line.args.commandArgs, QStringList { QStringLiteral("Hi") });
}

// None of these lines is an error, yet none yields a command, so a caller has to expect both
// optionals empty. In "-hv" the version wins over the usage, and the unknown word "bogus" after it
// is not complained about.
TEST(ArgumentsParse, usage_and_version_end_the_run_without_a_command)
{
    // The usage asked for is the run's output; without a command it goes
    // with the errors.
    const struct {
        QStringList words;
        bool usageOnError;
        bool usageOnOutput;
        bool version;
    } cases[] = {
        { {}, true, false, false },
        { { "-h", "new", "Hello" }, false, true, false },
        { { "-sh" }, false, true, false },
        { { "-v", "new", "Hello" }, false, false, true },
        { { "-hv", "--verbose", "bogus" }, false, false, true },
    };
    const QString usageStart = QStringLiteral("Usage: quillmark2 [options] command\n");
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(QLatin1Char(' ')).toStdString());
        ParsedLine line(entry.words);
        ASSERT_FALSE(line.error) << line.error->description().toStdString();
        EXPECT_FALSE(line.args.command);
        EXPECT_EQ(line.errorOutput.startsWith(usageStart), entry.usageOnError);
        // The version comes as two messages and the usage as one. The version is tested first,
        // because its rows print no usage.
        EXPECT_EQ(line.app.lines.size(), entry.version ? 2 : entry.usageOnOutput ? 1 : 0);
        // The size check above does not stop the test, so an empty list has to be kept away from
        // front().
        if (entry.usageOnOutput && !line.app.lines.isEmpty()) {
            EXPECT_TRUE(line.app.lines.front().startsWith(usageStart));
        }
        if (entry.version) {
            EXPECT_TRUE(line.app.lines.at(0).startsWith(QStringLiteral("    Version: ")));
            EXPECT_TRUE(line.app.lines.at(1).startsWith(QStringLiteral("Loaded From: /")));
        }
    }
}

TEST(ArgumentsUsage, options_in_table_order_with_help_indented_six_spaces)
{
    // A line without words is the shortest way to the usage text, which then arrives in
    // errorOutput.
    ParsedLine line({});
    const QString usage = line.errorOutput;
    const QStringList flagLines = {
        "  -a, --attachments; -p, --photos:\n",
        "  -t, --tags:\n",
        "  -j, --journal:\n",
        "  -d, --date:\n",
        "  -z, --time-zone:\n",
        "  --isoDate:\n",
        "  -s, --starred:\n",
        "  --coordinate:\n",
        "  --no-stdin:\n",
        "  -h, --help:\n",
        "  -v, --version:\n",
        "  --verbose:\n",
    };
    // Each position must be greater than the one before, which checks presence and order together:
    // a missing line gives -1 and fails as well.
    qsizetype previous = 0;
    for (const QString& flagLine : flagLines) {
        SCOPED_TRACE(flagLine.toStdString());
        const qsizetype at = usage.indexOf(flagLine);
        ASSERT_GT(at, previous);
        previous = at;
    }
    EXPECT_TRUE(usage.contains(QStringLiteral(
        "  -a, --attachments; -p, --photos:\n"
        "      The p/photos options are deprecated, change to use a/attachments options instead.\n"
        "      For now both p/photos and a/attachments do the same thing (they are aliases of each-other).\n"
        "      \n"
        "      Path to one or more attachment file(s) separated by spaces.\n")));
    EXPECT_TRUE(usage.contains(QStringLiteral("      Examples:\n       -z America/Anchorage\n")));
    EXPECT_TRUE(usage.contains(QStringLiteral("\n   help\n     Display help.\n\n Environment:\n")));
    EXPECT_TRUE(usage.contains(QStringLiteral(" Use --no-stdin to override\n     this behavior.\n   \n   help\n")));
    EXPECT_TRUE(usage.contains(QStringLiteral("       3. The lib/quillmark folder of the installation this program "
                                              "belongs to\n\n Options:\n  -a, --attachments")));
    // Linux words: no application bundle, no identifier lookup of another system.
    for (const char* word : { ".app", "com.fernwright", "Asking system" })
        EXPECT_FALSE(usage.contains(QString::fromLatin1(word))) << word;
    EXPECT_TRUE(usage.endsWith(QStringLiteral(
        "  --verbose:\n      If verbose option is set, will log out to stderr at verbose log level (normally only "
        "log errors).\n")));

    // With an error: its description and an empty line come first.
    line.args.printUsage(ShellworkError(CommandError::attachmentImport()));
    // printUsage appends to the same string, so the part already there is cut off by its length
    // and only the new output is compared.
    EXPECT_TRUE(
        line.errorOutput.mid(usage.size())
            .startsWith(QStringLiteral("Error importing attachment data.\n\nUsage: quillmark2 [options] command\n")));
}

TEST(ArgumentsCommands, help_prints_the_usage_and_completes_without_error)
{
    ParsedLine line({ QStringLiteral("help") });
    ASSERT_FALSE(line.error);
    ASSERT_TRUE(line.args.command);
    int completions = 0;
    // The counter must be connected before execute. It is read straight afterwards, so the help
    // command has to complete before execute returns, and exactly once.
    line.args.command->setCompletion([&completions] { ++completions; });
    line.args.command->execute(line.app);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(line.args.command->error());
    // The usage of the help command goes to the error output, unlike that of "-h", which is sent
    // through the app.
    EXPECT_TRUE(line.errorOutput.startsWith(QStringLiteral("Usage: quillmark2 [options] command\n")));
    EXPECT_TRUE(line.app.lines.isEmpty());
}

TEST(ArgumentsCommands, command_errors_describe_themselves)
{
    EXPECT_EQ(CommandError::invalid(QStringLiteral("x")).description(), QStringLiteral("Invalid command: x"));
    EXPECT_EQ(CommandError::missing().description(), QStringLiteral("Missing command."));
    EXPECT_EQ(
        CommandError::alreadyExecuted().description(), QStringLiteral("Internal error: Already executed the command."));
    EXPECT_EQ(CommandError::attachmentImport().description(), QStringLiteral("Error importing attachment data."));
    // Only the first 35 characters are compared, exactly the length of the expected prefix up to
    // the space after "13", so the wording that follows is free to change.
    EXPECT_EQ(ShellworkError(QMError::withDescription(QMErrorDomain, QMErrorCode(13), QStringLiteral("gone")))
                  .description()
                  .left(35),
        QStringLiteral("Error Domain=QMErrorDomain Code=13 "));
}

} // namespace shellwork
