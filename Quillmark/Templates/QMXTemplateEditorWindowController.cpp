// The template editor sheet: loading one template's name, journal, tags and body, editing them in
// the opener's context, and ending with Save or Cancel.
#include "Quillmark/Templates/QMXTemplateEditorWindowController.h"

#include "Quillmark/Templates/QMXTagTokenField.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Body/QMTemplateFormatter.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wait between the add filter seeing new tokens and removeDuplicateTokens reading the field, so
// that the field can take the tokens in first.
constexpr platform::UiClock::Duration kTokenSettleDelay { 10 };

} // namespace

// Only stores its pointers: no widget exists until window() is first called, so code that runs
// earlier has to cope with null outlets. Neither the template nor the context is owned here, and
// both have to outlive the editing.
QMXTemplateEditorWindowController::QMXTemplateEditorWindowController(
    QMTemplate* aTemplate, platform::ManagedObjectContext& context, QObject* parent)
    : QObject(parent)
    , m_template(aTemplate)
    , m_context(&context)
    , m_clock(&platform::UiClock::system())
{
}

QMXTemplateEditorWindowController::~QMXTemplateEditorWindowController()
{
    // The timer goes before the sheet because its callback reads the tag field, which is a child
    // of the sheet. Deleting the sheet takes every outlet with it; if it was never loaded, the
    // pointer is null and the delete does nothing.
    m_dedupTimer.reset();
    delete m_window.data();
}

void QMXTemplateEditorWindowController::setClock(platform::UiClock* clock)
{
    // Null brings back the system clock, so m_clock can be used without a check.
    m_clock = clock ? clock : &platform::UiClock::system();
}

platform::Sheet* QMXTemplateEditorWindowController::window()
{
    if (!m_window) {
        // m_window has to be set before windowDidLoad runs, because updateEditorTemplate returns
        // early while it is null and the fields would stay blank.
        m_window = loadWindow();
        windowDidLoad();
    }
    return m_window;
}

bool QMXTemplateEditorWindowController::beginSheet(QWidget* parentWindow, platform::SheetCompletion completion)
{
    // The sheet is loaded before the parent is checked, so a call that returns false for want of a
    // parent still leaves a loaded window behind.
    platform::Sheet* sheet = window();
    if (!sheet || !parentWindow)
        return false;
    return sheet->beginSheet(parentWindow, std::move(completion));
}

platform::Sheet* QMXTemplateEditorWindowController::loadWindow()
{
    auto* sheet = new platform::Sheet;
    sheet->setObjectName(QStringLiteral("QMXTemplateEditor"));
    sheet->setWindowTitle(
        QMMainLocalizedString(QStringLiteral("Edit Template"), QStringLiteral("Template editor title")));
    sheet->resize(620, 560);

    m_templateNameField = new QLineEdit(sheet);
    m_templateNameField->setObjectName(QStringLiteral("templateNameField"));
    m_templateNameField->setPlaceholderText(QMMainLocalizedString(
        QStringLiteral("Template Name"), QStringLiteral("Placeholder of the template name field")));
    m_journalSelector = new QComboBox(sheet);
    m_journalSelector->setObjectName(QStringLiteral("journalSelector"));
    // "None" takes index 0 and has no entry in m_journalIDs. This is why item numbers and list
    // positions differ by one throughout the class.
    m_journalSelector->addItem(
        QMMainLocalizedString(QStringLiteral("None"), QStringLiteral("Template editor: no journal chosen")));
    m_tagsTokenField = new QMXTagTokenField(sheet);
    m_tagsTokenField->setObjectName(QStringLiteral("tagsTokenField"));
    // Both callbacks capture this; the field cannot outlive the controller, whose destructor
    // deletes the sheet.
    m_tagsTokenField->setCompletionsProvider(
        [this](const QString& substring) { return tokenFieldCompletionsForSubstring(substring); });
    m_tagsTokenField->setAddFilter([this](const QStringList& tokens) { return tokenFieldShouldAddObjects(tokens); });
    m_templateEditorView = new QMXEntryEditorView(sheet);
    m_templateEditorView->setObjectName(QStringLiteral("templateEditorView"));
    m_templateEditorView->setMinimumHeight(260);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(
        QMMainLocalizedString(QStringLiteral("Name:"), QStringLiteral("Template editor label")), m_templateNameField);
    form->addRow(
        QMMainLocalizedString(QStringLiteral("Journal:"), QStringLiteral("Template editor label")), m_journalSelector);
    form->addRow(
        QMMainLocalizedString(QStringLiteral("Tags:"), QStringLiteral("Template editor label")), m_tagsTokenField);

    m_sectionButton = new QPushButton(
        QMMainLocalizedString(QStringLiteral("Section"), QStringLiteral("Template editor: make the lines a section")),
        sheet);
    m_sectionButton->setObjectName(QStringLiteral("sectionButton"));
    m_sectionButton->setToolTip(QMMainLocalizedString(QStringLiteral("Mark the selected lines as a section heading"),
        QStringLiteral("Template editor section button tooltip")));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return in the name
    // field would then click one of them. All three buttons opt out.
    m_sectionButton->setAutoDefault(false);
    m_cancelButton
        = new QPushButton(QMMainLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Button title")), sheet);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    m_saveButton
        = new QPushButton(QMMainLocalizedString(QStringLiteral("Save"), QStringLiteral("Button title")), sheet);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setAutoDefault(false);

    auto* bodyLabel = new QLabel(
        QMMainLocalizedString(QStringLiteral("Template text:"), QStringLiteral("Template editor label")), sheet);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_sectionButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);

    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(10);
    layout->addLayout(form);
    layout->addWidget(bodyLabel);
    layout->addWidget(m_templateEditorView, 1);
    layout->addLayout(buttons);

    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveButtonClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { exitButtonClicked(); });
    connect(m_sectionButton, &QPushButton::clicked, this, [this] { sectionButtonClicked(); });
    // Escape and the window's close button end the sheet as Cancel does.
    connect(sheet, &QDialog::rejected, this, [this] {
        // Acts only while the sheet is open, so a rejection that arrives after the sheet has ended
        // does not end it a second time.
        if (m_window && m_window->isSheetOpen())
            exitButtonClicked();
    });
    return sheet;
}

