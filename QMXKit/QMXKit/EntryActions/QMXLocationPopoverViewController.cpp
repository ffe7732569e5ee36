// The hover popover of an entry's place: small map, name, address lines and an optional row of
// actions.
#include "QMXKit/EntryActions/QMXLocationPopoverViewController.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/EntryActions/QMXDesktopHandoff.h"
#include "QMXKit/EntryActions/QMXLocationMenu.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"
#include "QMXKit/EntryActions/QMXRemoveLocationConfirmationAlert.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Map/QMMAnnotation.h"
#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Pickers/QMXNamedRegionEditor.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Pasteboard.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is the key by which actionButton finds the button later. StrongFocus lets the
// button take the focus by Tab as well as by click.
QPushButton* makeActionButton(QWidget* parent, const QString& objectName, const QString& title, const QString& icon)
{
    auto* button = new QPushButton(QIcon::fromTheme(icon), title, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The first view controller whose view lives in `window`, to present the
// naming sheet over the entry's window rather than over the popover.
platform::ViewController* controllerInWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    if (platform::ViewController* own = platform::ViewController::forView(window))
        return own;
    // findChildren searches the whole tree below the window, so a controller's view is also found
    // when it sits deep inside plain containers.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (platform::ViewController* controller = platform::ViewController::forView(child))
            return controller;
    }
    return nullptr;
}

} // namespace

QMXLocationPopoverViewController::QMXLocationPopoverViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

// Defined in this file, where QMLocationFormatter is a complete type, as destroying a unique_ptr
// to it requires.
QMXLocationPopoverViewController::~QMXLocationPopoverViewController() = default;

// Builds the widgets without any data of the entry. The pin is added in viewDidLoad and the texts
// are filled in by fillLabels before each appearance, so the labels and the naming button start
// out empty.
QWidget* QMXLocationPopoverViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("locationPopover"));
    view->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Location Details"), QStringLiteral("Accessible name of the popover with an entry's place")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    const int lineHeight = view->fontMetrics().height();

    m_mapView = new QMMMapView(view);
    m_mapView->setObjectName(QStringLiteral("locationPopoverMap"));
    m_mapView->setAccessibleName(
        QMXKitLocalizedString(QStringLiteral("Map"), QStringLiteral("Accessible name of a map")));
    // Measured in text lines so that the map grows with the user's font: a line height of 16 gives
    // 272 by 128 pixels.
    m_mapView->setFixedSize(lineHeight * 17, lineHeight * 8);
    layout->addWidget(m_mapView);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(1);
    m_nameLabel = new QLabel(view);
    m_nameLabel->setObjectName(QStringLiteral("locationName"));
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_firstAddressLabel = new QLabel(view);
    m_firstAddressLabel->setObjectName(QStringLiteral("locationFirstAddress"));
    m_secondAddressLabel = new QLabel(view);
    m_secondAddressLabel->setObjectName(QStringLiteral("locationSecondAddress"));
    m_secondAddressLabel->setForegroundRole(QPalette::PlaceholderText);
    // The order of this list is the order of the lines in the popover. Wrapping lets a long
    // address grow downwards instead of widening the popover past the map.
    for (QLabel* label : { m_nameLabel, m_firstAddressLabel, m_secondAddressLabel }) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels->addWidget(label);
    }
    layout->addLayout(labels);

    m_menuView = new QWidget(view);
    m_menuView->setObjectName(QStringLiteral("locationActions"));
    auto* actions = new QVBoxLayout(m_menuView);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(0);
    // Each row holds the object name, title, theme icon and handler of one button, so a new action
    // needs only a row here and its method. The rows appear in this order, and the names must stay
    // unique for actionButton to find the right one.
    const struct {
        const char* name;
        QString title;
        const char* icon;
        void (QMXLocationPopoverViewController::*slot)();
    } rows[] = {
        { "copyAddress", QMMainLocalizedString(QStringLiteral("Copy Address")), "edit-copy",
            &QMXLocationPopoverViewController::clickedCopyAddress },
        { "openInQuillmarkMap", QMMainLocalizedString(QStringLiteral("Open in Quillmark Map")), "find-location",
            &QMXLocationPopoverViewController::clickedOpenInQuillmarkMap },
        { "openInMapApplication", QMMainLocalizedString(QStringLiteral("Open in Map Application")),
            "applications-internet", &QMXLocationPopoverViewController::clickedOpenInMapApplication },
        { "openInGoogleMaps", QMMainLocalizedString(QStringLiteral("Open in Google Maps")), "web-browser",
            &QMXLocationPopoverViewController::clickedOpenInGoogleMaps },
        { "removeLocation",
            QMXKitLocalizedString(QStringLiteral("Remove Location…"),
                QStringLiteral("Button that removes an entry's location after a question")),
            "edit-delete", &QMXLocationPopoverViewController::clickedRemoveLocation },
        { "editLocation",
            QMXKitLocalizedString(QStringLiteral("Edit Location…"),
                QStringLiteral("Button that opens the editor of an entry's location")),
            "document-edit", &QMXLocationPopoverViewController::clickedEditLocation },
    };
    for (const auto& row : rows) {
        QPushButton* button
            = makeActionButton(m_menuView, QString::fromLatin1(row.name), row.title, QString::fromLatin1(row.icon));
        connect(button, &QPushButton::clicked, this, row.slot);
        actions->addWidget(button);
    }
    // Kept out of the table because its title isn't fixed: fillLabels sets it according to whether
    // the place already has a name. It still belongs to m_menuView, so it is shown and hidden with
    // the other actions.
    m_editLocationNameButton
        = makeActionButton(m_menuView, QStringLiteral("editRegionName"), QString(), QStringLiteral("bookmark-new"));
    connect(m_editLocationNameButton, &QPushButton::clicked, this,
        &QMXLocationPopoverViewController::clickedEditRegionName);
    actions->addWidget(m_editLocationNameButton);
    layout->addWidget(m_menuView);
    // Takes up spare height at the bottom, so the rows above stay together when the popover is
    // taller than its content.
    layout->addStretch(1);
    return view;
}

