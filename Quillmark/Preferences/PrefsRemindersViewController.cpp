// The Reminders pane: the switch for all reminders, the saved list with add and remove, and the
// details.
#include "Quillmark/Preferences/PrefsRemindersViewController.h"

#include "Quillmark/Preferences/QMXPrefsRemindersDetailController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

QMXPrefsRemindersListModel::QMXPrefsRemindersListModel(QMXSavedRemindersArrayController& controller, QObject* parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
{
    connect(&controller, &QMXSavedRemindersArrayController::arrangedObjectsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    QPointer<QMXPrefsRemindersListModel> self(this);
    m_changes = platform::NotificationCenter::defaultCenter().addObserver(
        QMReminderDidChangeNotification, nullptr, {}, [self](const platform::Notification& notification) {
            if (!self)
                return;
            const QMReminderList& list = self->m_controller.reminders();
            for (int row = 0; row < list.size(); ++row) {
                if (list.at(row).get() == notification.object) {
                    const QModelIndex index = self->index(row);
                    emit self->dataChanged(index, index);
                }
            }
        });
}

int QMXPrefsRemindersListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_controller.reminders().size());
}

QVariant QMXPrefsRemindersListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const std::shared_ptr<QMReminder>& reminder = m_controller.reminders().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return reminder->message() + QLatin1Char('\n') + reminder->schedulingSummary();
    case Qt::ToolTipRole:
        return reminder->schedulingSummary();
    case Qt::CheckStateRole:
        return reminder->enabled() ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool QMXPrefsRemindersListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    m_controller.reminders().at(index.row())->setEnabled(value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags QMXPrefsRemindersListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

PrefsRemindersViewController::Environment PrefsRemindersViewController::defaultEnvironment()
{
    Environment environment;
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        return dataModel ? &dataModel->mainContext() : nullptr;
    };
    return environment;
}

QString PrefsRemindersViewController::prefLocalizedDisplayName()
{
    return QMMainLocalizedString(
        QStringLiteral("Reminders"), QStringLiteral("The name of the 'Reminders' preferences tab."));
}

QIcon PrefsRemindersViewController::prefItemImageIcon()
{
    return QIcon::fromTheme(QStringLiteral("alarm-symbolic"),
        QIcon::fromTheme(
            QStringLiteral("appointment-soon"), QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)));
}

PrefsRemindersViewController::PrefsRemindersViewController(QObject* parent)
    : PrefsRemindersViewController(defaultEnvironment(), parent)
{
}

PrefsRemindersViewController::PrefsRemindersViewController(Environment environment, QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_environment(std::move(environment))
    , m_remindersManager(
          m_environment.remindersManager ? m_environment.remindersManager : &RemindersManager::sharedManager())
    , m_prefs(m_environment.prefs ? m_environment.prefs : &QMXPrefs::sharedPrefs())
    , m_remindersController(new QMXSavedRemindersArrayController(*m_remindersManager, m_environment.clock, this))
    , m_listModel(new QMXPrefsRemindersListModel(*m_remindersController, this))
    , m_detailController(new QMXPrefsRemindersDetailController(m_environment.mainContext, this))
{
}

PrefsRemindersViewController::~PrefsRemindersViewController()
{
    m_managerObservation.reset();
    m_detailController->dropJournalPopover();
    delete viewIfLoaded();
}

QWidget* PrefsRemindersViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PrefsRemindersView"));
    m_enabledButton = new QCheckBox(
        QMMainLocalizedString(QStringLiteral("Remind me to write in my journal"), QStringLiteral("Reminders switch")),
        view);
    m_enabledButton->setObjectName(QStringLiteral("enabledButton"));
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        m_enabledButton->setLayoutDirection(Qt::LeftToRight);
    auto* note = new QLabel(
        QMMainLocalizedString(QStringLiteral("Reminders appear while the Quillmark helper runs in the tray."),
            QStringLiteral("Reminders pane explanation")),
        view);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);

    m_remindersListTableView = new QListView(view);
    m_remindersListTableView->setObjectName(QStringLiteral("remindersListTableView"));
    m_remindersListTableView->setAccessibleName(prefLocalizedDisplayName());
    m_remindersListTableView->setModel(m_listModel);
    m_remindersListTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_remindersListTableView->setUniformItemSizes(true);
    m_remindersListTableView->setSpacing(2);
    m_remindersListTableView->setMinimumWidth(230);

    m_addButton = new QToolButton(view);
    m_addButton->setObjectName(QStringLiteral("addReminderButton"));
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(QMMainLocalizedString(QStringLiteral("Add a reminder"), QStringLiteral("Tooltip")));
    m_removeButton = new QToolButton(view);
    m_removeButton->setObjectName(QStringLiteral("removeReminderButton"));
    m_removeButton->setText(QStringLiteral("\u2212"));
    m_removeButton->setToolTip(QMMainLocalizedString(QStringLiteral("Remove the reminder"), QStringLiteral("Tooltip")));
    for (QToolButton* button : { m_addButton, m_removeButton }) {
        button->setMinimumSize(28, 24);
        // A reader says what the button does, not its sign.
        button->setAccessibleName(button->toolTip());
    }

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addWidget(m_addButton);
    segments->addWidget(m_removeButton);
    segments->addStretch(1);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(m_remindersListTableView, 1);
    listColumn->addLayout(segments);

    auto* detailFrame = new QFrame(view);
    detailFrame->setFrameShape(QFrame::StyledPanel);
    auto* detailLayout = new QVBoxLayout(detailFrame);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(m_detailController->view());
    detailLayout->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(listColumn, 2);
    columns->addWidget(detailFrame, 3);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(m_enabledButton);
    layout->addWidget(note);
    layout->addLayout(columns, 1);
    view->resize(700, 420);
    return view;
}

