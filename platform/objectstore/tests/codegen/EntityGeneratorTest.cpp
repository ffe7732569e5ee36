// The generator program itself: output that depends only on the model, files
// left alone when unchanged, and clear failures that write nothing.

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct GeneratorRun {
    // Stays -1 when the program did not start, crashed or ran past the time limit, so it matches
    // neither the 0 nor the 1 the tests expect.
    int exitCode = -1;
    QString errors;
};

GeneratorRun runGenerator(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QM_ENTITYGEN_PATH), arguments);
    GeneratorRun run;
    // The limit is two minutes. The exit status is checked as well because the exit code of a
    // crashed process means nothing.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Read after the process has ended, so the whole error text is there.
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The arguments for a normal run; callers may append more. The first test compares the result byte
// for byte with the directory the build generated, so these must lead to the same text as the
// build's own run.
QStringList notesArguments(const QString& output)
{
    return { "--model", QStringLiteral(QM_NOTES_MODEL_PATH), "--output", output, "--class-include-prefix",
        "platform/objectstore/tests/codegen/" };
}

// Maps each file name to its contents, sorted by name, so comparing two maps checks the set of
// files and their bytes at once. A directory that does not exist gives an empty map.
QMap<QString, QByteArray> filesIn(const QString& directory)
{
    QMap<QString, QByteArray> files;
    const QDir dir(directory);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        // A file that cannot be read is left out and then shows up as a missing name in the
        // comparison.
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

// Three runs go into one directory: into an empty one, over unchanged files, and over one spoiled
// file. The contents after the first run are the yardstick for the other two.
TEST(EntityGenerator, output_depends_only_on_the_model_and_unchanged_files_are_left_alone)
{
    const QString first = testsupport::makeScratchDirectory("entitygen-first");
    ASSERT_EQ(runGenerator(notesArguments(first)).exitCode, 0);
    const QMap<QString, QByteArray> generated = filesIn(first);
    // One header and one source per entity with a class; none for "Template".
    EXPECT_EQ(generated.keys(),
        QStringList({ "_QMTestAttachment.cpp", "_QMTestAttachment.h", "_QMTestLabel.cpp", "_QMTestLabel.h",
            "_QMTestNote.cpp", "_QMTestNote.h", "_QMTestNotebook.cpp", "_QMTestNotebook.h", "_QMTestPhoto.cpp",
            "_QMTestPhoto.h", "_QMTestPlace.cpp", "_QMTestPlace.h", "_QMTestRecording.cpp", "_QMTestRecording.h",
            "_QMTestStep.cpp", "_QMTestStep.h" }));
    // The build compiled exactly what a fresh run gives.
    EXPECT_EQ(filesIn(QStringLiteral(QM_NOTES_GENERATED_DIR)), generated);

    // Running again over the same files changes neither bytes nor time stamps.
    const QDateTime old = QDateTime::fromString("2020-01-01T00:00:00Z", Qt::ISODate);
    // Every file is dated back to 2020. Writing a file again, even with the same bytes, would give
    // it the current time, so an old stamp after the next run shows that the file was not touched.
    for (const QString& name : generated.keys()) {
        QFile f(QDir(first).filePath(name));
        // Opened for reading too, since QFile empties a file opened with WriteOnly alone, and
        // setFileTime needs an open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(runGenerator(notesArguments(first)).exitCode, 0);
    EXPECT_EQ(filesIn(first), generated);
    for (const QString& name : generated.keys())
        EXPECT_EQ(QFileInfo(QDir(first).filePath(name)).lastModified(), old) << name.toStdString();

    // A stale file is rewritten.
    {
        // The enclosing braces close the file, which puts the buffered text on disk before the
        // generator looks at it.
        QFile f(QDir(first).filePath("_QMTestNote.h"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("stale");
    }
    ASSERT_EQ(runGenerator(notesArguments(first)).exitCode, 0);
    // The spoiled header has its full text back and the other files are still as they were.
    EXPECT_EQ(filesIn(first), generated);
}

// The entity is asked for by its model name, "Label", while the files are named after its class,
// so one entity gives two files instead of the sixteen of a full run.
TEST(EntityGenerator, only_the_named_entities_with_a_custom_base_class)
{
    const QString out = testsupport::makeScratchDirectory("entitygen-base");
    QStringList arguments = notesArguments(out);
    arguments << "--entity"
              << "Label"
              << "--base-class"
              << "QMManagedObject"
              << "--base-header"
              << "core/QMManagedObject.h";
    ASSERT_EQ(runGenerator(arguments).exitCode, 0);
    const QMap<QString, QByteArray> files = filesIn(out);
    EXPECT_EQ(files.keys(), QStringList({ "_QMTestLabel.cpp", "_QMTestLabel.h" }));
    const QByteArray header = files.value("_QMTestLabel.h");
    // The base header must appear as a quoted include, and the base class in the class line below;
    // both checks print the whole header when they fail.
    EXPECT_TRUE(header.contains("#include \"core/QMManagedObject.h\"")) << header.constData();
    EXPECT_TRUE(header.contains("class QM_GENERATED_ENTITY_EXPORT _QMTestLabel : public QMManagedObject {"))
        << header.constData();
}

// Each case is one broken model or request. It must end with exit code 1, an error text holding
// the expected part and the model's file name, and no output directory.
TEST(EntityGenerator, malformed_models_fail_with_a_clear_message_and_write_nothing)
{
    // Wraps entity text in an otherwise valid model, so that the fault under test is the only one:
    // X becomes {"format": 1, "entities": [X]}.
    const auto model
        = [](const QString& entities) { return QStringLiteral(R"({"format": 1, "entities": [%1]})").arg(entities); };
    struct Case {
        const char* what;
        QString modelText;
        QStringList extraArguments;
        const char* message; // part of the error text
    };
    // The number 1e400 lies beyond the largest double, about 1.8e308, so both cases that use it
    // expect the same message as the text that breaks off in the middle. Cases that concern names
    // or types are well-formed JSON and must get past the parser to reach their own message.
    const std::vector<Case> cases = {
        { "not JSON", "{\"format\": 1, \"entities\": [", {}, "not valid JSON" },
        { "number out of range", R"({"format": 1e400, "entities": []})", {}, "not valid JSON" },
        { "default out of range",
            model(
                R"({"name": "A", "class": "QMA", "attributes": [{"name": "n", "type": "double", "default": 1e400}]})"),
            {}, "not valid JSON" },
        { "format of the wrong type", R"({"format": "x", "entities": []})", {}, "\"format\": 1" },
        { "base class of the wrong type", model(R"({"name": "A", "class": "QMA", "userInfo": {"baseClass": 5}})"), {},
            "user information \"baseClass\" must be a string" },
        { "declared type of the wrong type",
            model(R"({"name": "A", "class": "QMA", "attributes": [{"name": "z", "type": "transformable",
                  "valueTransformer": "T", "userInfo": {"cppType": ["QStringList"]}}]})"),
            {}, "user information \"cppType\" must be a string" },
        { "misspelt key", model(R"({"name": "A", "class": "QMA", "atributes": []})"), {}, "unknown key \"atributes\"" },
        { "class is no name", model(R"({"name": "A", "class": "QM A"})"), {}, "\"QM A\" is not a valid class name" },
        { "class is a C++ keyword", model(R"({"name": "A", "class": "delete"})"), {},
            "class \"delete\" is not a usable C++ class name" },
        { "class is a reserved name", model(R"({"name": "A", "class": "_QMA"})"), {},
            "class \"_QMA\" is not a usable C++ class name" },
        { "property hides a base member",
            model(R"({"name": "A", "class": "QMA", "attributes": [{"name": "entity", "type": "string"}]})"), {},
            "would hide the member entity" },
        { "two properties need one accessor",
            model(R"({"name": "A", "class": "QMA", "attributes": [{"name": "count", "type": "integer64"},
                  {"name": "countValue", "type": "integer64"}]})"),
            {}, "both need an accessor named countValue" },
        { "declared type on a plain attribute",
            model(R"({"name": "A", "class": "QMA", "attributes": [{"name": "n", "type": "string",
                  "userInfo": {"cppType": "QStringList"}}]})"),
            {}, "for transformable attributes only" },
        { "user information key is no C++ name", model(R"({"name": "A", "class": "QMA", "userInfo": {"my-key": "v"}})"),
            {}, "\"my-key\" is not a usable C++ name" },
        { "two entities with one class", model(R"({"name": "A", "class": "QMA"}, {"name": "B", "class": "QMA"})"), {},
            "already the class of entity \"A\"" },
        { "unknown entity asked for", model(R"({"name": "A", "class": "QMA"})"), { "--entity", "B" },
            "no entity \"B\"" },
    };
    for (const Case& c : cases) {
        const QString dir = testsupport::makeScratchDirectory("entitygen-bad");
        // The model lies beside the output path, not in it. The test never creates "out" itself,
        // so if it exists afterwards the generator made it.
        const QString modelPath = QDir(dir).filePath("Model.json");
        QFile f(modelPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.modelText.toUtf8());
        // Closing flushes the text, which the generator reads from another process.
        f.close();
        const QString output = QDir(dir).filePath("out");
        const GeneratorRun run
            = runGenerator(QStringList { "--model", modelPath, "--output", output } + c.extraArguments);
        // Exactly 1, not merely nonzero: a crash or a timeout comes back as -1 and must not pass
        // for a reported error.
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.errors.contains(c.message)) << c.what << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("Model.json")) << c.what << ": names the file";
        // Looks for the directory itself, so even an empty one left behind counts as a failure.
        EXPECT_FALSE(QFileInfo::exists(output)) << c.what << ": nothing written";
    }
}

} // namespace