void QMXTemplateEditorWindowController::windowDidLoad()
{
    QMJournal* own = m_template ? m_template->journal() : nullptr;
    for (QMJournal* journal : QMJournal::allJournalsInContext(*m_context)) {
        // A journal whose hidden flag is unset counts as visible. The template's own journal
        // passes even when hidden; otherwise the selector would show "None" and Save could replace
        // the journal.
        if (journal->hidden().value_or(false) && journal != own)
            continue;
        if (journal->name().isEmpty())
            continue;
        // Item and identifier are added together, after both skips, to keep the two lists in step.
        // With journals "Home" and "Work" the items are None, Home, Work, and Work is item 2 with
        // its identifier at position 1.
        m_journalSelector->addItem(journal->name());
        m_journalIDs.append(journal->objectID());
    }
    // Must follow the loop: the template's journal is looked up in m_journalIDs, and an unfilled
    // list would always select "None".
    updateEditorTemplate();
}

// Does nothing before the window is loaded, as the outlets are still null then. A later call
// overwrites what was typed into the name, tags and journal fields, and it chooses from the
// existing journal items without rebuilding them.
void QMXTemplateEditorWindowController::updateEditorTemplate()
{
    if (!m_template || !m_window)
        return;
    m_templateEditorView->setContext(m_template->managedObjectContext());
    m_templateNameField->setText(m_template->title());
    m_tagsTokenField->setTokens(m_template->tags());

    // Selected by the journal the template resolves to, not by its stored
    // name, which may be out of date.
    int index = 0;
    QMJournal* journal = m_template->journal();
    if (journal) {
        const qsizetype found = m_journalIDs.indexOf(journal->objectID());
        // Moves past "None": an identifier found at position 2 selects item 3. A journal that is
        // missing from the list, for instance because its name is empty, leaves index 0.
        if (found >= 0)
            index = int(found) + 1;
    }
    m_journalSelector->setCurrentIndex(index);
    // Remembered for saveButtonClicked. "None" can mean that the template has no journal or that
    // it refers to one the selector cannot show; a stored name or sync identifier tells the second
    // case from the first.
    m_initialJournalIndex = index;
    m_initialJournalUnresolved
        = index == 0 && (!m_template->journalName().isEmpty() || !m_template->journalSyncID().isEmpty());

    const QString json = m_template->richTextJSON();
    if (json.isNull())
        return;
    const std::optional<platform::AttributedString> text = QMEditorRichTextSerialization::attributedString(json);
    // Text that cannot be decoded gives no value and is shown as an empty body.
    m_templateEditorView->setAttributedString(text ? *text : platform::AttributedString());
}

