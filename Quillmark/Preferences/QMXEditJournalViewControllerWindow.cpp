// The journal settings sheet's controls and their layout, made once: the
// header, the fields, the switches, the encryption row, the members of a
// shared journal and the buttons, in that order, which is also the order Tab
// goes through them.
#include "Quillmark/Preferences/QMXEditJournalViewController.h"

#include "Quillmark/Preferences/QMXJournalMembersView.h"

#include "QMXKit/Controls/QMXJournalNameFormatter.h"
#include "QMXKit/Pickers/QMXJournalColorPickerButton.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Makes the sheet once and stores it before the builders run. Each builder creates its controls as
// children of the sheet and keeps them in members that layOutForm and layOutSheet read afterwards,
// so both layout steps must come last. buildMembersView has to run before layOutSheet, because
// whether m_membersView is null decides between a plain form and two tabs. The title, the journal
// ID, the save button, the encryption status and the template menu get no text here.
void QMXEditJournalViewController::buildWindow()
{
    auto* sheet = new platform::Sheet;
    // m_window is a QPointer and turns null when the sheet is destroyed. The plain pointers to the
    // controls do not, so they are valid only as long as the sheet lives.
    m_window = sheet;
    sheet->setObjectName(QStringLiteral("QMXEditJournalSheet"));
    sheet->setWindowTitle(QMMainLocalizedString(
        QStringLiteral("Journal Settings"), QStringLiteral("Title of the journal settings sheet")));

    buildHeader(sheet);
    buildFields(sheet);
    buildSwitches(sheet);
    buildEncryptionControls(sheet);
    buildMembersView(sheet);
    buildButtons(sheet);
    // The argument is evaluated first: layOutForm returns a form without a parent, and layOutSheet
    // gives it one.
    layOutSheet(sheet, layOutForm(sheet));
}

void QMXEditJournalViewController::buildHeader(platform::Sheet* sheet)
{
    m_titleField = new QLabel(sheet);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    QFont titleFont = m_titleField->font();
    titleFont.setBold(true);
    // The title scales with the label's own font instead of having a fixed size: a 10 point font
    // gives 11.5 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_titleField->setFont(titleFont);
    m_journalIDField = new QLabel(sheet);
    m_journalIDField->setObjectName(QStringLiteral("journalIDField"));
    // Selectable by mouse, so the ID can be copied although it is a label.
    m_journalIDField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A palette role rather than a fixed colour, so the dimmed text follows a change of the
    // palette, such as a dark theme.
    m_journalIDField->setForegroundRole(QPalette::PlaceholderText);
}

void QMXEditJournalViewController::buildFields(platform::Sheet* sheet)
{
    m_journalNameField = new QLineEdit(sheet);
    m_journalNameField->setObjectName(QStringLiteral("journalNameField"));
    // The journal's limits hold while the user types or pastes.
    (new QMXJournalNameFormatter(m_journalNameField))->attachTo(m_journalNameField);
    m_journalDescriptionField = new QPlainTextEdit(sheet);
    m_journalDescriptionField->setObjectName(QStringLiteral("journalDescriptionField"));
    (new QMXJournalDescriptionFormatter(m_journalDescriptionField))->attachTo(m_journalDescriptionField);
    // A plain text editor would otherwise insert a tab character and hold the keyboard focus; this
    // lets Tab move on to the colour button.
    m_journalDescriptionField->setTabChangesFocus(true);
    // Three lines of text and 12 pixels more: with a line spacing of 16 the field is 16 * 3 + 12 =
    // 60 pixels high. The height is fixed, so a longer description scrolls instead of pushing the
    // rows below it down.
    m_journalDescriptionField->setFixedHeight(m_journalDescriptionField->fontMetrics().lineSpacing() * 3 + 12);
    m_journalColorButton = new QMXJournalColorPickerButton(sheet);
    connect(m_journalColorButton, &QMXJournalColorPickerButton::colorPicked, this,
        &QMXEditJournalViewController::colorPicked);

    m_sortOrderPicker = new QComboBox(sheet);
    m_sortOrderPicker->setObjectName(QStringLiteral("sortOrderPicker"));
    // The constants double as positions, so the items must be inserted in ascending order. A combo
    // box appends when the index lies past its end: inserting index 1 into the empty picker first
    // would put that item at 0 and break the match.
    m_sortOrderPicker->insertItem(SortByEntryDateIndex,
        QMMainLocalizedString(QStringLiteral("Entry Date"), QStringLiteral("Sort a journal's entries by their date")));
    m_sortOrderPicker->insertItem(SortByEditDateIndex,
        QMMainLocalizedString(
            QStringLiteral("Edit Date"), QStringLiteral("Sort a journal's entries by their last edit")));
    // activated is emitted when the user picks an item, not when code sets the current index, so
    // filling the picker from the journal does not come back as an edit. The same holds for the
    // template picker below.
    connect(m_sortOrderPicker, &QComboBox::activated, this, [this] { changedSortOrder(); });

    m_defaultTemplateOptionsPicker = new QComboBox(sheet);
    m_defaultTemplateOptionsPicker->setObjectName(QStringLiteral("defaultTemplateOptionsPicker"));
    connect(m_defaultTemplateOptionsPicker, &QComboBox::activated, this,
        &QMXEditJournalViewController::selectedTemplateAtIndex);
}

