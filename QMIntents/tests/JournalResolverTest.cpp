// Journals, entries and templates as intent objects and back, the journal
// choices, and journal resolution by identifier, then by name.

#include "QMIntents/JournalResolver.h"
#include "QMIntents/QMIntentObjectConversions.h"

#include "QMIntentsTestSupport.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Templates/QMTemplate.h"

namespace {

class JournalResolverTest : public QMIntentsStoreTest {
protected:
    QMJournalIntentResolutionResult resolve(const std::optional<QMJournalIntent>& journal)
    {
        auto context
            = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        JournalResolver resolver(*context);
        std::optional<QMJournalIntentResolutionResult> answer;
        resolver.resolveJournal(journal, [&](QMJournalIntentResolutionResult result) { answer = result; });
        EXPECT_TRUE(answer.has_value()) << "the completion runs before the call returns";
        return answer.value_or(QMJournalIntentResolutionResult::needsValue());
    }
};

TEST_F(JournalResolverTest, a_renamed_journal_still_resolves_by_its_identifier)
{
    QMJournal* journal = savedJournal(QStringLiteral("Travel"));
    const QMJournalIntent chosen = QMJournalIntentFromJournal(*journal);
    ASSERT_TRUE(chosen.identifier && !chosen.identifier->isEmpty());
    EXPECT_EQ(chosen.displayString, QStringLiteral("Travel"));
    journal->setName(QStringLiteral("Trips"));
    save();

    const QMJournalIntentResolutionResult result = resolve(chosen);
    EXPECT_EQ(result.kind, QMResolutionKind::success);
    EXPECT_EQ(result.value, chosen) << "the given object itself";
    EXPECT_EQ(QMExistingJournal(chosen, main()), journal);
}

TEST_F(JournalResolverTest, a_deleted_journal_falls_back_to_another_of_its_name)
{
    QMJournal* gone = savedJournal(QStringLiteral("Home"));
    QMJournal* other = savedJournal(QStringLiteral("Garden"));
    QMJournalIntent stale = QMJournalIntentFromJournal(*gone);
    stale.displayString = QStringLiteral("Garden");
    main().deleteObject(gone);
    save();

    const QMJournalIntentResolutionResult result = resolve(stale);
    ASSERT_EQ(result.kind, QMResolutionKind::success);
    EXPECT_EQ(result.value, QMJournalIntentFromJournal(*other)) << "with that journal's own identifier";
}

TEST_F(JournalResolverTest, resolution_answers_success_or_not_required_and_never_asks)
{
    savedJournal(QStringLiteral("Same"), false, 2);
    QMJournal* first = savedJournal(QStringLiteral("Same"), false, 1);
    QMJournalIntent byName;
    byName.displayString = QStringLiteral("Same");
    const QMJournalIntentResolutionResult twin = resolve(byName);
    ASSERT_EQ(twin.kind, QMResolutionKind::success);
    EXPECT_EQ(twin.value, QMJournalIntentFromJournal(*first)) << "the first in journal order";

    QMJournalIntent unknown;
    unknown.identifier = QStringLiteral("not an address");
    unknown.displayString = QStringLiteral("same"); // names match exactly, letter case included
    EXPECT_EQ(resolve(unknown).kind, QMResolutionKind::notRequired);
    EXPECT_EQ(resolve(std::nullopt).kind, QMResolutionKind::notRequired);
}

TEST_F(JournalResolverTest, the_choices_list_visible_journals_with_any_first_where_asked)
{
    EXPECT_TRUE(QMVisibleJournalIntents(main()).isEmpty());
    const QList<QMJournalIntent> onlyAny = QMVisibleJournalIntents(main(), true);
    ASSERT_EQ(onlyAny.size(), 1);
    EXPECT_FALSE(onlyAny[0].identifier.has_value());
    EXPECT_EQ(onlyAny[0].displayString, QStringLiteral("Any"));

    savedJournal(QStringLiteral("B"), false, 2);
    savedJournal(QStringLiteral("A"), false, 1);
    savedJournal(QStringLiteral("Secret"), true, 0);
    auto context = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    JournalResolver resolver(*context);
    QStringList names;
    resolver.provideJournalOptionsCollection(
        [&](QMObjectCollection<QMJournalIntent> collection, std::optional<QString> error) {
            EXPECT_FALSE(error.has_value());
            ASSERT_EQ(collection.sections.size(), 1);
            EXPECT_FALSE(collection.sections[0].title.has_value());
            for (const QMJournalIntent& journal : collection.allItems())
                names.append(journal.displayString);
        });
    EXPECT_EQ(names, (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    QStringList withAny;
    QMProvideJournalOptionsWithAny(*context, [&](QList<QMJournalIntent> journals, std::optional<QString>) {
        for (const QMJournalIntent& journal : journals)
            withAny.append(journal.displayString);
    });
    EXPECT_EQ(withAny, (QStringList { QStringLiteral("Any"), QStringLiteral("A"), QStringLiteral("B") }));
}

TEST_F(JournalResolverTest, entries_and_templates_become_objects_that_lead_back_to_them)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
    entry->setCreationDate(QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC), QTimeZone("Europe/Vienna"));
    save();
    const QMEntryIntent object = QMEntryIntentFromEntry(*entry, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(object.identifier, entry->uuid());
    EXPECT_TRUE(object.displayString.contains(QStringLiteral("Mar 5, 2024"))) << object.displayString.toStdString();
    EXPECT_TRUE(object.displayString.contains(QStringLiteral("3:30"))) << "read in the entry's zone";
    EXPECT_EQ(QMExistingEntry(object, main()), entry);

    QMEntry* bare = QMEntry::insertInManagedObjectContext(&main());
    bare->setUuid(QString());
    bare->setCreationDate(QDateTime());
    const QMEntryIntent bareObject = QMEntryIntentFromEntry(*bare);
    EXPECT_FALSE(bareObject.identifier.has_value());
    EXPECT_TRUE(bareObject.displayString.isEmpty());
    EXPECT_EQ(QMExistingEntry(bareObject, main()), nullptr);

    QMTemplate* titled = QMTemplate::insertInManagedObjectContext(&main());
    titled->setTitle(QStringLiteral("Gratitude"));
    QMTemplate* untitled = QMTemplate::insertInManagedObjectContext(&main());
    untitled->setUuid(QString());
    save();
    const QMTemplateIntent titledObject = QMTemplateIntentFromTemplate(*titled);
    EXPECT_EQ(titledObject.displayString, QStringLiteral("Gratitude"));
    EXPECT_EQ(QMExistingTemplate(titledObject, main()), titled);
    const QMTemplateIntent untitledObject = QMTemplateIntentFromTemplate(*untitled);
    EXPECT_EQ(untitledObject.identifier, QStringLiteral(""));
    EXPECT_EQ(untitledObject.displayString, QStringLiteral("Untitled"));
    EXPECT_EQ(QMExistingTemplate(untitledObject, main()), nullptr);
}

} // namespace
