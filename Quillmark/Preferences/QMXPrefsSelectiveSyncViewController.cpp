// The sheet choosing which journals this device keeps, checking uploads before one is hidden.
#include "Quillmark/Preferences/QMXPrefsSelectiveSyncViewController.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Operations/QMSyncDirtyScanOperation.h"
#include "core/sync/Sync/Media/QMSyncMediaUploadScan.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

SelectiveSyncTableCellView::SelectiveSyncTableCellView(QWidget* parent)
    : QWidget(parent)
    , m_checkbox(new QCheckBox(this))
    , m_textField(new QLabel(this))
    , m_imageView(new QLabel(this))
{
    m_checkbox->setObjectName(QStringLiteral("checkbox"));
    m_textField->setObjectName(QStringLiteral("textField"));
    m_imageView->setObjectName(QStringLiteral("imageView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_checkbox);
    layout->addWidget(m_textField, 1);
    layout->addWidget(m_imageView);
}

QMXPrefsSelectiveSyncViewController::Environment QMXPrefsSelectiveSyncViewController::defaultEnvironment()
{
    Environment environment;
    environment.makeContext = []() -> std::unique_ptr<platform::ManagedObjectContext> {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        if (!dataModel)
            return nullptr;
        return dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::MainQueue);
    };
    environment.dirtyEntryCount = [](QMJournal* journal, platform::ManagedObjectContext& context) {
        return QMSyncDirtyEntryCounter::dirtyEntryCountForJournal(journal->syncJournalID(), context);
    };
    environment.mediaNeedingUpload = [](QMJournal* journal, platform::ManagedObjectContext& context) {
        return QMSyncMediaUploadCounter::countOfMediaThatNeedUpload(journal->syncJournalID(), context);
    };
    return environment;
}

QMXPrefsSelectiveSyncViewController::QMXPrefsSelectiveSyncViewController(QObject* parent)
    : QMXPrefsSelectiveSyncViewController(defaultEnvironment(), parent)
{
}

QMXPrefsSelectiveSyncViewController::QMXPrefsSelectiveSyncViewController(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
}

QMXPrefsSelectiveSyncViewController::~QMXPrefsSelectiveSyncViewController()
{
    delete m_window.data();
    m_journals.clear();
    if (m_context)
        m_context->rollback();
}

platform::Sheet* QMXPrefsSelectiveSyncViewController::window()
{
    if (!m_window) {
        buildWindow();
        m_context = m_environment.makeContext ? m_environment.makeContext() : nullptr;
    }
    return m_window;
}

bool QMXPrefsSelectiveSyncViewController::beginSheet(QWidget* parentWindow, platform::SheetCompletion completion)
{
    platform::Sheet* sheet = window();
    if (!m_context)
        return false;
    viewWillAppear();
    return sheet->beginSheet(parentWindow, std::move(completion));
}

void QMXPrefsSelectiveSyncViewController::buildWindow()
{
    auto* sheet = new platform::Sheet;
    m_window = sheet;
    sheet->setObjectName(QStringLiteral("QMXPrefsSelectiveSyncSheet"));
    auto* title = new QLabel(QMMainLocalizedString(QStringLiteral("Choose the journals this device syncs."),
                                 QStringLiteral("Title of the selective sync sheet")),
        sheet);
    title->setWordWrap(true);
    m_tableView = new QListWidget(sheet);
    m_tableView->setObjectName(QStringLiteral("selectiveSyncTable"));
    m_tableView->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Journals"), QStringLiteral("Accessible name of the selective sync list")));
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setMinimumHeight(m_tableView->fontMetrics().height() * 12);
    m_syncAllButton = new QPushButton(sheet);
    m_syncAllButton->setObjectName(QStringLiteral("syncAllButton"));
    m_syncAllButton->setAutoDefault(false);
    connect(m_syncAllButton, &QPushButton::clicked, this, &QMXPrefsSelectiveSyncViewController::syncAllButtonTapped);
    m_cancelButton = new QPushButton(platform::Alert::cancelButtonTitle(), sheet);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QMXPrefsSelectiveSyncViewController::clickedCancel);
    m_updateButton = new QPushButton(QMMainLocalizedString(QStringLiteral("Update"),
                                         QStringLiteral("Button that saves the journals chosen for syncing")),
        sheet);
    m_updateButton->setObjectName(QStringLiteral("updateButton"));
    m_updateButton->setDefault(true);
    connect(m_updateButton, &QPushButton::clicked, this, &QMXPrefsSelectiveSyncViewController::clickedUpdate);
    connect(sheet, &QDialog::rejected, this, [this] {
        if (m_window && m_window->isSheetOpen())
            clickedCancel();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_syncAllButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_updateButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(title);
    layout->addWidget(m_tableView, 1);
    layout->addLayout(buttons);
    sheet->setMinimumWidth(sheet->fontMetrics().averageCharWidth() * 52);
}

void QMXPrefsSelectiveSyncViewController::viewWillAppear()
{
    window();
    if (!m_context)
        return;
    m_journals = QMJournal::allJournalsThatShouldSyncInContext(*m_context);
    updateSyncAllButton();
    reloadData();
}

SelectiveSyncTableCellView* QMXPrefsSelectiveSyncViewController::cellAtRow(int row) const
{
    if (!m_tableView || row < 0 || row >= m_tableView->count())
        return nullptr;
    return qobject_cast<SelectiveSyncTableCellView*>(m_tableView->itemWidget(m_tableView->item(row)));
}

void QMXPrefsSelectiveSyncViewController::reloadData()
{
    m_tableView->clear();
    const QColor background = m_tableView->palette().color(QPalette::Base);
    const QIcon lock = QIcon::fromTheme(
        QStringLiteral("changes-prevent"), QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    for (QMJournal* journal : std::as_const(m_journals)) {
        auto* item = new QListWidgetItem(m_tableView);
        auto* cell = new SelectiveSyncTableCellView;
        cell->checkbox()->setChecked(!journal->hiddenValue());
        const QString name = journal->name();
        cell->checkbox()->setAccessibleName(name);
        cell->textField()->setText(name);
        const QColor color = journal->color();
        if (color.isValid()) {
            QPalette palette = cell->textField()->palette();
            palette.setColor(QPalette::WindowText, platform::readableOn(color, { background }));
            cell->textField()->setPalette(palette);
        }
        if (journal->wantsEncryptionValue()) {
            cell->imageView()->setPixmap(lock.pixmap(14, 14));
            cell->imageView()->setToolTip(QMMainLocalizedString(
                QStringLiteral("End-to-end encrypted"), QStringLiteral("Tooltip of the lock of an encrypted journal")));
        }
        QCheckBox* box = cell->checkbox();
        connect(box, &QCheckBox::clicked, this, [this, box] { clickedCheckbox(box); });
        item->setSizeHint(cell->sizeHint());
        m_tableView->setItemWidget(item, cell);
    }
}

void QMXPrefsSelectiveSyncViewController::updateSyncAllButton()
{
    if (!m_context)
        return;
    const QList<QMJournal*> all = QMJournal::allJournalsThatShouldSyncInContext(*m_context);
    qsizetype visible = 0;
    for (QMJournal* journal : all)
        visible += journal->hiddenValue() ? 0 : 1;
    if (visible == all.size()) {
        m_syncAllButton->setText(QMMainLocalizedString(
            QStringLiteral("Sync One"), QStringLiteral("Title for button to select one journal")));
        m_mode = SelectionMode::selectOne;
    } else {
        m_syncAllButton->setText(QMMainLocalizedString(
            QStringLiteral("Sync All"), QStringLiteral("Title for button to select all journals")));
        m_mode = SelectionMode::selectAll;
    }
}

void QMXPrefsSelectiveSyncViewController::syncAllButtonTapped()
{
    if (!m_context)
        return;
    const QList<QMJournal*> all = QMJournal::allJournalsThatShouldSyncInContext(*m_context);
    if (m_mode == SelectionMode::selectOne) {
        for (qsizetype index = 1; index < all.size(); ++index)
            all.at(index)->setHiddenValue(true);
    } else {
        for (QMJournal* journal : all)
            journal->setHiddenValue(false);
    }
    reloadData();
    updateSyncAllButton();
}

void QMXPrefsSelectiveSyncViewController::clickedCheckbox(QCheckBox* sender)
{
    int row = -1;
    for (int index = 0; index < m_tableView->count(); ++index) {
        if (SelectiveSyncTableCellView* cell = cellAtRow(index); cell && cell->checkbox() == sender)
            row = index;
    }
    if (row < 0 || row >= m_journals.size())
        return;
    QMJournal* journal = m_journals.at(row);
    if (journal->hiddenValue())
        journal->setHiddenValue(false);
    else if (canHideJournal(journal))
        journal->setHiddenValue(true);
    reloadData();
}

std::optional<QString> QMXPrefsSelectiveSyncViewController::hideRefusal(QMJournal* journal)
{
    platform::ManagedObjectContext* context = journal ? journal->managedObjectContext() : nullptr;
    if (!context)
        return std::nullopt;
    std::optional<QString> lastVisible;
    if (QMJournal::countOfVisibleJournals(*context) <= 1)
        lastVisible = QMMainLocalizedString(QStringLiteral("You must have at least one visible journal."),
            QStringLiteral("info text telling user they can't hide the journal because they must have at least one "
                           "visible journal."));
    if (!journal->syncJournalID().isEmpty() && journal->journalIsKnownOnServer(*context)) {
        const qsizetype entries = m_environment.dirtyEntryCount ? m_environment.dirtyEntryCount(journal, *context) : 0;
        if (entries >= 1)
            return QMMainLocalizedString(
                QStringLiteral(
                    "%d entry(s) in this journal are currently uploading. Please try again once sync finishes."),
                QStringLiteral("Message for an alert."))
                .replace(QStringLiteral("%d"), QString::number(entries));
        const int media = m_environment.mediaNeedingUpload ? m_environment.mediaNeedingUpload(journal, *context) : 0;
        if (media >= 1)
            return QMMainLocalizedString(
                QStringLiteral(
                    "%d attachment(s) in this journal are currently uploading. Please try again once sync finishes."),
                QStringLiteral("Message for an alert."))
                .replace(QStringLiteral("%d"), QString::number(media));
        return lastVisible;
    }
    return QMMainLocalizedString(
        QStringLiteral("Journal has not been uploaded."), QStringLiteral("Message for an alert."));
}

bool QMXPrefsSelectiveSyncViewController::canHideJournal(QMJournal* journal)
{
    const std::optional<QString> refusal = hideRefusal(journal);
    if (!refusal)
        return true;
    if (m_window && m_window->isVisible()) {
        auto* alert = new platform::Alert(m_window);
        alert->setObjectName(QStringLiteral("selectiveSyncRefusal"));
        alert->setMessageText(QMMainLocalizedString(QStringLiteral("Can't hide %@."),
            QStringLiteral("Title of alert telling user they can't hide sync on the journal, %@ is the name the user "
                           "gave to the journal."))
                                  .replace(QStringLiteral("%@"), journal->name()));
        alert->setInformativeText(*refusal);
        alert->beginSheetModal(m_window, [alert](platform::ModalResponse) { alert->deleteLater(); });
    }
    return false;
}

void QMXPrefsSelectiveSyncViewController::clickedUpdate()
{
    if (m_context)
        saveIfPossible(*m_context);
    if (m_window && m_window->isSheetOpen())
        m_window->endSheet(platform::ModalResponseOK);
}

void QMXPrefsSelectiveSyncViewController::clickedCancel()
{
    if (m_context)
        m_context->rollback();
    if (m_window && m_window->isSheetOpen())
        m_window->endSheet(platform::ModalResponseAbort);
}
