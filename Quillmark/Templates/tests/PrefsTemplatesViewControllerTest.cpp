// The Templates pane: the empty list, order and entry counts, removal, new and edited templates,
// and a new entry from a template.
#include "Quillmark/Templates/PrefsTemplatesViewController.h"

#include "Quillmark/Templates/QMXPrefsTemplatesModel.h"
#include "Quillmark/Templates/QMXTemplateEditorWindowController.h"
#include "TemplateTestSupport.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace templatetest;

namespace {

// Runs the Templates pane inside a test window and checks its list, buttons, row menu and editor
// sheet against the fixture's store. The pane works in a context of its own and the tests in
// context(); both share one coordinator, so a change crosses from one side to the other only
// through a save. Tests therefore save their templates before makePane(), and call settle() after
// an action before they read the result. What the pane asks of the rest of the application arrives
// through the callbacks of its environment and is kept in the fixture's fields.
class PrefsTemplatesTest : public TemplateStoreFixture {
protected:
    // The pane goes first, because its callbacks capture this fixture and its context sits on the
    // fixture's store.
    void TearDown() override
    {
        pane.reset();
        TemplateStoreFixture::TearDown();
    }
    // Rows that a test expects from the start must be saved before this call. The returned
    // reference is valid until the next makePane() or TearDown.
    PrefsTemplatesViewController& makePane()
    {
        PrefsTemplatesViewController::Environment environment;
        // Unsaved objects of context() are invisible in this context, and the pane's unsaved edits
        // are invisible in context(). That lets a test tell a saved change from a pending one.
        environment.makeTemplateContext = [this]() -> std::unique_ptr<platform::ManagedObjectContext> {
            auto context
                = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
            context->setPersistentStoreCoordinator(&store->coordinator());
            context->setName(QStringLiteral("Template creation context"));
            // When a save meets a conflict, the properties changed in this context win over the
            // stored ones.
            context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
            return context;
        };
        environment.mainContext = [this]() -> platform::ManagedObjectContext* { return &context(); };
        // Read at the time of the call, so a test can change frontJournals between two clicks and
        // keep the same pane.
        environment.frontWindowJournals = [this] { return frontJournals; };
        environment.showEntries = [this](const QList<QMEntry*>& entries) { shownEntries = entries; };
        environment.openEntryWindow = [this](QMEntry* entry, QWidget* beside) {
            openedEntry = entry;
            openedBeside = beside;
        };
        pane = std::make_unique<PrefsTemplatesViewController>(environment);
        // The view needs a real window around it: the new-entry test expects that window to be
        // handed over as `beside`.
        pane->view()->setParent(&parentWindow);
        parentWindow.setCentralWidget(pane->view());
        settle();
        // Attached after the first load has settled. From here on, a change that breaks the item
        // model contract, such as rows removed without the matching signals, ends the run at once.
        tester = std::make_unique<QAbstractItemModelTester>(
            pane->tableView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *pane;
    }
    void selectRow(int row)
    {
        pane->tableView()->selectRow(row);
        settle();
    }
    // A managed object belongs to one context, so the pane must be given its own object for the
    // template. The uuid is what both contexts have in common.
    QMTemplate* paneTemplate(QMTemplate* mainTemplate)
    {
        return QMTemplate::templateWith(mainTemplate->uuid(), pane->context());
    }
    // Reads the pane's own list, not the table model, so a test that also checks rowCount()
    // compares two sources.
    QStringList titles() const
    {
        QStringList result;
        for (QMTemplate* t : pane->templates())
            result << t->title();
        return result;
    }
    // Leaves the entry unsaved in context(); the caller saves, and must do so before the pane can
    // count it.
    QMEntry* makeEntryFrom(QMTemplate* t)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(work);
        entry->setTemplate(t);
        return entry;
    }

    std::unique_ptr<PrefsTemplatesViewController> pane;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // An empty set stands for a front window without journals.
    QSet<QMJournal*> frontJournals;
    // Holds the entries of the latest request only, since the callback assigns and does not
    // append.
    QList<QMEntry*> shownEntries;
    QMEntry* openedEntry = nullptr;
    QWidget* openedBeside = nullptr;
};

} // namespace

// The store holds one template here, so an empty list proves that suggested templates are filtered
// out.
TEST_F(PrefsTemplatesTest, with_no_templates_the_list_is_empty_and_the_actions_are_off)
{
    // Gallery templates never show in the list.
    QMTemplate* suggested = QMTemplate::insertInManagedObjectContext(&context());
    suggested->setIsSuggested(true);
    QMTestStore::save(context());
    auto& p = makePane();
    EXPECT_EQ(p.tableView()->model()->rowCount(), 0);
    for (QPushButton* button : p.templateActionButtons())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // A new template needs no selected row, so this button stays on while the row actions are off.
    EXPECT_TRUE(p.newTemplateButton()->isEnabled());
    EXPECT_EQ(PrefsTemplatesViewController::prefLocalizedDisplayName(), QStringLiteral("Templates"));
}

