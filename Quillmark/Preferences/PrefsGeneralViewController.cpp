// The "General" pane: the panel helper, the quick-entry shortcut, where entries open, and other
// defaults.
#include "Quillmark/Preferences/PrefsGeneralViewController.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Extensions/QMXSymbolicIcon.h"
#include "QMXKit/Shortcuts/QMXShortcutRecorder.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/foundation/Preferences/QM_PFBlockObserver.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/foundation/Notifications/DistributedNotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace {

std::optional<PrefsGeneralViewController::Environment>& generalPaneEnvironment()
{
    static std::optional<PrefsGeneralViewController::Environment> environment;
    return environment;
}

QString generalText(const char* english, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

// Items of the open-entry menu.
constexpr int OpenEntryInNewWindowItem = 0;
constexpr int OpenEntryInMainWindowItem = 1;

} // namespace

QString PrefsGeneralViewController::prefLocalizedDisplayName()
{
    return generalText("General", "The name of the 'General' preferences tab");
}

QIcon PrefsGeneralViewController::prefItemImageIcon()
{
    if (const QIcon themed = QIcon::fromTheme(QStringLiteral("preferences-system")); !themed.isNull())
        return themed;
    // Without an icon theme: a gear drawn at the toolbar's size.
    QPixmap gear(64, 64);
    gear.fill(Qt::transparent);
    QPainter painter(&gear);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(32, 32);
    QPainterPath shape;
    shape.addEllipse(QPointF(0, 0), 20, 20);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QTransform turn;
        turn.rotate(tooth * 45.0);
        QPainterPath box;
        box.addRoundedRect(QRectF(-5, -28, 10, 12), 2, 2);
        shape = shape.united(turn.map(box));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(0, 0), 8, 8);
    painter.fillPath(shape.subtracted(hole), QColor(0x6B, 0x72, 0x7C));
    // One colour: drawn in the toolbar's text colour, dark themes included.
    return QMXSymbolicIcon(QIcon(gear));
}

PrefsGeneralViewController::Environment PrefsGeneralViewController::applicationEnvironment()
{
    Environment environment;
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        return model ? &model->mainContext() : nullptr;
    };
    environment.runSheetAlert
        = [](platform::Alert& alert, QWidget* window, std::function<void(platform::ModalResponse)> completion) {
              if (!window || !window->isVisible()) {
                  completion(alert.runModal());
                  return;
              }
              alert.beginSheetModal(window, std::move(completion));
          };
    environment.postShortcutDidChange = [] {
        if (const QMStatus posted = platform::DistributedNotificationCenter::defaultCenter().postNotification(
                QuillmarkMenuBarEntryShortcutDidChangeNotification);
            !posted)
            QMXLogError("Could not announce the new shortcut: %@", posted.error().description());
    };
    return environment;
}

void PrefsGeneralViewController::setDefaultEnvironment(std::optional<Environment> environment)
{
    generalPaneEnvironment() = std::move(environment);
}

