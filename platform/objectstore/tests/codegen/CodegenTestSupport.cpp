// The generated-class tests' coordinator on the test model with one in-memory store, and main-queue
// contexts.
#include "CodegenTestSupport.h"

#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/model/ValueTransformer.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace platform;

namespace codegentest {

namespace {

// String lists as JSON arrays.
class StringListTransformer : public ValueTransformer {
public:
    // A list such as { "a", "b c" } becomes the bytes ["a","b c"], and an invalid value becomes an
    // empty array.
    QMResult<QByteArray> transformedValue(const QVariant& value) const override
    {
        return QJsonDocument(QJsonArray::fromStringList(value.toStringList())).toJson(QJsonDocument::Compact);
    }
    // Bytes that do not parse give an empty document, so the result is then an empty list and not
    // an error.
    QMResult<QVariant> reverseTransformedValue(const QByteArray& data) const override
    {
        QStringList list;
        for (const QJsonValue& v : QJsonDocument::fromJson(data).array())
            list.append(v.toString());
        return QVariant(list);
    }
};

ManagedObjectModel loadNotesModel()
{
    // Registered ahead of the model, so the name is known before any caller of notesModel() gets a
    // model to use.
    ValueTransformer::setValueTransformer(
        std::make_shared<StringListTransformer>(), QStringLiteral("NotesStringListTransformer"));
    QMResult<ManagedObjectModel> model = modelFromFile(QStringLiteral(QM_NOTES_MODEL_PATH));
    // qFatal ends the process, so the return below is reached only with a model.
    if (!model)
        qFatal("cannot read the test model: %s", qPrintable(model.error().description()));
    return *model;
}

} // namespace

const ManagedObjectModel& notesModel()
{
    // Loaded on the first call and then shared by the coordinators of all tests in the process.
    static const ManagedObjectModel model = loadNotesModel();
    return model;
}

NotesStoreTest::NotesStoreTest()
    : coordinator(notesModel())
{
}

void NotesStoreTest::SetUp()
{
    // Static, because gtest makes a new fixture for each test: the first gets notes-1, the next
    // notes-2.
    static int counter = 0;
    const QString path = QStringLiteral("/dev/null/notes-%1").arg(++counter);
    QMResult<std::shared_ptr<PersistentStore>> store = coordinator.addPersistentStore(SQLiteStoreType, path, {});
    ASSERT_TRUE(store.ok()) << store.error().description().toStdString();
}

std::unique_ptr<ManagedObjectContext> NotesStoreTest::newContext()
{
    // Contexts share the fixture's coordinator, so one can read what another saved, and they must
    // be gone before it is.
    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    return context;
}

void NotesStoreTest::saveOrFail(ManagedObjectContext& context)
{
    // A failed assertion leaves only this helper; the calling test runs on.
    const QMStatus saved = context.save();
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
}

} // namespace codegentest
