// The journal settings sheet: creating or changing a journal's name, colour, order, template,
// switches and encryption.
#include "Quillmark/Marketing/QMXBrazeManager.h"
#include "Quillmark/Preferences/QMXEditJournalViewController.h"

#include "Quillmark/Preferences/QMXPrefsStore.h"

#include "QMXKit/Account/QMXEncryptionKeyScreens.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Controls/QMXJournalNameFormatter.h"
#include "QMXKit/Pickers/QMXJournalColorPickerButton.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMJournalStats.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/sync/Sync/Sharing/SharedJournalController.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString linkColorName(const QWidget* widget)
{
    const QColor background = widget ? widget->palette().color(QPalette::Window) : QColor(Qt::white);
    return platform::readableOn(qmi_quillmarkBlue(), { background }).name();
}

} // namespace

QMXEditJournalViewController::Environment QMXEditJournalViewController::defaultEnvironment()
{
    Environment environment;
    environment.makeContext = [] { return QMXNewPrefsContext(QStringLiteral("journal-settings")); };
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        return dataModel ? &dataModel->mainContext() : nullptr;
    };
    environment.masterKeyAvailable = [] { return UserMasterKey::keyForCurrentUser().has_value(); };
    environment.languageCode = [] {
        const QString name = QLocale().name();
        return name == QStringLiteral("C") ? QString() : name.section(QLatin1Char('_'), 0, 0);
    };
    environment.showEncryptionKeyImportPrompt = [](QWidget* window) { QMXShowEncryptionKeyImportPrompt(window); };
    environment.resetConcealedJournals = [] { QMConcealedJournalsManager::shared().reset(); };
    environment.journalCounts = [](QMJournal* journal, std::function<void(quint64, quint64)> report) {
        // The statistics count what is stored, so they take the journal of the main context.
        QMJournal* mainJournal = QMXJournalInMainContext(journal);
        if (!mainJournal)
            return;
        std::shared_ptr<QMJournalStats> stats = QMJournalStats::statsWithJournals({ mainJournal });
        std::weak_ptr<QMJournalStats> weakStats = stats;
        stats->recalculateWithCompletion([weakStats, report, stats]() mutable {
            std::shared_ptr<QMJournalStats> held = weakStats.lock();
            report(held ? held->entryCount() : 0, held ? held->photoCount() : 0);
            stats.reset();
        });
    };
    environment.journalCreated = [] { QMXBrazeManager::shared().trackEvents({ QMXBrazeEventName::journalCreated }); };
    environment.leaveSharedJournal = [](QMJournal& journal, std::function<void(std::optional<QMError>)> done) {
        SharedJournalController::leave(journal, std::move(done));
    };
    return environment;
}

QMXEditJournalViewController::QMXEditJournalViewController(QObject* parent)
    : QMXEditJournalViewController(defaultEnvironment(), parent)
{
}

QMXEditJournalViewController::QMXEditJournalViewController(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    m_context = m_environment.makeContext ? m_environment.makeContext() : nullptr;
}

QMXEditJournalViewController::~QMXEditJournalViewController()
{
    *m_alive = false;
    if (m_encryptionHelpPopover)
        m_encryptionHelpPopover->close();
    delete m_encryptionHelpPopover.data();
    delete m_window.data();
    // Whatever was not saved goes with the context.
    m_journal = nullptr;
    if (m_context)
        m_context->rollback();
}

void QMXEditJournalViewController::setJournal(QMJournal* journal)
{
    if (!journal || !m_context) {
        m_journal = nullptr;
        return;
    }
    if (journal->managedObjectContext() == m_context.get()) {
        m_journal = journal;
        return;
    }
    m_journal = dynamic_cast<QMJournal*>(m_context->objectWithID(journal->objectID()));
}

bool QMXEditJournalViewController::masterKeyAvailable() const
{
    return m_environment.masterKeyAvailable && m_environment.masterKeyAvailable();
}

QString QMXEditJournalViewController::onText() const
{
    return QMXKitLocalizedString(QStringLiteral("On"), QStringLiteral("End-to-end encryption is currently enabled."));
}

QString QMXEditJournalViewController::offText() const
{
    return QMXKitLocalizedString(QStringLiteral("Off"), QStringLiteral("End-to-end encryption is currently disabled."));
}