TEST_F(PrefsTemplatesTest, lists_templates_in_order_with_their_entry_counts_and_enables_by_entries)
{
    QMTemplate* first = makeTemplate(QStringLiteral("First"));
    first->setOrder(1);
    QMTemplate* second = makeTemplate(QStringLiteral("Second"));
    second->setOrder(2);
    // Both entries go to the second template, so the counts differ by row: 0 for First and 2 for
    // Second.
    makeEntryFrom(second);
    makeEntryFrom(second);
    QMTestStore::save(context());
    auto& p = makePane();
    EXPECT_EQ(titles(), (QStringList { "First", "Second" }));
    QAbstractItemModel* model = p.tableView()->model();
    EXPECT_EQ(model->index(0, QMXPrefsTemplatesModel::CountColumn).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(model->index(1, QMXPrefsTemplatesModel::CountColumn).data().toString(), QStringLiteral("2"));

    selectRow(0);
    EXPECT_TRUE(p.editButton()->isEnabled());
    EXPECT_TRUE(p.removeButton()->isEnabled());
    EXPECT_TRUE(p.newEntryButton()->isEnabled());
    // First has no entries, so there is nothing to view, although the other three row actions are
    // on.
    EXPECT_FALSE(p.viewEntriesButton()->isEnabled());
    selectRow(1);
    EXPECT_TRUE(p.viewEntriesButton()->isEnabled());

    // The selection was last set to row 1, so the case for clicked row 0 shows that the menu
    // follows the clicked row and not the selection. A clicked row of -1 means no row, which turns
    // even editing off.
    const struct {
        int clickedRow;
        bool viewEntries;
        bool edit;
    } menus[] = { { 0, false, true }, { 1, true, true }, { -1, false, false } };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.clickedRow);
        p.setClickedRow(m.clickedRow);
        EXPECT_EQ(p.validateMenuItem(p.viewEntriesMenuItem()), m.viewEntries);
        EXPECT_EQ(p.validateMenuItem(p.rowMenu()->actions().at(0)), m.edit);
    }

    p.setClickedRow(1);
    p.viewEntriesMenuItem()->trigger();
    EXPECT_EQ(shownEntries.size(), 2);
    // The entries handed over are objects of the main context, not the pane's own objects for
    // them.
    EXPECT_EQ(shownEntries.first()->managedObjectContext(), &context());
}

