// The template editor: a new template, the journals offered and selected, what Save stores, journal
// references, and Cancel leaving the template unchanged.
#include "Quillmark/Templates/QMXTemplateEditorWindowController.h"

#include "Quillmark/Templates/QMXTagTokenField.h"
#include "TemplateTestSupport.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"

#include "platform/ui/testing/FakeUiClock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

using namespace templatetest;

namespace {

// Opens the template editor as a sheet over the test window and compares what its controls show
// with what Save or Cancel leaves in the template. The editor works directly in the fixture's
// context, so a test can read the result from the very object it passed to open(). Save writes the
// fields into the template but does not save the context, while Cancel leaves the context without
// changes. Both end the sheet, and the answer arrives in `response`. Delayed work in the editor
// runs on a fake clock, which a test moves by hand.
QStringList selectorTitles(QComboBox* box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles << box->itemText(i);
    return titles;
}

class QMXTemplateEditorTest : public TemplateStoreFixture {
protected:
    // Opens the editor on `t` as a sheet over the test window; the response
    // lands in `response`.
    QMXTemplateEditorWindowController& open(QMTemplate* t)
    {
        // A second call in one test destroys the editor before it, so a reference from an earlier
        // open() is no longer valid.
        editor = std::make_unique<QMXTemplateEditorWindowController>(t, context());
        // Set before the sheet begins, so that nothing is timed by the real clock.
        editor->setClock(&clock);
        EXPECT_TRUE(editor->beginSheet(&parentWindow, [this](platform::ModalResponse r) { response = r; }));
        settle();
        return *editor;
    }
    void TearDown() override
    {
        // The editor holds a pointer to the clock and works in the fixture's context, so it goes
        // before either of them.
        editor.reset();
        TemplateStoreFixture::TearDown();
    }

    platform::uitest::FakeUiClock clock;
    std::unique_ptr<QMXTemplateEditorWindowController> editor;
    // Empty until the sheet ends, which tells a sheet that never ended from one that was saved or
    // cancelled.
    std::optional<platform::ModalResponse> response;
};

} // namespace

TEST_F(QMXTemplateEditorTest, a_new_template_opens_empty_and_lists_the_visible_journals)
{
    QMTemplate* t = QMTemplate::createUserCreatedTemplateWithOrder(context());
    auto& e = open(t);
    EXPECT_TRUE(e.templateNameField()->text().isEmpty());
    EXPECT_TRUE(e.tagsTokenField()->tokens().isEmpty());
    EXPECT_EQ(e.journalSelector()->currentIndex(), 0);
    // Secret is missing because it is hidden. None takes index 0, so the journals start at 1.
    EXPECT_EQ(selectorTitles(e.journalSelector()), (QStringList { "None", "Work", "Home" }));
    // Trimmed, so that a body holding nothing but a line break still counts as empty.
    EXPECT_TRUE(e.templateEditorView()->textStorage().string().trimmed().isEmpty());
    EXPECT_EQ(e.templateEditorView()->context(), &context());
}

TEST_F(QMXTemplateEditorTest, the_template_of_a_hidden_journal_still_offers_it)
{
    QMTemplate* t = makeTemplate(QStringLiteral("Diary"), secret);
    t->setTags({ QStringLiteral("one"), QStringLiteral("two") });
    t->setRichTextJSON(
        QMEditorRichTextSerialization::JSONString(platform::AttributedString(QStringLiteral("Morning\nNotes"))));
    auto& e = open(t);
    // The hidden journal is offered only because this template belongs to it, and it comes after
    // the visible ones.
    EXPECT_EQ(selectorTitles(e.journalSelector()), (QStringList { "None", "Work", "Home", "Secret" }));
    EXPECT_EQ(e.journalSelector()->currentText(), QStringLiteral("Secret"));
    EXPECT_EQ(e.templateNameField()->text(), QStringLiteral("Diary"));
    EXPECT_EQ(e.tagsTokenField()->tokens(), (QStringList { "one", "two" }));
    EXPECT_TRUE(e.templateEditorView()->textStorage().string().contains(QStringLiteral("Morning")));
}

