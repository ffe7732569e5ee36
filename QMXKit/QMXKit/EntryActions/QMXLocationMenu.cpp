// The entries' location submenu: show on maps, copy the address, remove after confirmation, and
// edit.
#include "QMXKit/EntryActions/QMXLocationMenu.h"

#include "QMXKit/EntryActions/QMXDesktopHandoff.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"
#include "QMXKit/EntryActions/QMXRemoveLocationConfirmationAlert.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Pasteboard.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QLocale>
#include <QUrlQuery>

namespace {

// The web host of the map search, kept apart so it can change in one place.
const QString googleMapsHost = QStringLiteral("www.google.com");

} // namespace

// The items depend on the entries at this moment: one located entry gets all of them, two located
// entries get "Remove" and "Edit", and an entry without a location gets only "Edit". The menu
// keeps plain pointers, so the entries must outlive it.
QMXLocationMenu::QMXLocationMenu(const QList<QMEntry*>& entries, QWidget* parent)
    : QMenu(parent)
    , m_entries(entries)
{
    if (singleLocation()) {
        addAction(
            QMMainLocalizedString(QStringLiteral("Open in Quillmark Map")), this, &QMXLocationMenu::openInQuillmarkMap);
        addAction(QMMainLocalizedString(QStringLiteral("Open in Map Application")), this,
            &QMXLocationMenu::openInMapApplication);
        addAction(
            QMMainLocalizedString(QStringLiteral("Open in Google Maps")), this, &QMXLocationMenu::openInGoogleMaps);
        addSeparator();
        addAction(QMMainLocalizedString(QStringLiteral("Copy Address")), this, &QMXLocationMenu::copyAddress);
        addSeparator();
    }
    // all_of is true for an empty list, so the isEmpty test is what keeps "Remove" out of a menu
    // without entries. A null entry counts as one without a location.
    const bool allLocated = !entries.isEmpty()
        && std::all_of(entries.begin(), entries.end(), [](QMEntry* entry) { return entry && entry->location(); });
    if (allLocated)
        addAction(QMMainLocalizedString(QStringLiteral("Remove")), this, &QMXLocationMenu::removeLocation);
    QAction* edit = addAction(QMMainLocalizedString(QStringLiteral("Edit")));
    // The lambda hands the item itself to editLocation, which passes it on as the sender, since
    // triggered carries no such argument.
    connect(edit, &QAction::triggered, this, [this, edit] { editLocation(edit); });
}

QMLocation* QMXLocationMenu::singleLocation() const
{
    // No entry, several entries and a single null entry all give null, so callers need to test
    // only the result.
    if (m_entries.size() != 1 || !m_entries.first())
        return nullptr;
    return m_entries.first()->location();
}

QUrl QMXLocationMenu::googleMapsURLForLocation(QMLocation* location)
{
    if (!location)
        return {};
    const QMLocationCoordinate2D coordinate = location->coordinate();
    // Gives the fewest digits that read back as the same double. QString::number ignores the
    // user's locale, so the decimal sign stays a point and can't be confused with the comma
    // between the two numbers: 48.8584 and 2.2945 become "48.8584,2.2945".
    const auto shortest = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(googleMapsHost);
    url.setPath(QStringLiteral("/maps/search/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
    query.addQueryItem(
        QStringLiteral("query"), shortest(coordinate.latitude) + QLatin1Char(',') + shortest(coordinate.longitude));
    url.setQuery(query);
    return url;
}

QString QMXLocationMenu::copiedAddressForLocation(QMLocation* location)
{
    return QMLocationFormatter().addressStringForLocation(location,
        QMLocationFormatterComponentPlaceName | QMLocationFormatterComponentLocality
            | QMLocationFormatterComponentAdministrativeArea);
}

void QMXLocationMenu::openInQuillmarkMap()
{
    // The action is sent even when there isn't exactly one entry; the sender then carries a null
    // entry.
    QMEntry* entry = m_entries.size() == 1 ? m_entries.first() : nullptr;
    platform::CommandRouter::shared().sendAction(
        QStringLiteral("handleShowLocationForEntry:"), nullptr, platform::ActionSender::withValue(entry));
}

void QMXLocationMenu::openInMapApplication()
{
    // Also guarantees that the list has a first entry, that it isn't null and that it has a
    // location, all of which the next call relies on.
    if (!singleLocation())
        return;
    const QUrl url = QMXMenuOpenWithEntry::geoURLForEntry(m_entries.first());
    if (!url.isEmpty())
        QMXOpenURL(url);
}

void QMXLocationMenu::openInGoogleMaps()
{
    const QUrl url = googleMapsURLForLocation(singleLocation());
    // Without a single located entry the URL is empty, and this test ends the action quietly.
    if (url.isValid() && !url.isEmpty())
        QMXOpenURL(url);
}

void QMXLocationMenu::copyAddress()
{
    QMLocation* location = singleLocation();
    // Tested before the pasteboard is cleared, so that without a location the user's earlier
    // contents stay.
    if (!location)
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(copiedAddressForLocation(location), platform::TypeIdentifier::UTF8PlainText);
}

// Removes nothing itself: the alert gets all the entries of the menu, not just one, and asks
// first. Without a window to ask in, nothing happens.
void QMXLocationMenu::removeLocation()
{
    QWidget* window = QMXRemoveLocationConfirmationAlert::windowForConfirmation();
    if (!window)
        return;
    window->activateWindow();
    auto* alert = new QMXRemoveLocationConfirmationAlert(m_entries, window);
    alert->presentConfirmationInWindow(window, {});
}

void QMXLocationMenu::editLocation(QObject* sender)
{
    // Calling an empty std::function throws, so an unset handler has to be skipped.
    if (showLocationEditor)
        showLocationEditor(sender);
}
