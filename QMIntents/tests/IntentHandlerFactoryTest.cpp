// The factory: every one of the twelve intents gets its own handler of its
// protocol, store-bound ones a private context of their own; anything else
// gets none.

#include "QMIntents/CreateTemplateEntryIntentHandler.h"
#include "QMIntents/IntentHandler.h"
#include "QMIntents/QMIntentArchive.h"
#include "QMIntents/StoreBoundIntentHandler.h"

#include "QMIntentsTestSupport.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"

namespace {

class IntentHandlerFactoryTest : public QMIntentsStoreTest { };

struct FactoryCase {
    QString intentClass;
    bool storeBound;
};

TEST_F(IntentHandlerFactoryTest, every_intent_gets_a_handler_of_its_own)
{
    const QList<FactoryCase> cases {
        { QStringLiteral("CreateEntryIntent"), true },
        { QStringLiteral("CreateTemplateEntryIntent"), true },
        { QStringLiteral("FindEntriesIntent"), true },
        { QStringLiteral("AppendToEntryIntent"), true },
        { QStringLiteral("ShowEntriesIntent"), true },
        { QStringLiteral("EditEntryIntent"), true },
        { QStringLiteral("OpenQuillmarkToNewEntryIntent"), true },
        { QStringLiteral("GetDailyPromptIntent"), false },
        { QStringLiteral("ShowTodayIntent"), false },
        { QStringLiteral("ShowDayIntent"), false },
        { QStringLiteral("RecordIntent"), true },
        { QStringLiteral("AnswerDailyPromptIntent"), false },
    };
    ASSERT_EQ(cases.size(), QMIntentClassNames().size());
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.intentClass.toStdString());
        const std::unique_ptr<QMIntent> intent = QMIntentFromArchive(c.intentClass, {});
        ASSERT_TRUE(intent);
        const auto first = IntentHandler::handlerFor(*intent, dataModel);
        const auto second = IntentHandler::handlerFor(*intent, dataModel);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        const auto* a = dynamic_cast<StoreBoundIntentHandler*>(first.get());
        const auto* b = dynamic_cast<StoreBoundIntentHandler*>(second.get());
        EXPECT_EQ(a != nullptr, c.storeBound);
        if (a && b) {
            EXPECT_NE(&a->context(), &b->context()) << "contexts are never shared";
            EXPECT_EQ(a->context().concurrencyType(), platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            EXPECT_EQ(a->dataModel(), dataModel);
        }
        // Without a data model only the handlers that need no store are made.
        EXPECT_EQ(IntentHandler::handlerFor(*intent, nullptr) != nullptr, !c.storeBound);
    }
    const auto templates = std::dynamic_pointer_cast<CreateTemplateEntryIntentHandler>(
        IntentHandler::handlerFor(CreateTemplateEntryIntent(), dataModel));
    ASSERT_TRUE(templates);
    EXPECT_EQ(&templates->journalResolver().context(), &templates->context());
}

class NotAnIntent : public QMIntent {
public:
    QString className() const override { return QStringLiteral("NotAnIntent"); }
};

TEST_F(IntentHandlerFactoryTest, a_class_the_framework_does_not_know_gets_none)
{
    EXPECT_FALSE(IntentHandler::handlerFor(NotAnIntent(), dataModel));
}

} // namespace