void QMXEditJournalViewController::buildSwitches(platform::Sheet* sheet)
{
    m_onThisDayButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Include in On This Day"), QStringLiteral("Journal setting check box")),
        sheet);
    m_onThisDayButton->setObjectName(QStringLiteral("onThisDayButton"));
    // All three switches use clicked rather than toggled: setChecked from code does not emit it,
    // so showing the journal's values does not run the handlers. When the handler runs, the box
    // already has its new state.
    connect(m_onThisDayButton, &QCheckBox::clicked, this, &QMXEditJournalViewController::toggleOnThisDaySetting);
    m_todayViewButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Include in the Today view"), QStringLiteral("Journal setting check box")),
        sheet);
    m_todayViewButton->setObjectName(QStringLiteral("todayViewButton"));
    connect(m_todayViewButton, &QCheckBox::clicked, this, &QMXEditJournalViewController::toggleTodayViewSetting);
    m_concealContentButton
        = new QCheckBox(QMMainLocalizedString(QStringLiteral("Conceal content"),
                            QStringLiteral("Journal setting check box: entries are blurred until revealed")),
            sheet);
    m_concealContentButton->setObjectName(QStringLiteral("concealContentButton"));
    connect(
        m_concealContentButton, &QCheckBox::clicked, this, &QMXEditJournalViewController::toggleConcealContentSetting);
}