platform::Sheet* QMXEditJournalViewController::window()
{
    if (!m_window) {
        buildWindow();
        load();
    }
    return m_window;
}

bool QMXEditJournalViewController::beginSheet(QWidget* parentWindow, platform::SheetCompletion completion)
{
    platform::Sheet* sheet = window();
    if (!sheet || !m_context)
        return false;
    return sheet->beginSheet(parentWindow, std::move(completion));
}

void QMXEditJournalViewController::load()
{
    if (!m_context)
        return;
    const bool existing = m_journal != nullptr;
    if (existing) {
        m_titleField->clear();
        const QString syncID = m_journal->syncJournalID();
        m_journalIDField->setText(syncID.isEmpty() ? QString() : QStringLiteral("ID: ") + syncID);
        m_encryptionStatusLabel->show();
        m_encryptionButton->hide();
        m_encryptionStatusLabel->setText(m_journal->wantsEncryptionValue() ? onText() : offText());
        setUpMissingKeyLabel(true);
        m_saveButton->setText(
            QMMainLocalizedString(QStringLiteral("Update"), QStringLiteral("Title of a button to update a journal")));
        if (m_environment.journalCounts) {
            QPointer<QLabel> title = m_titleField;
            std::weak_ptr<bool> alive = m_alive;
            m_environment.journalCounts(m_journal, [title, alive](quint64 entries, quint64 photos) {
                if (alive.expired() || !title)
                    return;
                // Each count with its own noun: "1 entry", "2 photos".
                const QString comment = QStringLiteral(
                    "Title of a sheet indicating how many entries and photos are contained in a journal");
                title->setText(QMMainLocalizedCount(
                                   qint64(entries), QStringLiteral("%d entry"), QStringLiteral("%d entries"), comment)
                    + QStringLiteral(" • ")
                    + QMMainLocalizedCount(
                        qint64(photos), QStringLiteral("%d photo"), QStringLiteral("%d photos"), comment));
            });
        }
        platform::ManagedObjectContext* main = m_environment.mainContext ? m_environment.mainContext() : nullptr;
        if (main) {
            QMResult<platform::ManagedObject*> stored = main->existingObjectWithID(m_journal->objectID());
            if (auto* mainJournal = stored ? dynamic_cast<QMJournal*>(*stored) : nullptr)
                m_iftttEntryCount = QMEntryQueries::countOfIFTTTEntriesInJournal(mainJournal, *main);
        }
    } else {
        m_journal = QMJournal::insertJournalWithBaseName(QMJournal::defaultJournalName(), *m_context);
        m_journal->assignRandomColor();
        m_journal->setWantsEncryptionValue(masterKeyAvailable());
        m_titleField->setText(QMMainLocalizedString(
            QStringLiteral("New Journal"), QStringLiteral("Title of a view that lets you create a new journal")));
        m_journalIDField->clear();
        m_encryptionStatusLabel->hide();
        m_encryptionButton->show();
        setUpMissingKeyLabel(false);
        m_saveButton->setText(QMMainLocalizedString(
            QStringLiteral("Create Journal"), QStringLiteral("Title of a button to create a new journal")));
    }
    m_journalIDField->setVisible(!m_journalIDField->text().isEmpty());

    m_journalNameField->setText(m_journal->name());
    // A new journal's made-up name is there to be typed over: selected, with
    // the keys in it, so the first letter typed replaces it.
    if (!existing) {
        m_journalNameField->selectAll();
        m_journalNameField->setFocus(Qt::OtherFocusReason);
    }
    QFont descriptionFont = QApplication::font();
    m_journalDescriptionField->setFont(descriptionFont);
    m_journalDescriptionField->setPlainText(m_journal->journalDescription());
    m_journalColorButton->setColor(m_journal->color());
    m_encryptionButton->setEnabled(masterKeyAvailable());
    m_encryptionButton->setChecked(m_journal->wantsEncryptionValue());
    m_onThisDayButton->setChecked(m_journal->shouldBeIncludedInOnThisDayValue());
    m_todayViewButton->setChecked(m_journal->shouldBeIncludedInTodayViewValue());
    m_concealContentButton->setChecked(m_journal->concealValue());
    m_concealValue = m_journal->concealValue();
    // Encryption of a saved journal is never turned off here.
    if (m_journal->wantsEncryptionValue() && !m_journal->isInserted())
        m_encryptionButton->setEnabled(false);
    m_sortOrderPicker->setCurrentIndex(
        m_journal->sortModeValue() == JournalSortMode::editDate ? SortByEditDateIndex : SortByEntryDateIndex);
    fillTemplateMenu();
}