PrefsGeneralViewController::PrefsGeneralViewController(QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_environment(generalPaneEnvironment() ? *generalPaneEnvironment() : applicationEnvironment())
{
}

PrefsGeneralViewController::~PrefsGeneralViewController() = default;

QWidget* PrefsGeneralViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PrefsGeneral"));
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(40, 24, 40, 24);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(14);

    m_showMenuBarEntryCheckbox = new QCheckBox(
        generalText("Show Quillmark in the panel", "Checkbox of the General pane that runs the panel helper"), view);
    m_showMenuBarEntryCheckbox->setObjectName(QStringLiteral("showMenuBarEntryCheckbox"));
    // One literal: the text extractor reads no joined pieces.
    auto* helperNote = new QLabel(
        generalText(
            "The helper starts when you log in and offers quick entries and reminders even while Quillmark is closed.",
            "Note under the panel helper checkbox"),
        view);
    helperNote->setWordWrap(true);
    // Secondary, yet readable on the window in light and dark themes.
    platform::followPalette(helperNote, [helperNote] {
        QPalette dim = helperNote->palette();
        dim.setColor(QPalette::WindowText,
            platform::readableOn(QApplication::palette().color(QPalette::PlaceholderText),
                { QApplication::palette().color(QPalette::Window) }, 5.0));
        helperNote->setPalette(dim);
    });
    auto* helperColumn = new QVBoxLayout;
    helperColumn->setSpacing(2);
    helperColumn->addWidget(m_showMenuBarEntryCheckbox);
    helperColumn->addWidget(helperNote);
    form->addRow(generalText("Panel helper:", "Label of the General pane"), helperColumn);

    m_shortcutRecorderPlaceholder = new QWidget(view);
    m_shortcutRecorderPlaceholder->setObjectName(QStringLiteral("shortcutRecorderPlaceholder"));
    form->addRow(generalText("Quick entry shortcut:", "Label of the General pane"), m_shortcutRecorderPlaceholder);

    m_openEntrySettingButton = new QComboBox(view);
    m_openEntrySettingButton->setObjectName(QStringLiteral("openEntrySettingButton"));
    m_openEntrySettingButton->addItem(generalText("In a New Window", "Where entries open: their own window"));
    m_openEntrySettingButton->addItem(generalText("In the Main Window", "Where entries open: the main window"));
    form->addRow(generalText("Open entries:", "Label of the General pane"), m_openEntrySettingButton);

    m_dailyPromptJournalButton = new QComboBox(view);
    m_dailyPromptJournalButton->setObjectName(QStringLiteral("dailyPromptJournalButton"));
    m_dailyPromptJournalButton->setMinimumWidth(200);
    form->addRow(generalText("Daily prompt journal:", "Label of the General pane"), m_dailyPromptJournalButton);

    outer->addLayout(form);
    outer->addStretch(1);

    connect(m_showMenuBarEntryCheckbox, &QCheckBox::clicked, this, [this](bool checked) {
        // The checkbox stores its state first, as a binding would.
        QMXPrefs::sharedPrefs().setStartAgentAtLogin(checked);
        toggledMenuBarCheckbox(checked);
    });
    connect(m_openEntrySettingButton, &QComboBox::activated, this, [this](int index) {
        if (index == OpenEntryInNewWindowItem)
            inNewWindowMenuItemSelected();
        else if (index == OpenEntryInMainWindowItem)
            inMainAppMenuItemSelected();
    });
    connect(m_dailyPromptJournalButton, &QComboBox::activated, this, [this](int index) {
        selectJournal(static_cast<QMJournal*>(m_dailyPromptJournalButton->itemData(index).value<void*>()));
    });
    return view;
}

void PrefsGeneralViewController::viewDidLoad()
{
    m_shortcutRecorder = new QMXShortcutRecorder(m_shortcutRecorderPlaceholder);
    m_shortcutRecorder->setShortcutName(
        generalText("Quick Entry Shortcut", "Screen reader name of the General pane's shortcut field"));
    auto* pin = new QHBoxLayout(m_shortcutRecorderPlaceholder);
    pin->setContentsMargins(0, 0, 0, 0);
    pin->addWidget(m_shortcutRecorder);
    QPointer<PrefsGeneralViewController> weakSelf = this;
    m_shortcutRecorder->changeHandler = [weakSelf] {
        if (weakSelf)
            weakSelf->shortcutValueChanged();
    };
    updateMenuEntryShortcutFromUserDefaults();
    m_openEntrySettingButton->setCurrentIndex(
        QMXPrefs::sharedPrefs().shouldOpenEntryInNewWindow() ? OpenEntryInNewWindowItem : OpenEntryInMainWindowItem);
    buildJournalMenu();
    m_dailyPromptJournalButton->setCurrentIndex(getJournalIndex());
    syncCheckboxFromPreference();
    m_startAgentObserver = QMXPrefs::sharedPrefs().addObserverForProperty(
        QStringLiteral("startAgentAtLogin"), [weakSelf](QMPrefsAbstract*, const QString&) {
            if (weakSelf)
                weakSelf->syncCheckboxFromPreference();
        });
}

void PrefsGeneralViewController::syncCheckboxFromPreference()
{
    m_showMenuBarEntryCheckbox->setChecked(QMXPrefs::sharedPrefs().startAgentAtLogin());
}

void PrefsGeneralViewController::updateMenuEntryShortcutFromUserDefaults()
{
    QVariantMap stored = QMXPrefs::sharedPrefs().menuEntryGlobalShortcut();
    if (stored.contains(QStringLiteral("modifierFlags")))
        stored.insert(QStringLiteral("modifierFlags"),
            qulonglong(QMXEventFlagsFromClassicModifiers(
                quint32(stored.value(QStringLiteral("modifierFlags")).toULongLong()))));
    m_shortcutRecorder->setShortcut(QMXKeyShortcut::fromDictionary(stored));
}