// Creates the formatter that fillLabels needs; until then fillLabels does nothing. The pin is
// placed once per loaded view, while the labels are filled again at each appearance.
void QMXLocationPopoverViewController::viewDidLoad()
{
    m_formatter = std::make_unique<QMLocationFormatter>();
    // Applies a choice made through setShouldShowMenu before the view existed, when there was no
    // widget to show or hide.
    m_menuView->setVisible(m_shouldShowMenu);
    QMLocation* location = m_entry ? m_entry->location() : nullptr;
    if (!location)
        return;
    auto pin = std::make_shared<QMMPointAnnotation>(location->coordinate());
    pin->setTitle(m_formatter->addressStringForLocation(location, pinTitleComponents));
    m_mapView->addAnnotation(pin);
    m_mapView->showAnnotations({ pin }, false);
}

// Each appearance starts with the actions hidden, so a caller that wants them must call
// setShouldShowMenu(true) after this. The labels come first because setShouldShowMenu fits the
// view to its content, which has to include the new texts.
void QMXLocationPopoverViewController::viewWillAppear()
{
    fillLabels();
    setShouldShowMenu(false);
}

void QMXLocationPopoverViewController::fillLabels()
{
    QMLocation* location = m_entry ? m_entry->location() : nullptr;
    // Without a location the labels keep their present texts. The formatter test also covers a
    // call before the view is loaded, when the labels don't exist yet.
    if (!location || !m_formatter)
        return;
    const QString name = location->displayName();
    m_nameLabel->setText(name);
    m_nameLabel->setVisible(!name.isEmpty());
    const QString address = location->address();
    // A place without a name of its own may show its address as the name. If both read "12 Hill
    // Road", the address line is hidden so that it doesn't appear twice.
    const bool showAddress = !address.isEmpty() && address != name;
    m_firstAddressLabel->setText(showAddress ? address : QString());
    m_firstAddressLabel->setVisible(showAddress);
    // Uses the same components as the pin's title, so this line and the map agree.
    const QString second = m_formatter->addressStringForLocation(location, pinTitleComponents);
    m_secondAddressLabel->setText(second);
    m_secondAddressLabel->setVisible(!second.isEmpty());
    // An empty region name means that the user hasn't named this place, so the button offers to
    // name it rather than to edit the name.
    m_editLocationNameButton->setText(!QMNamedRegion::nameForLocation(location).isEmpty()
            ? QMMainLocalizedString(QStringLiteral("Edit Location Name"),
                QStringLiteral("Menu item that lets user change the name assigned to a location"))
            : QMMainLocalizedString(QStringLiteral("Name This Location"),
                QStringLiteral("Menu item that lets user assign a custom name to a location")));
}

// The flag is stored even before the view is loaded, and viewDidLoad applies it then.
void QMXLocationPopoverViewController::setShouldShowMenu(bool show)
{
    m_shouldShowMenu = show;
    if (m_menuView) {
        m_menuView->setVisible(show);
        // Hidden widgets take no room in a layout, but the view keeps its old size until it is
        // fitted again. Without this, hiding the actions would leave a gap and showing them would
        // squeeze the content.
        if (QWidget* content = viewIfLoaded())
            content->adjustSize();
    }
}

// Before the view is loaded this gives an invalid size, with width and height -1, rather than
// building the view just to measure it. Afterwards the size follows the texts and whether the
// actions are visible.
QSize QMXLocationPopoverViewController::preferredContentSize() const
{
    QWidget* content = viewIfLoaded();
    return content ? content->sizeHint() : QSize();
}