void QMXEditJournalViewController::fillTemplateMenu()
{
    m_defaultTemplateOptionsPicker->clear();
    m_defaultTemplateOptionsPicker->addItem(
        QMMainLocalizedString(QStringLiteral("None"), QStringLiteral("Menu item to remove default template")));
    platform::ManagedObjectContext* main = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (!main)
        return;
    const QString templateID = m_journal->templateID();
    for (QMTemplate* aTemplate : QMTemplate::sortedUserCreatedTemplates(nullptr, *main)) {
        m_defaultTemplateOptionsPicker->addItem(
            aTemplate->displayTitle(), aTemplate->uuid().isNull() ? QString(QLatin1String("")) : aTemplate->uuid());
        if (aTemplate->uuid() == templateID && m_defaultTemplateOptionsPicker->currentIndex() == 0)
            m_defaultTemplateOptionsPicker->setCurrentIndex(m_defaultTemplateOptionsPicker->count() - 1);
    }
}

void QMXEditJournalViewController::setMissingKeyText(const QString& text, int linkStart)
{
    const int start = qBound(0, linkStart, int(text.size()));
    m_missingKeyLinkRange = { start, int(text.size()) };
    const QString color = linkColorName(m_missingEncryptionKeyLabel);
    m_missingEncryptionKeyLabel->setText(text.left(start).toHtmlEscaped()
        + QStringLiteral("<a href=\"action\" style=\"color:") + color + QStringLiteral("; text-decoration:none\">")
        + text.mid(start).toHtmlEscaped() + QStringLiteral("</a>"));
    m_missingEncryptionKeyLabel->setAccessibleName(text);
}

void QMXEditJournalViewController::setUpMissingKeyLabel(bool existing)
{
    const bool key = masterKeyAvailable();
    if (!key) {
        const QString text = QMXKitLocalizedString(
            QStringLiteral("To use end-to-end encryption on this device, enter your existing encryption key."),
            QStringLiteral("Button to enter key for end-to-end encryption."));
        const QString language = m_environment.languageCode ? m_environment.languageCode() : QString();
        setMissingKeyText(text, language == QStringLiteral("en") ? 45 : 0);
        m_keyLabelAction = KeyLabelAction::EnterKey;
        m_missingEncryptionKeyLabel->show();
        return;
    }
    if (existing && !m_journal->wantsEncryptionValue()) {
        setMissingKeyText(QMXKitLocalizedString(QStringLiteral("Turn on end-to-end encryption"),
                              QStringLiteral("Button to enable end-to-end encryption.")),
            0);
        m_keyLabelAction = KeyLabelAction::EnableEncryption;
        m_missingEncryptionKeyLabel->show();
        return;
    }
    m_missingEncryptionKeyLabel->clear();
    m_missingEncryptionKeyLabel->hide();
    m_keyLabelAction = KeyLabelAction::None;
    m_missingKeyLinkRange = { 0, 0 };
}

void QMXEditJournalViewController::missingKeyLabelActivated()
{
    switch (m_keyLabelAction) {
    case KeyLabelAction::EnableEncryption:
        enableEncryption();
        break;
    case KeyLabelAction::EnterKey:
        if (m_environment.showEncryptionKeyImportPrompt)
            m_environment.showEncryptionKeyImportPrompt(m_window);
        break;
    case KeyLabelAction::None:
        break;
    }
}

void QMXEditJournalViewController::changedSortOrder()
{
    if (!m_journal)
        return;
    if (m_sortOrderPicker->currentIndex() == SortByEntryDateIndex)
        m_journal->setSortModeValue(JournalSortMode::entryDate);
    else if (m_sortOrderPicker->currentIndex() == SortByEditDateIndex)
        m_journal->setSortModeValue(JournalSortMode::editDate);
}

void QMXEditJournalViewController::toggleOnThisDaySetting()
{
    if (m_journal)
        m_journal->setShouldBeIncludedInOnThisDayValue(m_onThisDayButton->isChecked());
}