void PrefsGeneralViewController::shortcutValueChanged()
{
    QVariantMap stored;
    if (const std::optional<QMXKeyShortcut>& shortcut = m_shortcutRecorder->shortcut()) {
        stored = shortcut->dictionary();
        stored.insert(
            QStringLiteral("modifierFlags"), qulonglong(QMXClassicModifiersFromEventFlags(shortcut->modifierFlags)));
    }
    QMXPrefs::sharedPrefs().setMenuEntryGlobalShortcut(stored);
    if (m_environment.postShortcutDidChange)
        m_environment.postShortcutDidChange();
}

void PrefsGeneralViewController::toggledMenuBarCheckbox(bool checked)
{
    if (!checked)
        return;
    auto* alert = new platform::Alert(view()->window());
    alert->setAlertStyle(platform::Alert::Style::Informational);
    alert->setMessageText(generalText("Show Quillmark in the panel?",
        "Title of an alert that asks the user if they want to show the Quillmark panel helper"));
    alert->setInformativeText(generalText(
        "When you enable the Quillmark panel helper, the helper will launch at startup and will be available even when "
        "Quillmark is closed.\n\nWith Quillmark in the panel, you can create journal entries at any time by clicking "
        "on "
        "the Quillmark icon.",
        "Alert message that explains the Quillmark panel helper feature"));
    alert->addButton(generalText("Show Quillmark in the Panel", "Button to show the Quillmark helper in the panel"));
    alert->addButton(generalText("Cancel", "Button to dismiss the alert"));
    // Return must not switch the helper on unasked.
    alert->setReturnAnswersFirstButton(false);
    QPointer<PrefsGeneralViewController> weakSelf = this;
    const auto ended = [weakSelf, alert](platform::ModalResponse response) {
        alert->deleteLater();
        if (response == platform::AlertSecondButtonReturn) {
            QMXPrefs::sharedPrefs().setStartAgentAtLogin(false);
            if (weakSelf)
                weakSelf->syncCheckboxFromPreference();
        }
    };
    if (m_environment.runSheetAlert)
        m_environment.runSheetAlert(*alert, view()->window(), ended);
}

void PrefsGeneralViewController::inNewWindowMenuItemSelected()
{
    QMXPrefs::sharedPrefs().setShouldOpenEntryInNewWindow(true);
}

void PrefsGeneralViewController::inMainAppMenuItemSelected()
{
    QMXPrefs::sharedPrefs().setShouldOpenEntryInNewWindow(false);
}

QMJournal* PrefsGeneralViewController::preferredJournal() const
{
    platform::ManagedObjectContext* context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    const QString preferred = QMSharedSettings::defaultSettings().preferredPromptJournal();
    if (!context || preferred.isEmpty())
        return nullptr;
    QMJournal* found = nullptr;
    context->performAndWait([&] { found = QMJournal::journalWithSyncID(preferred, preferred, *context); });
    return found;
}

QList<QMJournal*> PrefsGeneralViewController::promptJournalCandidates() const
{
    platform::ManagedObjectContext* context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (!context)
        return {};
    QMJournal* preferred = preferredJournal();
    QList<QMJournal*> candidates;
    context->performAndWait([&] {
        for (QMJournal* journal : QMJournal::allJournalsInContext(*context)) {
            // A hidden journal shows only while it is the chosen one.
            if (!journal->hiddenValue() || journal == preferred)
                candidates.append(journal);
        }
    });
    return candidates;
}

void PrefsGeneralViewController::buildJournalMenu()
{
    m_dailyPromptJournalButton->clear();
    m_dailyPromptJournalButton->addItem(generalText("None", "Menu item for none"), QVariant::fromValue<void*>(nullptr));
    for (QMJournal* journal : promptJournalCandidates())
        m_dailyPromptJournalButton->addItem(QMJournalDisplayName(journal), QVariant::fromValue<void*>(journal));
}

int PrefsGeneralViewController::getJournalIndex() const
{
    QMJournal* preferred = preferredJournal();
    if (!preferred)
        return 0;
    const qsizetype position = promptJournalCandidates().indexOf(preferred);
    return position < 0 ? 0 : int(position) + 1;
}

void PrefsGeneralViewController::selectJournal(QMJournal* journal)
{
    QString stored;
    if (journal) {
        stored = journal->syncJournalID();
        if (stored.isEmpty())
            stored = journal->name();
    }
    QMSharedSettings::defaultSettings().setPreferredPromptJournal(
        stored.isNull() ? QString(QLatin1String("")) : stored);
}