void PrefsRemindersViewController::viewDidLoad()
{
    m_enabledButton->setChecked(m_remindersManager->remindersAreEnabled());
    QPointer<PrefsRemindersViewController> self(this);
    // The box follows the shared switch, also when another pane or process
    // turns reminders off.
    m_managerObservation = m_remindersManager->addChangeObserver({}, [self](const RemindersManagerChange& change) {
        if (self && change.key == RemindersManager::remindersAreEnabledKey
            && change.phase == RemindersManagerChange::Phase::DidChange && self->m_enabledButton)
            self->m_enabledButton->setChecked(self->m_remindersManager->remindersAreEnabled());
    });
    connect(m_enabledButton, &QCheckBox::clicked, this, [this] { enabledButtonClicked(); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { addRemoveControlClicked(0); });
    connect(m_removeButton, &QToolButton::clicked, this, [this] { addRemoveControlClicked(1); });
    connect(m_remindersListTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { syncDetailsWithTableSelection(); });
    connect(m_remindersController, &QMXSavedRemindersArrayController::arrangedObjectsChanged, this,
        [this] { selectRowOfController(m_remindersController->selectionIndex()); });
    connect(m_remindersController, &QMXSavedRemindersArrayController::selectionIndexChanged, this,
        [this](int index) { selectRowOfController(index); });
    syncDetailsWithTableSelection();
}

void PrefsRemindersViewController::enabledButtonClicked()
{
    const bool on = m_enabledButton->isChecked();
    if (on)
        m_prefs->setStartAgentAtLogin(true);
    m_remindersManager->setRemindersAreEnabled(on);
}

void PrefsRemindersViewController::addRemoveControlClicked(int segment)
{
    if (segment == 0) {
        std::function<platform::ManagedObjectContext*()> mainContext = m_environment.mainContext;
        m_remindersController->add([mainContext](QMReminder& reminder) {
            reminder.setMessage(QMMainLocalizedString(QStringLiteral("It's time to write in your journal."),
                QStringLiteral("Title of the default reminder for writing in your Quillmark journal")));
            if (platform::ManagedObjectContext* context = mainContext ? mainContext() : nullptr)
                reminder.setJournal(QMJournal::defaultJournalInContext(*context));
        });
        return;
    }
    if (segment == 1) {
        const QModelIndexList selected = m_remindersListTableView->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return;
        m_remindersController->removeObjectAtArrangedObjectIndex(selected.first().row());
        if (m_remindersController->reminders().isEmpty())
            syncDetailsWithTableSelection();
    }
}

void PrefsRemindersViewController::selectRowOfController(int index)
{
    if (!m_remindersListTableView)
        return;
    QItemSelectionModel* selection = m_remindersListTableView->selectionModel();
    if (index < 0 || index >= m_listModel->rowCount()) {
        selection->clearSelection();
        syncDetailsWithTableSelection();
        return;
    }
    const QModelIndex row = m_listModel->index(index);
    if (!selection->isSelected(row))
        selection->select(row, QItemSelectionModel::ClearAndSelect);
    m_remindersListTableView->setCurrentIndex(row);
    syncDetailsWithTableSelection();
}

void PrefsRemindersViewController::syncDetailsWithTableSelection()
{
    const QModelIndexList selected
        = m_remindersListTableView ? m_remindersListTableView->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        m_detailController->setReminder(nullptr);
        return;
    }
    const int row = selected.first().row();
    const std::shared_ptr<QMReminder>& reminder = m_remindersController->reminders().at(row);
    if (m_detailController->reminder() != reminder)
        m_detailController->setReminder(reminder);
    m_remindersController->setSelectionIndex(row);
}