void QMXEditJournalViewController::toggleTodayViewSetting()
{
    if (m_journal)
        m_journal->setShouldBeIncludedInTodayViewValue(m_todayViewButton->isChecked());
}

void QMXEditJournalViewController::toggleConcealContentSetting()
{
    if (m_journal)
        m_journal->setConcealValue(m_concealContentButton->isChecked());
}

void QMXEditJournalViewController::selectedTemplateAtIndex(int index)
{
    if (!m_journal)
        return;
    const QVariant uuid = m_defaultTemplateOptionsPicker->itemData(index);
    m_journal->setTemplateID(index <= 0 || !uuid.isValid() ? QString() : uuid.toString());
}

void QMXEditJournalViewController::colorPicked(const QColor& color)
{
    if (!color.isValid() || !m_journal)
        return;
    m_journal->setColor(color);
    m_journalColorButton->setColor(color);
}

void QMXEditJournalViewController::clickedEncryptionHelp()
{
    if (m_encryptionHelpPopover) {
        QMXPopover* popover = m_encryptionHelpPopover;
        m_encryptionHelpPopover = nullptr;
        popover->close();
        popover->deleteLater();
        return;
    }
    QMXPopover* popover = QMXCreateEncryptionInfoPopover(this);
    m_encryptionHelpPopover = popover;
    popover->didCloseBlock = [this, popover](QMXPopover*) {
        if (m_encryptionHelpPopover == popover) {
            m_encryptionHelpPopover = nullptr;
            popover->deleteLater();
        }
    };
    popover->show(m_encryptionHelpButton->rect(), m_encryptionHelpButton, platform::Popover::Edge::Top);
}

void QMXEditJournalViewController::clickedEncryptionButton()
{
    runEncryptionCheck();
}

void QMXEditJournalViewController::runEncryptionCheck()
{
    if (!m_journal)
        return;
    const bool on = m_encryptionButton->isChecked();
    if (on && !masterKeyAvailable()) {
        clickedEncryptionHelp();
        m_encryptionButton->setChecked(false);
        return;
    }
    const QStringList services = m_journal->connectedServices();
    if (services.contains(QStringLiteral("sms"))) {
        showConnectionWarning(
            QMMainLocalizedString(QStringLiteral("SMS Connection"), QStringLiteral("Alert title for SMS Connection")),
            QMMainLocalizedString(QStringLiteral("Encrypting this journal will disconnect it from SMS."),
                QStringLiteral("Message describing consequences of encrypting SMS journal")));
        return;
    }
    if (services.contains(QStringLiteral("instagram"))) {
        showConnectionWarning(QMMainLocalizedString(QStringLiteral("Instagram Connection"),
                                  QStringLiteral("Alert title for Instagram Connection")),
            QMMainLocalizedString(QStringLiteral("Encrypting this journal will disconnect it from Instagram."),
                QStringLiteral("Message describing consequences of encrypting instagram journal")));
        return;
    }
    if (m_iftttEntryCount != 0) {
        showConnectionWarning(QMMainLocalizedString(QStringLiteral("IFTTT Connection"),
                                  QStringLiteral("Alert title for IFTTT Connection")),
            QMMainLocalizedString(
                QStringLiteral("Encrypting this journal will disconnect it from any IFTTT Applets you have previously "
                               "connected. You can reconnect your Applets on IFTTT's website"),
                QStringLiteral("Message describing consequences of encrypting IFTTT journal")));
        return;
    }
    if (on != m_journal->wantsEncryptionValue())
        runConfirmation();
}

void QMXEditJournalViewController::turnSwitchOffAndCancelPending()
{
    m_encryptionButton->setChecked(false);
    if (m_cancelEnableEncryption) {
        std::function<void()> cancel = std::move(m_cancelEnableEncryption);
        m_cancelEnableEncryption = nullptr;
        cancel();
    }
}

void QMXEditJournalViewController::showConnectionWarning(const QString& title, const QString& message)
{
    if (!m_window)
        return;
    auto* alert = new platform::Alert(m_window);
    alert->setObjectName(QStringLiteral("encryptionConnectionWarning"));
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Continue"), QStringLiteral("Alert action to continue")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    std::weak_ptr<bool> alive = m_alive;
    alert->beginSheetModal(m_window, [this, alive, alert](platform::ModalResponse response) {
        alert->deleteLater();
        if (alive.expired())
            return;
        if (response == platform::AlertFirstButtonReturn)
            runConfirmation();
        else
            turnSwitchOffAndCancelPending();
    });
}

