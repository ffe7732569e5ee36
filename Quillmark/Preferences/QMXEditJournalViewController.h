#pragma once
// The journal settings sheet: creates a journal or changes one — name,
// description, colour, entry order, default template, the on-this-day,
// today-view and conceal switches, and end-to-end encryption. It works on a
// context of its own, saved only by the save button ("Create Journal" or
// "Update"); Cancel drops the context with every change, a journal it made
// included. A save that fails keeps the sheet open with every edit and says
// why.
//
// Encryption of a saved journal is only ever turned on: the journal is then
// deleted on the server and uploaded anew, encrypted, so the sheet first
// warns about a connected outside service (SMS, Instagram, IFTTT) and, for a
// journal the server knows, asks for confirmation. Without the account's
// master key here the switch is off and the sheet offers the key entry.
//
// A shared journal's sheet has a second tab with its members
// (QMXJournalMembersView); leaving the journal from there ends the sheet as
// a cancel would.
//
// Main thread only.

#include "Quillmark/Preferences/QMXJournalMembersView.h"

#include "QMXKit/Popovers/QMXPopover.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/ModalResponse.h"
#include "platform/ui/Sheet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QMJournal;
class QMXJournalColorPickerButton;

class QMXEditJournalViewController : public QObject {
    Q_OBJECT
public:
    // What the sheet takes from the application; tests give their own.
    struct Environment {
        // The sheet's own context, made at creation.
        std::function<std::unique_ptr<platform::ManagedObjectContext>()> makeContext;
        // The store's main context (templates, the IFTTT count); may be null.
        std::function<platform::ManagedObjectContext*()> mainContext;
        // Whether the signed-in account's master key is on this device.
        std::function<bool()> masterKeyAvailable;
        // The current locale's language code ("en"); empty when it has none.
        std::function<QString()> languageCode;
        // The kit's key entry over `window`.
        std::function<void(QWidget* window)> showEncryptionKeyImportPrompt;
        // Conceals again every entry revealed for a while.
        std::function<void()> resetConcealedJournals;
        // The journal's entry and photo counts, reported once on the main queue.
        std::function<void(QMJournal* journal, std::function<void(quint64 entries, quint64 photos)>)> journalCounts;
        // Told right before a journal the sheet made is saved (the
        // customer-messaging event, sent only with the user's consent).
        std::function<void()> journalCreated;
        // Leaves a shared journal of the main context.
        QMXJournalMembersView::LeaveJournal leaveSharedJournal;
    };
    static Environment defaultEnvironment();

    // Entry orders of sortOrderPicker, by index.
    static constexpr int SortByEntryDateIndex = 0;
    static constexpr int SortByEditDateIndex = 1;

    explicit QMXEditJournalViewController(QObject* parent = nullptr);
    explicit QMXEditJournalViewController(Environment environment, QObject* parent = nullptr);
    ~QMXEditJournalViewController() override;

    // The journal to edit, taken into the sheet's context; before the sheet
    // is made. None: the sheet makes a new journal.
    void setJournal(QMJournal* journal);
    QMJournal* journal() const { return m_journal; }
    platform::ManagedObjectContext& context() const { return *m_context; }

    // The sheet, made and filled on first use.
    platform::Sheet* window();
    // Begins the sheet on `parentWindow`; `completion` gets 1 after a save
    // and -1001 when cancelled.
    bool beginSheet(QWidget* parentWindow, platform::SheetCompletion completion);

    // Actions.
    void clickedCreateJournal();
    void clickedCancel();
    void changedSortOrder();
    void toggleOnThisDaySetting();
    void toggleTodayViewSetting();
    void toggleConcealContentSetting();
    void selectedTemplateAtIndex(int index);
    void clickedEncryptionButton();
    void enableEncryption();
    void clickedEncryptionHelp();
    void colorPicked(const QColor& color);

