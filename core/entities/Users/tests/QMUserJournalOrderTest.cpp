// Ordering the local journals after the account's journal order.

#include "core/entities/Users/QMUser.h"

#include "core/entities/Journals/tests/JournalTestSupport.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

using journaltest::JournalSpec;
using journaltest::makeJournal;
using journaltest::namesOf;
using platform::ManagedObjectContext;

namespace {

// Compared with the logged text as a whole, so a change to the wording in applyJournalOrder has to
// be made here too.
const QString kOrderMessage = QStringLiteral("User sync: Updating journal order");

// Builds a QVariantList rather than a QList<qint64>, so that the reader takes the path that checks
// each element.
QVariant integers(std::initializer_list<qint64> values)
{
    QVariantList list;
    for (qint64 value : values)
        list.append(value);
    return list;
}

class QMUserJournalOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level is shared by the process. It is set for the test so that a level left by other
        // code does not decide whether the info message appears, and it is saved for TearDown.
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelDefault);
        m_logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(m_logger);
    }
    void TearDown() override
    {
        // The logger and the level outlive the fixture, so both are undone here to keep later
        // tests unaffected.
        platform::Log::removeLogger(m_logger);
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }

    // Info messages of the core context that announce a reordering.
    int orderMessages()
    {
        // Messages still waiting in the log have to reach the recorder before they are counted.
        platform::Log::flush();
        int count = 0;
        for (const platform::LogMessage& message : m_logger->messages()) {
            if (message.message == kOrderMessage && message.context == QMLogContext && message.flag == QMLogFlagInfo)
                ++count;
        }
        // The total covers the whole test, so callers take it before and after a call and compare
        // the difference.
        return count;
    }

    static QList<qint32> sortOrders(const QList<QMJournal*>& journals)
    {
        QList<qint32> orders;
        for (QMJournal* journal : journals)
            orders.append(journal->sortOrderValue());
        return orders;
    }

    std::shared_ptr<testsupport::RecordingLogger> m_logger;
    unsigned long m_savedLevel = 0;
};

} // namespace