TEST_F(PrefsTemplatesTest, remove_deletes_at_once_and_the_list_follows)
{
    makeTemplate(QStringLiteral("Keep"))->setOrder(1);
    makeTemplate(QStringLiteral("Drop"))->setOrder(2);
    QMTestStore::save(context());
    auto& p = makePane();
    // Called directly, because a click on a disabled button would not reach the method and the
    // case without a selection would go untested.
    p.removeTemplate(p.removeButton());
    EXPECT_EQ(titles().size(), 2) << "no row selected: nothing happens";
    selectRow(1);
    QTest::mouseClick(p.removeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(titles(), (QStringList { "Keep" }));
    // A clean pane context alone could also mean a rollback. The query through context() below
    // shows that the deletion reached the store.
    EXPECT_FALSE(p.context().hasChanges()) << "saved";
    EXPECT_EQ(QMTemplate::sortedUserCreatedTemplates(nullptr, context()).size(), 1) << "gone from the store";
}

TEST_F(PrefsTemplatesTest, a_new_template_made_in_the_editor_is_saved_and_listed)
{
    auto& p = makePane();
    QTest::mouseClick(p.newTemplateButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(p.editorController());
    p.editorController()->templateNameField()->setText(QStringLiteral("Morning pages"));
    QTest::mouseClick(p.editorController()->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(titles(), (QStringList { "Morning pages" }));
    // The editor itself leaves its changes unsaved, so a clean context here means that the pane
    // saved once the sheet had ended.
    EXPECT_FALSE(p.context().hasChanges());

    // Editing it by double-click, then cancelling, changes nothing.
    p.setClickedRow(0);
    // Passing the table as the sender stands for the double-click, which is why the clicked row is
    // set first.
    p.editTemplate(p.tableView());
    settle();
    ASSERT_TRUE(p.editorController());
    p.editorController()->templateNameField()->setText(QStringLiteral("Changed"));
    QTest::mouseClick(p.editorController()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(titles(), (QStringList { "Morning pages" }));
}

TEST_F(PrefsTemplatesTest, a_new_template_cancelled_in_the_editor_leaves_no_row_behind)
{
    auto& p = makePane();
    QTest::mouseClick(p.newTemplateButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(p.editorController());
    p.editorController()->templateNameField()->setText(QStringLiteral("Never kept"));
    QTest::mouseClick(p.editorController()->cancelButton(), Qt::LeftButton);
    settle();
    // A row left for the discarded template could be edited and "saved"
    // into a template the store never gets.
    EXPECT_EQ(p.tableView()->model()->rowCount(), 0);
    EXPECT_TRUE(titles().isEmpty()) << titles().join(QStringLiteral(", ")).toStdString();
    // The template inserted for the editor is gone from the context too, so a later save cannot
    // bring it back.
    EXPECT_FALSE(p.context().hasChanges());
}

TEST_F(PrefsTemplatesTest, editing_a_suggested_template_edits_a_copy_and_cancel_leaves_nothing)
{
    QMTemplate* suggested = QMTemplate::insertInManagedObjectContext(&context());
    suggested->setIsSuggested(true);
    suggested->setGalleryTemplateName(QStringLiteral("Gallery"));
    QMTestStore::save(context());
    auto& p = makePane();
    // The click must carry an object of the pane's context, and the suggested template was made in
    // context().
    QMTemplate* own = paneTemplate(suggested);
    ASSERT_TRUE(own);
    p.clicked(own);
    settle();
    ASSERT_TRUE(p.editorController());
    // The editor holds a different object, so typing in it cannot alter the gallery's template.
    EXPECT_NE(p.editorController()->editedTemplate(), own);
    EXPECT_FALSE(p.editorController()->editedTemplate()->isSuggestedValue());
    QTest::mouseClick(p.editorController()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p.context().hasChanges());
    EXPECT_TRUE(QMTemplate::sortedUserCreatedTemplates(nullptr, p.context()).isEmpty());
}

TEST_F(PrefsTemplatesTest, a_new_entry_carries_the_template_and_goes_to_the_right_journal)
{
    // Early is made with 0 and Unordered gets no sort order, which gives the cases below a first
    // journal and a last one.
    QMJournal* early = makeJournal(QStringLiteral("Early"), 0, QStringLiteral("SYNC-EARLY"));
    QMJournal* unordered = QMJournal::insertInManagedObjectContext(&context());
    unordered->setName(QStringLiteral("Unordered"));
    QMTemplate* visible = makeTemplate(QStringLiteral("Visible"), home);
    visible->setOrder(1);
    visible->setTags({ QStringLiteral("daily") });
    visible->setRichTextJSON(
        QMEditorRichTextSerialization::JSONString(platform::AttributedString(QStringLiteral("Today I"))));
    QMTemplate* hidden = makeTemplate(QStringLiteral("Hidden"), secret);
    hidden->setOrder(2);
    QMTestStore::save(context());
    auto& p = makePane();

    // Row 0 is the template of Home, a visible journal, so the front journals are ignored. Row 1
    // belongs to the hidden Secret, so the front journals decide: of Unordered, Work and Early it
    // is Early, and without Early it is Work.
    const struct {
        const char* name;
        int row;
        QSet<QMJournal*> front;
        QMJournal* expected;
    } cases[] = {
        { "the template's visible journal", 0, { work, early }, home },
        { "a hidden journal: the front window's first by sort order", 1, { unordered, work, early }, early },
        { "one with a sort order before one without", 1, { unordered, work }, work },
        { "no front window journals: the default journal", 1, {}, QMJournal::defaultJournalInContext(context()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontJournals = c.front;
        // Cleared for each case, so that an entry left from the case before cannot pass for a new
        // one.
        openedEntry = nullptr;
        selectRow(c.row);
        QTest::mouseClick(p.newEntryButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(openedEntry);
        EXPECT_EQ(openedBeside, parentWindow.window());
        EXPECT_EQ(openedEntry->managedObjectContext(), &context());
        EXPECT_FALSE(context().hasChanges()) << "saved at once";
        EXPECT_EQ(openedEntry->journal(), c.expected);
        // The entry keeps its link to the template even when the template's own journal was passed
        // over.
        EXPECT_EQ(openedEntry->template_(), c.row == 0 ? visible : hidden);
    }
    // The first case's entry carries the template's tags and body.
    const QList<QMEntry*> fromVisible = visible->entries();
    // Only the first of the four cases uses row 0, so exactly one entry comes from this template.
    ASSERT_EQ(fromVisible.size(), 1);
    ASSERT_EQ(fromVisible.first()->tags().size(), 1);
    EXPECT_EQ(fromVisible.first()->tags().first()->name(), QStringLiteral("daily"));
    EXPECT_EQ(fromVisible.first()->richTextJSON(), visible->richTextJSON());
}

TEST_F(PrefsTemplatesTest, a_template_saved_in_another_context_reaches_the_list)
{
    auto& p = makePane();
    EXPECT_TRUE(titles().isEmpty());
    // Made after the pane is open and saved in the other context. The test asks for no reload, so
    // the pane has to notice the save itself.
    makeTemplate(QStringLiteral("From elsewhere"));
    QMTestStore::save(context());
    settle();
    EXPECT_EQ(titles(), (QStringList { "From elsewhere" }));
    EXPECT_EQ(p.tableView()->model()->rowCount(), 1);
}