TEST_F(QMXTemplateEditorTest, journal_is_selected_by_what_the_template_resolves_to)
{
    // The sync identifier finds the journal first and the name serves when there is none. Old Home
    // with SYNC-HOME shows Home, and Save brings the stored name up to date; Work without an
    // identifier gains SYNC-WORK. A journal that cannot be found shows None, yet Save must not
    // erase its references.
    const struct {
        const char* name;
        QString storedName;
        QString storedSyncID;
        QString shown;
        QString savedName; // after Save without touching the selector
        QString savedSyncID;
    } cases[] = {
        { "current references", "Home", "SYNC-HOME", "Home", "Home", "SYNC-HOME" },
        // The journal was renamed since: the sync identifier still finds it.
        { "stale name", "Old Home", "SYNC-HOME", "Home", "Home", "SYNC-HOME" },
        { "name only", "Work", "", "Work", "Work", "SYNC-WORK" },
        // Names a journal this store lacks: shown as None, kept on Save.
        { "unknown journal", "Elsewhere", "SYNC-ELSEWHERE", "None", "Elsewhere", "SYNC-ELSEWHERE" },
        { "no journal", "", "", "None", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMTemplate* t = makeTemplate(QString::fromLatin1(c.name));
        t->setJournalName(c.storedName);
        t->setJournalSyncID(c.storedSyncID);
        // Cleared for each case, or the OK of the case before would satisfy the check below.
        response.reset();
        auto& e = open(t);
        EXPECT_EQ(e.journalSelector()->currentText(), c.shown);
        QTest::mouseClick(e.saveButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(response, platform::ModalResponseOK);
        EXPECT_EQ(t->journalName(), c.savedName);
        EXPECT_EQ(t->journalSyncID(), c.savedSyncID);
    }
}

TEST_F(QMXTemplateEditorTest, save_stores_the_fields_and_choosing_none_clears_the_journal)
{
    QMTemplate* t = makeTemplate(QStringLiteral("Old"), work);
    auto& e = open(t);
    e.templateNameField()->setText(QStringLiteral("Evening review"));
    e.tagsTokenField()->setTokens({ QStringLiteral("evening"), QStringLiteral("review") });
    e.templateEditorView()->setAttributedString(platform::AttributedString(QStringLiteral("What went well?")));
    // An actual change from Work to None, so the references are cleared. A selector that merely
    // shows None for an unknown journal and is left alone keeps them.
    e.journalSelector()->setCurrentIndex(0);
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(response, platform::ModalResponseOK);
    EXPECT_EQ(t->title(), QStringLiteral("Evening review"));
    EXPECT_EQ(t->tags(), (QStringList { "evening", "review" }));
    // All three are checked, because a name or identifier left behind could still lead back to the
    // old journal.
    EXPECT_EQ(t->journal(), nullptr);
    EXPECT_TRUE(t->journalName().isEmpty());
    EXPECT_TRUE(t->journalSyncID().isEmpty());
    // The first line is marked as no header, as the template formatter does.
    EXPECT_TRUE(t->richTextJSON().contains(QStringLiteral("\"header\":0"))) << t->richTextJSON().toStdString();
    // Read back through the serializer, so the text is compared without depending on the layout of
    // the JSON.
    const auto body = QMEditorRichTextSerialization::attributedString(t->richTextJSON());
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->string().contains(QStringLiteral("What went well?")));
    EXPECT_TRUE(context().hasChanges()) << "the opener saves, not the editor";
}

TEST_F(QMXTemplateEditorTest, choosing_another_journal_stores_both_references)
{
    QMTemplate* t = makeTemplate(QStringLiteral("Trip"), work);
    auto& e = open(t);
    // Looked up by title, so the test does not depend on the position of Home in the list.
    e.journalSelector()->setCurrentIndex(e.journalSelector()->findText(QStringLiteral("Home")));
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(t->journal(), home);
    // Both references must change together: with Home's name but Work's identifier, the template
    // would still resolve to Work.
    EXPECT_EQ(t->journalSyncID(), QStringLiteral("SYNC-HOME"));
    EXPECT_EQ(t->journalName(), QStringLiteral("Home"));
}

TEST_F(QMXTemplateEditorTest, cancel_leaves_the_template_as_it_was)
{
    QMTemplate* t = makeTemplate(QStringLiteral("Keep"), work);
    t->setTags({ QStringLiteral("a") });
    // Saved first, so that the template itself survives Cancel and the clean context at the end
    // can only mean that the edits are gone.
    QMTestStore::save(context());
    auto& e = open(t);
    e.templateNameField()->setText(QStringLiteral("Changed"));
    e.tagsTokenField()->setTokens({ QStringLiteral("b") });
    e.journalSelector()->setCurrentIndex(0);
    QTest::mouseClick(e.cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(response, platform::ModalResponseAbort);
    EXPECT_EQ(t->title(), QStringLiteral("Keep"));
    EXPECT_EQ(t->tags(), (QStringList { "a" }));
    EXPECT_EQ(t->journal(), work);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(QMXTemplateEditorTest, a_tag_typed_twice_leaves_one_token_once_the_add_settles)
{
    auto& e = open(makeTemplate(QStringLiteral("Tags")));
    QMXTagTokenField* field = e.tagsTokenField();
    field->setFocus();
    // A comma completes a token, so the last one in the text is needed for the second walk to
    // count.
    QTest::keyClicks(field, QStringLiteral("walk, run, walk,"));
    EXPECT_EQ(field->tokens(), (QStringList { "walk", "run", "walk" })) << "accepted as typed";
    // Duplicates are removed a moment after the add, not during typing. Moving the fake clock by
    // 10 ms runs that step; the first walk keeps its place and the later one is dropped.
    clock.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(field->tokens(), (QStringList { "walk", "run" }));
}

TEST_F(QMXTemplateEditorTest, tags_holding_commas_or_quotes_read_back_as_they_were)
{
    const QStringList cases[] = {
        { "sea, shore", "birds" },
        { "say \"hi\"", "\"quoted\"" },
        { "a,b,c" },
        { "plain" },
        {},
    };
    // A field on its own is enough here, as splitting and quoting need no editor.
    QMXTagTokenField field;
    // Each list goes into the field as text and comes back as tokens. The tag `sea, shore` must
    // return as one token, not as two split at its comma.
    for (const QStringList& tags : cases) {
        field.setTokens(tags);
        EXPECT_EQ(field.tokens(), tags) << field.text().toStdString();
    }
    // Spaces around a token are trimmed and empty tokens dropped. A comma inside quotes does not
    // split, and a quote left open runs to the end of the text, so the third case gives a single
    // token.
    const struct {
        const char* typed;
        QStringList tokens;
    } typed[] = {
        { "walk,  run ,", { "walk", "run" } },
        { "\"sea, shore\", birds", { "sea, shore", "birds" } },
        { "\"open, quote", { "open, quote" } },
        { " , ,", {} },
    };
    for (const auto& c : typed) {
        field.setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(field.tokens(), c.tokens) << c.typed;
    }

    // Opened and saved untouched, a template keeps such a tag whole.
    QMTemplate* t = makeTemplate(QStringLiteral("Shore"));
    t->setTags({ QStringLiteral("sea, shore"), QStringLiteral("birds") });
    QMTestStore::save(context());
    auto& e = open(t);
    // Save writes the field's tokens into the template even when nobody touched them, so a tag
    // split while loading would be stored in pieces.
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(t->tags(), (QStringList { "sea, shore", "birds" }));
}

TEST_F(QMXTemplateEditorTest, tag_completions_come_from_the_store_by_name)
{
    // Mixed case on purpose: `Re` has to find both reading and Rest, but not Running, which shares
    // only the first letter.
    for (const char* name : { "Running", "reading", "Rest", "walk" }) {
        QMTag* tag = QMTag::insertInManagedObjectContext(&context());
        tag->setName(QString::fromLatin1(name));
    }
    QMTestStore::save(context());
    auto& e = open(makeTemplate(QStringLiteral("Tags")));
    const QStringList completions = e.tokenFieldCompletionsForSubstring(QStringLiteral("Re"));
    // The size and the two contents are checked apart, so the order of the completions is left
    // open.
    EXPECT_EQ(completions.size(), 2);
    EXPECT_TRUE(completions.contains(QStringLiteral("reading")));
    EXPECT_TRUE(completions.contains(QStringLiteral("Rest")));
    EXPECT_TRUE(e.tokenFieldCompletionsForSubstring(QStringLiteral("x")).isEmpty());
}

TEST_F(QMXTemplateEditorTest, section_button_makes_the_selected_line_a_level_6_header)
{
    auto& e = open(makeTemplate(QStringLiteral("Sections")));
    e.templateEditorView()->setAttributedString(platform::AttributedString(QStringLiteral("Title\nMorning\nEvening")));
    // Title and its line break take positions 0 to 5, so Morning starts at 6. Position 7 with
    // length 3 covers only `orn`, a part of the line, which must be enough to pick it.
    e.templateEditorView()->setSelectedRange(platform::TextRange(7, 3));
    const QString before = e.editorJSON();
    QTest::mouseClick(e.sectionButton(), Qt::LeftButton);
    settle();
    const QString after = e.editorJSON();
    EXPECT_NE(before, after);
    // Accepts the JSON with or without a space after the colon.
    EXPECT_TRUE(after.contains(QStringLiteral("\"header\":6")) || after.contains(QStringLiteral("\"header\": 6")))
        << after.toStdString();
}
