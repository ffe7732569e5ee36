// The sheet naming a location's place as a new region, renaming the covering region, or deleting
// it.
#include "QMXKit/Pickers/QMXNamedRegionEditor.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Edits the name of a place in a small form whose mode depends on m_existingRegion: null means
// that saving inserts a region at the location's coordinate, otherwise saving renames that region
// and deleting is offered. loadView builds and connects the widgets, and viewDidLoad then fills
// them from the two records. The click methods change the store where needed and end with dismiss,
// whose response tells the caller how the form was left. Both records are plain pointers that the
// editor does not own.
QMXNamedRegionEditor::QMXNamedRegionEditor(QMLocation* location, QMNamedRegion* existingRegion, QObject* parent)
    : platform::ViewController(parent)
    , m_location(location)
    , m_existingRegion(existingRegion)
{
}

QMXNamedRegionEditor::~QMXNamedRegionEditor() = default;

// Only builds and connects; the texts that depend on the records are set in viewDidLoad.
QWidget* QMXNamedRegionEditor::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("namedRegionEditor"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);

    m_titleLabel = new QLabel(view);
    m_titleLabel->setObjectName(QStringLiteral("namedRegionTitle"));
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    layout->addWidget(m_titleLabel);

    m_currentNameLabel = new QLabel(view);
    m_currentNameLabel->setObjectName(QStringLiteral("namedRegionAddress"));
    m_currentNameLabel->setWordWrap(true);
    m_currentNameLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_currentNameLabel);

    m_textField = new QLineEdit(view);
    m_textField->setObjectName(QStringLiteral("namedRegionName"));
    m_textField->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Location Name"), QStringLiteral("Accessible name of the field that names a place")));
    m_textField->setPlaceholderText(QMXKitLocalizedString(
        QStringLiteral("Home, Office, …"), QStringLiteral("Placeholder of the field that names a place")));
    // Room for about 36 average characters in the field's font, so the width follows the font
    // size.
    m_textField->setMinimumWidth(m_textField->fontMetrics().averageCharWidth() * 36);
    layout->addWidget(m_textField);

    auto* buttons = new QHBoxLayout;
    m_deleteButton = new QPushButton(
        QMXKitLocalizedString(QStringLiteral("Delete"), QStringLiteral("Button that deletes the name of a place")),
        view);
    m_deleteButton->setObjectName(QStringLiteral("namedRegionDelete"));
    m_cancelButton = new QPushButton(QMXKitLocalizedString(QStringLiteral("Cancel")), view);
    m_cancelButton->setObjectName(QStringLiteral("namedRegionCancel"));
    m_saveButton = new QPushButton(
        QMXKitLocalizedString(QStringLiteral("Save"), QStringLiteral("Button that saves the name of a place")), view);
    m_saveButton->setObjectName(QStringLiteral("namedRegionSave"));
    m_saveButton->setDefault(true);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    connect(m_textField, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    // Return does not pass through the button, so its enabled state is checked here; otherwise an
    // empty name could be saved from the keyboard.
    connect(m_textField, &QLineEdit::returnPressed, this, [this] {
        if (m_saveButton->isEnabled())
            clickedSave();
    });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { clickedSave(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { clickedCancel(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { clickedDelete(); });
    return view;
}

void QMXNamedRegionEditor::viewDidLoad()
{
    m_deleteButton->setVisible(m_existingRegion != nullptr);
    m_currentNameLabel->setText(m_location ? QMLocationFormatter().addressStringForLocation(m_location) : QString());
    m_textField->setText(m_existingRegion ? m_existingRegion->name() : QString());
    m_titleLabel->setText(m_existingRegion ? QMMainLocalizedString(QStringLiteral("Edit this location"))
                                           : QMMainLocalizedString(QStringLiteral("Name this location")));
    // Needed although textChanged is connected: setting an empty text on an empty field emits no
    // signal, and Save would stay enabled for a new region.
    controlTextDidChange();
}

QWidget* QMXNamedRegionEditor::initialFirstResponder()
{
    // Loads the view if needed, since the field is null until loadView has run.
    view();
    return m_textField;
}

void QMXNamedRegionEditor::controlTextDidChange()
{
    // The text is tested as typed, without trimming, so a single space is enough to enable Save.
    m_saveButton->setEnabled(!m_textField->text().isEmpty());
}

// Renames the existing region, or inserts one when there is none. Without a region and without a
// location or context there is nothing to store, and the form still closes with OK.
void QMXNamedRegionEditor::clickedSave()
{
    // This context is used only for inserting. The location's own comes first, so that the new
    // region lands beside it; the shared model's main context is the fallback for a location that
    // has none.
    platform::ManagedObjectContext* context = m_location ? m_location->managedObjectContext() : nullptr;
    if (!context) {
        const auto model = QMDataModel::sharedDataModel();
        context = model ? &model->mainContext() : nullptr;
    }
    const QString name = m_textField ? m_textField->text() : QString();
    QMNamedRegion* region = m_existingRegion;
    if (!region && context && m_location)
        region = QMNamedRegion::insert(*context, name, m_location->coordinate());
    if (region) {
        // Does the renaming for an existing region; one just inserted already got this name.
        region->setName(name);
        // Saves the context the region belongs to, which for an existing region need not be the
        // one found above.
        if (platform::ManagedObjectContext* regionContext = region->managedObjectContext())
            saveIfPossible(*regionContext);
    }
    dismiss(platform::ModalResponseOK);
}

// Leaves the store untouched; the typed text is simply dropped.
void QMXNamedRegionEditor::clickedCancel()
{
    dismiss(platform::ModalResponseCancel);
}

void QMXNamedRegionEditor::clickedDelete()
{
    if (m_existingRegion) {
        // The context is fetched before the deletion and kept, because the save below needs it
        // after the region pointer has been given up.
        if (platform::ManagedObjectContext* context = m_existingRegion->managedObjectContext()) {
            context->deleteObject(m_existingRegion);
            // Cleared before saving, so existingRegion() does not hand out a deleted record.
            m_existingRegion = nullptr;
            saveIfPossible(*context);
        }
    }
    // The same response as for Save, so the caller cannot tell the two apart by it.
    dismiss(platform::ModalResponseOK);
}