void QMXEditJournalViewController::buildEncryptionControls(platform::Sheet* sheet)
{
    m_encryptionStatusLabel = new QLabel(sheet);
    m_encryptionStatusLabel->setObjectName(QStringLiteral("encryptionStatusLabel"));
    m_encryptionButton = new QCheckBox(QMMainLocalizedString(QStringLiteral("Encrypt this journal"),
                                           QStringLiteral("Journal setting check box for end-to-end encryption")),
        sheet);
    m_encryptionButton->setObjectName(QStringLiteral("encryptionButton"));
    // Because clicked ignores changes made by code, the box can be set back to off without
    // starting clickedEncryptionButton again.
    connect(m_encryptionButton, &QCheckBox::clicked, this, &QMXEditJournalViewController::clickedEncryptionButton);
    m_encryptionHelpButton = new QToolButton(sheet);
    m_encryptionHelpButton->setObjectName(QStringLiteral("encryptionHelpButton"));
    // The theme's icon is used where the desktop has one; elsewhere the style's question icon
    // stands in, so the button does not end up blank.
    m_encryptionHelpButton->setIcon(QIcon::fromTheme(
        QStringLiteral("help-about"), QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion)));
    m_encryptionHelpButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("About end-to-end encryption"),
        QStringLiteral("Accessible name of the encryption help button")));
    // Reads back the name set just above, so the tooltip and what a screen reader says stay the
    // same text. It has to follow setAccessibleName.
    m_encryptionHelpButton->setToolTip(m_encryptionHelpButton->accessibleName());
    m_encryptionHelpButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_encryptionHelpButton, &QToolButton::clicked, this, &QMXEditJournalViewController::clickedEncryptionHelp);
    m_missingEncryptionKeyLabel = new QLabel(sheet);
    m_missingEncryptionKeyLabel->setObjectName(QStringLiteral("missingEncryptionKeyLabel"));
    m_missingEncryptionKeyLabel->setWordWrap(true);
    // Forces rich text instead of letting the label guess, so the link is drawn as one. Text put
    // into this label is therefore parsed as markup, and literal characters such as < need
    // escaping.
    m_missingEncryptionKeyLabel->setTextFormat(Qt::RichText);
    m_missingEncryptionKeyLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Set after the interaction flags, since setting those changes a label's focus policy too.
    m_missingEncryptionKeyLabel->setFocusPolicy(Qt::StrongFocus);
    // The link's target is dropped: what a click does is decided in missingKeyLabelActivated, not
    // by the address in the text.
    connect(m_missingEncryptionKeyLabel, &QLabel::linkActivated, this, [this] { missingKeyLabelActivated(); });
}

void QMXEditJournalViewController::buildMembersView(platform::Sheet* sheet)
{
    // Members of a shared journal, in the store as it is now: the sheet's
    // own context only holds what Update would save.
    platform::ManagedObjectContext* main = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    // A journal that is still only inserted in the sheet's context has no counterpart in the main
    // one. In each early return m_membersView stays null, and the sheet gets no tabs.
    if (!m_journal || m_journal->isInserted() || !main)
        return;
    // An object belongs to its context, so m_journal itself cannot be handed to a view working on
    // the main context; the same record is looked up there by its ID. The lookup can fail, hence
    // the test of the result before it is dereferenced.
    QMResult<platform::ManagedObject*> stored = main->existingObjectWithID(m_journal->objectID());
    auto* mainJournal = stored ? dynamic_cast<QMJournal*>(*stored) : nullptr;
    if (!mainJournal || !mainJournal->sharedJournalInfo())
        return;
    m_membersView = new QMXJournalMembersView(*mainJournal, *main, m_environment.leaveSharedJournal, sheet);
    // Leaving takes the same path as the cancel button, so unsaved edits to the journal that was
    // left are not saved.
    connect(m_membersView, &QMXJournalMembersView::journalLeft, this, &QMXEditJournalViewController::clickedCancel);
}

void QMXEditJournalViewController::buildButtons(platform::Sheet* sheet)
{
    m_cancelButton = new QPushButton(platform::Alert::cancelButtonTitle(), sheet);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take over Return. With this off, the save button stays the default.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QMXEditJournalViewController::clickedCancel);
    m_saveButton = new QPushButton(sheet);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &QMXEditJournalViewController::clickedCreateJournal);
    // Escape and the window's close button cancel like the button.
    connect(sheet, &QDialog::rejected, this, [this] {
        // The sheet may already have ended, or be gone, when the rejection arrives; the test keeps
        // it from being ended a second time.
        if (m_window && m_window->isSheetOpen())
            m_window->endSheet(platform::ModalResponseAbort);
    });
}