TEST_F(QMUserJournalOrder, journals_follow_the_combined_order_and_others_keep_their_place)
{
    struct Case {
        const char* label;
        QList<JournalSpec> journals; // sortOrders 10, 20, … in this order
        QVariant journalOrder;
        QVariant sharedJournalOrder;
        QStringList expected;
    };
    // Listed journals share out the places they already held, and unlisted ones stay put. In the
    // first case A, C, B hold places 1 to 3 and the order is 2, 1: B takes place 1, A takes place
    // 3 and C stays second. In the second case the combined order 12, 5, s1 fills places 1, 2 and
    // 4, around Local and Other. In the third the stray 2 voids the shared list, so S1 counts as
    // unlisted and keeps the middle.
    const QList<Case> cases {
        { "unlisted journal in the middle",
            { { .name = "A", .syncJournalID = "1" }, { .name = "C" }, { .name = "B", .syncJournalID = "2" } },
            integers({ 2, 1 }), QVariant(), { "B", "C", "A" } },
        { "personal then shared identifiers",
            { { .name = "J5", .syncJournalID = "5" }, { .name = "S1", .syncJournalID = "s1" }, { .name = "Local" },
                { .name = "J12", .syncJournalID = "12" }, { .name = "Other", .syncJournalID = "99" } },
            integers({ 12, 5 }), QStringList { "s1" }, { "J12", "J5", "Local", "S1", "Other" } },
        { "a mistyped shared order contributes nothing",
            { { .name = "J7", .syncJournalID = "7" }, { .name = "S1", .syncJournalID = "s1" },
                { .name = "J8", .syncJournalID = "8" } },
            integers({ 8, 7 }), QVariantList { QStringLiteral("s1"), 2 }, { "J8", "S1", "J7" } },
        { "the first occurrence of a repeated identifier counts",
            { { .name = "A", .syncJournalID = "1" }, { .name = "B", .syncJournalID = "2" } }, integers({ 2, 1, 2 }),
            QVariant(), { "B", "A" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        qint32 sortOrder = 0;
        for (JournalSpec spec : c.journals) {
            // Steps of ten make the later renumbering to 1, 2, 3 visible; starting from 1 could
            // hide that nothing was written.
            spec.sortOrder = (sortOrder += 10);
            makeJournal(context, spec);
        }
        QMUser* user = QMUser::insertInManagedObjectContext(&context);
        user->setUserID(QStringLiteral("u-1"));
        user->setValueForKey(QMUserAttributes::journalOrder(), c.journalOrder);
        user->setValueForKey(QMUserAttributes::sharedJournalOrder(), c.sharedJournalOrder);
        // Saving here means that the changes seen after the call come from the reordering alone.
        QMTestStore::save(context);
        // The lists are read in the form the store gives back.
        context.refreshObject(user, false);
        const int messagesBefore = orderMessages();

        user->applyJournalOrder();

        const QList<QMJournal*> journals = QMJournal::allJournalsInContext(context);
        EXPECT_EQ(namesOf(journals), c.expected);
        // Unlisted journals are renumbered as well, so the sort orders run from 1 without gaps.
        QList<qint32> numbered;
        for (qint32 i = 1; i <= qint32(journals.size()); ++i)
            numbered.append(i);
        EXPECT_EQ(sortOrders(journals), numbered);
        // One message per call is expected, however many journals move.
        EXPECT_EQ(orderMessages() - messagesBefore, 1);
        EXPECT_TRUE(context.hasChanges()) << "the caller saves";
    }
}

TEST_F(QMUserJournalOrder, the_combined_order_lists_personal_identifiers_as_decimal_text_first)
{
    QMTestStore store;
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    user->setValueForKey(QMUserAttributes::journalOrder(), integers({ 12, 5 }));
    user->setValueForKey(QMUserAttributes::sharedJournalOrder(), QStringList { "s1" });
    // The stored sequence is kept, not sorted: 12 stays before 5, and the shared identifiers
    // follow.
    EXPECT_EQ(user->combinedJournalOrder(), std::optional<QStringList>(QStringList { "12", "5", "s1" }));

    // A missing shared order just adds nothing; the personal part still gives a result.
    user->setValueForKey(QMUserAttributes::sharedJournalOrder(), QVariant());
    EXPECT_EQ(user->combinedJournalOrder(), std::optional<QStringList>(QStringList { "12", "5" }));

    // In turn: a missing list, a list of strings, a bare string and a number with a fraction. Each
    // makes the personal order unusable, and the result is then nullopt rather than an empty list.
    for (const QVariant& unusable : { QVariant(), QVariant(QVariantList { QStringLiteral("12") }),
             QVariant(QStringLiteral("12")), QVariant(QVariantList { 1.5 }) }) {
        user->setValueForKey(QMUserAttributes::journalOrder(), unusable);
        EXPECT_FALSE(user->combinedJournalOrder().has_value()) << unusable.typeName();
    }
}

TEST_F(QMUserJournalOrder, nothing_changes_without_a_usable_order_or_when_the_order_already_matches)
{
    struct Case {
        const char* label;
        QVariant journalOrder;
        QVariant sharedJournalOrder;
    };
    // A shared order alone would reorder: it counts only behind a personal one.
    const QList<Case> cases {
        { "no personal order", QVariant(), QStringList { "2", "1" } },
        { "personal order of strings", QVariantList { QStringLiteral("2"), QStringLiteral("1") },
            QStringList { "2", "1" } },
        { "already in order", integers({ 1, 2 }), QVariant() },
        { "already in order with the shared part", integers({ 1 }), QStringList { "2" } },
    };
    // In the last case 1 and the shared 2 combine to 1, 2, which A and B already follow in places
    // 1 and 3, so there is nothing to do. In the first two cases the shared order would put B
    // before A if it were used without a usable personal one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        makeJournal(context, { .name = "A", .sortOrder = 10, .syncJournalID = "1" });
        makeJournal(context, { .name = "C", .sortOrder = 20 });
        makeJournal(context, { .name = "B", .sortOrder = 30, .syncJournalID = "2" });
        QMUser* user = QMUser::insertInManagedObjectContext(&context);
        user->setValueForKey(QMUserAttributes::journalOrder(), c.journalOrder);
        user->setValueForKey(QMUserAttributes::sharedJournalOrder(), c.sharedJournalOrder);
        // Without this save the inserted objects would themselves count as changes, and the final
        // hasChanges check could not hold.
        QMTestStore::save(context);
        const int messagesBefore = orderMessages();

        user->applyJournalOrder();

        const QList<QMJournal*> journals = QMJournal::allJournalsInContext(context);
        EXPECT_EQ(namesOf(journals), (QStringList { "A", "C", "B" }));
        // The spaced values must remain: an order that already matches is not renumbered to 1, 2,
        // 3.
        EXPECT_EQ(sortOrders(journals), (QList<qint32> { 10, 20, 30 }));
        EXPECT_EQ(orderMessages() - messagesBefore, 0);
        EXPECT_FALSE(context.hasChanges());
    }
}

TEST_F(QMUserJournalOrder, pending_journal_changes_survive_the_reordering)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* a = makeJournal(context, { .name = "A", .sortOrder = 1, .syncJournalID = "1" });
    makeJournal(context, { .name = "B", .sortOrder = 2, .syncJournalID = "2" });
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    user->setValueForKey(QMUserAttributes::journalOrder(), integers({ 2, 1 }));
    QMTestStore::save(context);
    // The rename is left unsaved on purpose. Reordering by way of a refresh or rollback of the
    // journals would lose it.
    a->setName(QStringLiteral("A renamed"));

    user->applyJournalOrder();

    EXPECT_EQ(namesOf(QMJournal::allJournalsInContext(context)), (QStringList { "B", "A renamed" }));
    // The object held since before the call shows the new value, so the reordering reached this
    // same instance.
    EXPECT_EQ(a->sortOrderValue(), 2);
}

TEST_F(QMUserJournalOrder, a_private_context_is_entered_by_the_call_itself)
{
    QMTestStore store;
    auto context = store.newPrivateContext();
    QMUser* user = nullptr;
    // Objects of a private context may be used only on its queue, so the set-up runs inside
    // performAndWait.
    context->performAndWait([&] {
        makeJournal(*context, { .name = "A", .sortOrder = 1, .syncJournalID = "1" });
        makeJournal(*context, { .name = "B", .sortOrder = 2, .syncJournalID = "2" });
        user = QMUser::insertInManagedObjectContext(context.get());
        user->setValueForKey(QMUserAttributes::journalOrder(), integers({ 2, 1 }));
    });

    // Called from outside the queue, so applyJournalOrder has to enter the context itself. Nothing
    // has been saved, so it also has to work on pending insertions.
    user->applyJournalOrder();

    QStringList names;
    // The names leave the block as plain strings, which can be compared on this thread, unlike the
    // journals themselves.
    context->performAndWait([&] { names = namesOf(QMJournal::allJournalsInContext(*context)); });
    EXPECT_EQ(names, (QStringList { "B", "A" }));
}