// Looks up a button by the name it got in loadView, such as "copyAddress" or "editRegionName". An
// unknown name, or a view that isn't loaded, gives null.
QPushButton* QMXLocationPopoverViewController::actionButton(const QString& objectName) const
{
    return m_menuView ? m_menuView->findChild<QPushButton*>(objectName) : nullptr;
}

QWidget* QMXLocationPopoverViewController::windowForActions()
{
    return QMXRemoveLocationConfirmationAlert::windowForConfirmation();
}

void QMXLocationPopoverViewController::clickedCopyAddress()
{
    QMLocation* location = m_entry ? m_entry->location() : nullptr;
    if (!location)
        return;
    // A formatter of its own keeps this independent of m_formatter, which exists only once the
    // view is loaded. The components are those for copying, not the ones of the pin's title.
    const QString text = QMLocationFormatter().addressStringForLocation(location, copiedAddressComponents);
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(text, platform::TypeIdentifier::UTF8PlainText);
}

void QMXLocationPopoverViewController::clickedOpenInQuillmarkMap()
{
    platform::CommandRouter::shared().sendAction(
        QStringLiteral("handleShowLocationForEntry:"), nullptr, platform::ActionSender::withValue(m_entry));
}

void QMXLocationPopoverViewController::clickedOpenInMapApplication()
{
    // geoURLForEntry gets only an entry that has a location; an empty result is then ignored
    // below.
    if (!m_entry || !m_entry->location())
        return;
    const QUrl url = QMXMenuOpenWithEntry::geoURLForEntry(m_entry);
    if (!url.isEmpty())
        QMXOpenURL(url);
}

void QMXLocationPopoverViewController::clickedOpenInGoogleMaps()
{
    // A missing entry or location gives an empty URL, which the next test drops, so no separate
    // check is needed.
    const QUrl url = QMXLocationMenu::googleMapsURLForLocation(m_entry ? m_entry->location() : nullptr);
    if (url.isValid() && !url.isEmpty())
        QMXOpenURL(url);
}

void QMXLocationPopoverViewController::clickedRemoveLocation()
{
    if (!m_entry)
        return;
    QWidget* window = windowForActions();
    // The window is tested first, so the check for an uneditable entry runs only when there is a
    // window for its alert. If that check returns true, the removal ends before the user is asked
    // to confirm it.
    if (!window || QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entry, window))
        return;
    window->activateWindow();
    auto* alert = new QMXRemoveLocationConfirmationAlert({ m_entry }, window);
    alert->setObjectName(QStringLiteral("removeLocationConfirmation"));
    alert->presentConfirmationInWindow(window, {});
}

void QMXLocationPopoverViewController::clickedEditLocation()
{
    if (QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entry, windowForActions()))
        return;
    // There is no menu item to name as the sender here, unlike in QMXLocationMenu, so the handler
    // must accept null.
    if (showLocationEditor)
        showLocationEditor(nullptr);
}

// Names the place, or edits its name, in a sheet. The popover's own window is a poor host for it,
// so the method looks for a controller in the window beneath and presents the editor from there.
void QMXLocationPopoverViewController::clickedEditRegionName()
{
    QWidget* window = windowForActions();
    if (QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entry, window))
        return;
    QMLocation* location = m_entry ? m_entry->location() : nullptr;
    platform::ManagedObjectContext* context = location ? location->managedObjectContext() : nullptr;
    // Stops for a missing location as well as for one without a context, since the region is
    // searched for in the location's own context.
    if (!context)
        return;
    // The region is looked up by coordinate, and the editor gets the result as it is, also for a
    // place that has no name yet.
    QMNamedRegion* region = QMNamedRegion::namedRegionForCoordinate(location->coordinate(), *context);
    auto* editor = new QMXNamedRegionEditor(location, region);
    // The sheet goes over the window the popover belongs to (its popover
    // window is a child of it), whichever window has the keyboard now.
    QWidget* owner = isViewLoaded() ? view()->window() : nullptr;
    // Each step goes from a window to the window of the widget it is a child of, until one has no
    // parent. For a popover opened from an entry's window, one step leads from the popover to that
    // window.
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    // If the climb never left the popover's own window, or the view isn't loaded, the window for
    // actions is searched instead. If no controller is found there either, this controller
    // presents the sheet itself.
    platform::ViewController* presenter = controllerInWindow(owner && owner != view()->window() ? owner : window);
    (presenter ? presenter : this)->presentViewControllerAsSheet(editor);
    // Comes after the sheet is presented, so that the user can type the name at once. An editor
    // that offers no field keeps the focus as it is.
    if (QWidget* field = editor->initialFirstResponder())
        field->setFocus();
}