    // Outlets.
    QLabel* titleField() const { return m_titleField; }
    QLabel* journalIDField() const { return m_journalIDField; }
    QLineEdit* journalNameField() const { return m_journalNameField; }
    QPlainTextEdit* journalDescriptionField() const { return m_journalDescriptionField; }
    QMXJournalColorPickerButton* journalColorButton() const { return m_journalColorButton; }
    QComboBox* sortOrderPicker() const { return m_sortOrderPicker; }
    QComboBox* defaultTemplateOptionsPicker() const { return m_defaultTemplateOptionsPicker; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QLabel* encryptionStatusLabel() const { return m_encryptionStatusLabel; }
    QCheckBox* encryptionButton() const { return m_encryptionButton; }
    QToolButton* encryptionHelpButton() const { return m_encryptionHelpButton; }
    QLabel* missingEncryptionKeyLabel() const { return m_missingEncryptionKeyLabel; }
    QCheckBox* onThisDayButton() const { return m_onThisDayButton; }
    QCheckBox* todayViewButton() const { return m_todayViewButton; }
    QCheckBox* concealContentButton() const { return m_concealContentButton; }
    // Null for a journal that is not shared.
    QMXJournalMembersView* membersView() const { return m_membersView; }
    quint64 iftttEntryCount() const { return m_iftttEntryCount; }
    bool hasPendingEnableEncryption() const { return static_cast<bool>(m_cancelEnableEncryption); }
    QMXPopover* encryptionHelpPopover() const { return m_encryptionHelpPopover; }
    // The characters of the key invitation drawn as a link, as [start, end).
    std::pair<int, int> missingKeyLinkRange() const { return m_missingKeyLinkRange; }

private:
    void load();
    void buildWindow();
    void buildHeader(platform::Sheet* sheet);
    void buildFields(platform::Sheet* sheet);
    void buildSwitches(platform::Sheet* sheet);
    void buildEncryptionControls(platform::Sheet* sheet);
    void buildMembersView(platform::Sheet* sheet);
    void buildButtons(platform::Sheet* sheet);
    QFormLayout* layOutForm(platform::Sheet* sheet);
    void layOutSheet(platform::Sheet* sheet, QFormLayout* form);
    void fillTemplateMenu();
    void setUpMissingKeyLabel(bool existing);
    void setMissingKeyText(const QString& text, int linkStart);
    void missingKeyLabelActivated();
    void runEncryptionCheck();
    void showConnectionWarning(const QString& title, const QString& message);
    void runConfirmation();
    void turnSwitchOffAndCancelPending();
    QString onText() const;
    QString offText() const;
    bool masterKeyAvailable() const;

    Environment m_environment;
    std::unique_ptr<platform::ManagedObjectContext> m_context;
    QMJournal* m_journal = nullptr;
    std::optional<bool> m_concealValue;
    quint64 m_iftttEntryCount = 0;
    std::function<void()> m_cancelEnableEncryption;
    QPointer<QMXPopover> m_encryptionHelpPopover;
    enum class KeyLabelAction { None, EnableEncryption, EnterKey };
    KeyLabelAction m_keyLabelAction = KeyLabelAction::None;
    std::pair<int, int> m_missingKeyLinkRange { 0, 0 };
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QPointer<platform::Sheet> m_window;
    QLabel* m_titleField = nullptr;
    QLabel* m_journalIDField = nullptr;
    QLineEdit* m_journalNameField = nullptr;
    QPlainTextEdit* m_journalDescriptionField = nullptr;
    QMXJournalColorPickerButton* m_journalColorButton = nullptr;
    QComboBox* m_sortOrderPicker = nullptr;
    QComboBox* m_defaultTemplateOptionsPicker = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_encryptionStatusLabel = nullptr;
    QCheckBox* m_encryptionButton = nullptr;
    QToolButton* m_encryptionHelpButton = nullptr;
    QLabel* m_missingEncryptionKeyLabel = nullptr;
    QCheckBox* m_onThisDayButton = nullptr;
    QCheckBox* m_todayViewButton = nullptr;
    QCheckBox* m_concealContentButton = nullptr;
    QMXJournalMembersView* m_membersView = nullptr;
};