// Runs the text through three steps: attributes other than Quillmark's own are dropped, the
// template formatting is applied, and the result is serialized without attachments. Returns a null
// string while the window has not been loaded. The template itself is not touched, so this can be
// called without saving.
QString QMXTemplateEditorWindowController::editorJSON() const
{
    if (!m_templateEditorView)
        return {};
    const platform::MutableAttributedString own = textWithOnlyQuillmarkAttributes(m_templateEditorView->textStorage());
    const platform::MutableAttributedString formatted = QMTemplateFormatter::textFormattedForTemplate(own);
    return QMEditorRichTextSerialization::JSONStringWithAttachmentsRemoved(formatted);
}

QMJournal* QMXTemplateEditorWindowController::journalForItem(int index) const
{
    // Covers "None" and the -1 that a combo box reports for no selection. The upper bound is
    // inclusive because of the offset by one: with two identifiers, items 1 and 2 are valid and 3
    // is not.
    if (index <= 0 || index > m_journalIDs.size())
        return nullptr;
    // The list holds identifiers, not pointers, so a journal deleted while the sheet is open is
    // noticed here and the lookup moves on to the name.
    QMResult<platform::ManagedObject*> object = m_context->existingObjectWithID(m_journalIDs.at(index - 1));
    if (object && *object && !(*object)->isDeleted())
        return dynamic_cast<QMJournal*>(*object);
    // Gone since the list was made: the journal of that name, if any.
    return QMJournal::existingJournalWithName(m_journalSelector->itemText(index), *m_context);
}

// Copies the fields into the template and then ends the sheet. The order matters: the opener may
// save as soon as it learns of the OK response, as the gallery does, so every value has to be in
// the template by then. Nothing is saved here.
void QMXTemplateEditorWindowController::saveButtonClicked()
{
    if (!m_window || !m_template)
        return;
    m_template->setRichTextJSON(editorJSON());
    m_template->setTitle(m_templateNameField->text());
    m_template->setTags(m_tagsTokenField->tokens());

    const int index = m_journalSelector->currentIndex();
    // A journal the template names but that cannot be found (not synced
    // yet, say) shows as "None"; leaving the selector alone keeps it.
    if (!(index == m_initialJournalIndex && m_initialJournalUnresolved))
        m_template->setJournal(journalForItem(index));
    m_window->endSheet(platform::ModalResponseOK);
}

// The fields are simply abandoned, since the template is written to only on Save. What the opener
// did beforehand, such as creating the template, is left for it to roll back.
void QMXTemplateEditorWindowController::exitButtonClicked()
{
    if (m_window)
        m_window->endSheet(platform::ModalResponseAbort);
}

void QMXTemplateEditorWindowController::sectionButtonClicked()
{
    if (!m_templateEditorView)
        return;
    m_templateEditorView->contentMutator().setHeaderLevel(6, m_templateEditorView->selectedRange());
}

QStringList QMXTemplateEditorWindowController::tokenFieldCompletionsForSubstring(const QString& substring) const
{
    QStringList names;
    // The text is lowercased first, so "Tra" and "tra" look up the same tags. The order of the
    // lookup is kept, and tags without a name are left out.
    for (QMTag* tag : QMTag::tagsBeginningWithString(substring.toLower(), *m_context)) {
        const QString name = tag->name();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QStringList QMXTemplateEditorWindowController::tokenFieldShouldAddObjects(const QStringList& tokens)
{
    // Accepts every token and only arranges for the clean-up. Each call replaces the timer held
    // before, so the controller never holds more than one.
    m_dedupTimer = m_clock->schedule(kTokenSettleDelay, this, [this] { removeDuplicateTokens(); });
    return tokens;
}

void QMXTemplateEditorWindowController::removeDuplicateTokens()
{
    if (!m_tagsTokenField)
        return;
    const QStringList tokens = m_tagsTokenField->tokens();
    QStringList distinct;
    // Keeps the first of equal tokens in place: work, home, work becomes work, home. The
    // comparison is case-sensitive, so "Work" and "work" both stay.
    for (const QString& token : tokens) {
        if (!distinct.contains(token))
            distinct.append(token);
    }
    // The field is written only when something was removed, which leaves it undisturbed in the
    // usual case.
    if (distinct != tokens)
        m_tagsTokenField->setTokens(distinct);
}