QFormLayout* QMXEditJournalViewController::layOutForm(platform::Sheet* sheet)
{
    auto* form = new QFormLayout;
    // Fields with an expanding size policy, such as the name, take the spare width; others, such
    // as the pickers, keep their preferred width.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Makes a row's label, ties its shortcut letter to the field and derives the field's
    // accessible name from the same text: "Default &template:" becomes "Default template". Every &
    // and colon is removed, also those inside a translated text. A copy is edited, because the
    // label shows the original.
    auto label = [sheet](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, sheet);
        l->setBuddy(buddy);
        buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        return l;
    };
    form->addRow(
        label(QMMainLocalizedString(QStringLiteral("&Name:"), QStringLiteral("Label of the journal name field")),
            m_journalNameField),
        m_journalNameField);
    form->addRow(label(QMMainLocalizedString(
                           QStringLiteral("&Description:"), QStringLiteral("Label of the journal description field")),
                     m_journalDescriptionField),
        m_journalDescriptionField);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_journalColorButton);
    colorRow->addStretch();
    form->addRow(
        label(QMMainLocalizedString(QStringLiteral("&Colour:"), QStringLiteral("Label of the journal colour button")),
            m_journalColorButton),
        colorRow);
    // Must come after the label call above, which has just named the button "Colour"; this name
    // replaces it.
    m_journalColorButton->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Journal colour"), QStringLiteral("Accessible name of the journal colour button")));
    form->addRow(label(QMMainLocalizedString(
                           QStringLiteral("&Sort entries by:"), QStringLiteral("Label of the journal's entry order")),
                     m_sortOrderPicker),
        m_sortOrderPicker);
    form->addRow(label(QMMainLocalizedString(QStringLiteral("Default &template:"),
                           QStringLiteral("Label of the journal's default template")),
                     m_defaultTemplateOptionsPicker),
        m_defaultTemplateOptionsPicker);
    auto* switches = new QVBoxLayout;
    switches->addWidget(m_onThisDayButton);
    switches->addWidget(m_todayViewButton);
    switches->addWidget(m_concealContentButton);
    // No buddy and no shortcut letter: the label heads three check boxes, each with a text of its
    // own.
    auto* showLabel = new QLabel(
        QMMainLocalizedString(QStringLiteral("Options:"), QStringLiteral("Label of the journal's display options")),
        sheet);
    form->addRow(showLabel, switches);
    auto* encryptionRow = new QHBoxLayout;
    encryptionRow->addWidget(m_encryptionStatusLabel);
    encryptionRow->addWidget(m_encryptionButton);
    encryptionRow->addWidget(m_encryptionHelpButton);
    encryptionRow->addStretch();
    auto* encryptionBox = new QVBoxLayout;
    encryptionBox->addLayout(encryptionRow);
    // Below the row rather than in it, as this label wraps and needs the full width.
    encryptionBox->addWidget(m_missingEncryptionKeyLabel);
    form->addRow(new QLabel(QMMainLocalizedString(QStringLiteral("End-to-end encryption:"),
                                QStringLiteral("Label of the journal's encryption setting")),
                     sheet),
        encryptionBox);
    return form;
}

void QMXEditJournalViewController::layOutSheet(platform::Sheet* sheet, QFormLayout* form)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);

    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(m_titleField);
    layout->addWidget(m_journalIDField);
    layout->addSpacing(6);
    if (m_membersView) {
        // Two pages rather than one long sheet, so it still fits a small screen.
        auto* tabs = new QTabWidget(sheet);
        tabs->setObjectName(QStringLiteral("journalSettingsTabs"));
        auto* settingsPage = new QWidget(tabs);
        // Setting the layout moves the form's controls from the sheet to this page. They remain
        // descendants of the sheet, so they are still destroyed with it.
        settingsPage->setLayout(form);
        tabs->addTab(settingsPage,
            QMMainLocalizedString(QStringLiteral("Settings"),
                QStringLiteral("Tab of a shared journal's settings sheet: name, colour and options")));
        tabs->addTab(m_membersView,
            QMMainLocalizedString(QStringLiteral("Members"),
                QStringLiteral("Tab of a shared journal's settings sheet: its members and requests to join")));
        layout->addWidget(tabs);
    } else {
        layout->addLayout(form);
    }
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Follows the font: at an average character width of 7 pixels the sheet is at least 448 wide.
    sheet->setMinimumWidth(sheet->fontMetrics().averageCharWidth() * 64);
    // Replaces the visible "Encrypt this journal" for screen readers; the text on screen stays.
    m_encryptionButton->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("End-to-end encryption"), QStringLiteral("Accessible name of the encryption check box")));
}