void QMXEditJournalViewController::runConfirmation()
{
    // A journal that never reached the server is simply uploaded encrypted.
    if (!m_journal || m_journal->syncJournalID().isEmpty() || !m_window)
        return;
    auto* alert = new platform::Alert(m_window);
    alert->setObjectName(QStringLiteral("encryptionConfirmation"));
    alert->setMessageText(QMMainLocalizedString(QStringLiteral("Turn On End-To-End Encryption"),
        QStringLiteral("Title of an alert shown when encryption is enabled on a journal")));
    alert->setInformativeText(QMMainLocalizedString(
        QStringLiteral(
            "Changing the encryption setting on a journal will cause the journal to temporarily disappear from your "
            "other devices. Please confirm that all data associated with this journal has synced down before changing "
            "this setting to avoid data loss. Please be patient as encryption changes are made. Please note, this "
            "process is not reversible. It will also remove any connected services. (IFTTT, Instagram, SMS)"),
        QStringLiteral(
            "Alert message informing the user what will happen after changing the encryption setting on a journal")));
    alert->addButton(QMMainLocalizedString(QStringLiteral("Confirm"),
        QStringLiteral("Button to continue enabling encryption, acting as an OK to a prompt.")));
    alert->addButton(QMMainLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Button to dismiss alert")));
    std::weak_ptr<bool> alive = m_alive;
    alert->beginSheetModal(m_window, [this, alive, alert](platform::ModalResponse response) {
        alert->deleteLater();
        if (alive.expired())
            return;
        if (response != platform::AlertFirstButtonReturn)
            turnSwitchOffAndCancelPending();
    });
}

void QMXEditJournalViewController::enableEncryption()
{
    m_encryptionButton->setChecked(true);
    m_encryptionStatusLabel->setText(onText());
    m_missingEncryptionKeyLabel->hide();
    m_cancelEnableEncryption = [this] {
        m_encryptionStatusLabel->setText(offText());
        m_missingEncryptionKeyLabel->show();
        m_cancelEnableEncryption = nullptr;
    };
    runEncryptionCheck();
}

void QMXEditJournalViewController::clickedCreateJournal()
{
    if (!m_journal || !m_context)
        return;
    m_journal->setName(m_journalNameField->text());
    m_journal->setJournalDescription(m_journalDescriptionField->toPlainText());
    const bool on = m_encryptionButton->isChecked();
    if (on != m_journal->wantsEncryptionValue() && !m_journal->isInserted())
        m_journal->markForDeletionAndRecreationOnServer();
    m_journal->setWantsEncryptionValue(on);
    changedSortOrder();
    if (m_journal->isInserted() && m_environment.journalCreated)
        m_environment.journalCreated();
    const QMStatus saved = m_context->save();
    if (!saved.ok()) {
        QMXLogWarn("Unable to create new journal: %@", saved.error().description());
        // The sheet stays with every edit, so nothing typed is lost: the
        // user can try again or cancel.
        if (m_window) {
            auto* alert = new platform::Alert(m_window);
            alert->setObjectName(QStringLiteral("journalSaveFailure"));
            alert->setMessageText(QMMainLocalizedString(QStringLiteral("The journal could not be saved."),
                QStringLiteral("Alert title when the journal settings sheet cannot save")));
            alert->setInformativeText(saved.error().localizedDescription());
            alert->beginSheetModal(m_window, [alert](platform::ModalResponse) { alert->deleteLater(); });
        }
        return;
    }
    if (!m_concealValue || *m_concealValue != m_journal->concealValue()) {
        if (m_environment.resetConcealedJournals)
            m_environment.resetConcealedJournals();
    }
    if (m_window && m_window->isSheetOpen())
        m_window->endSheet(platform::ModalResponseOK);
}

void QMXEditJournalViewController::clickedCancel()
{
    if (m_context)
        m_context->rollback();
    if (m_window && m_window->isSheetOpen())
        m_window->endSheet(platform::ModalResponseAbort);
}
