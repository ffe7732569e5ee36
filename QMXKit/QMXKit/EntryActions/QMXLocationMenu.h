#pragma once
// The submenu of the location of one or more entries. For one located
// entry: show it on the journal's map, in the desktop's map application
// (a geo: link) or in Google Maps in the browser, and copy its address; for
// entries that all have a location: "Remove", after the confirmation alert;
// always "Edit", which asks the menu's delegate for the location editor.
// The menu is built once, for the entries it was made with.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Responder.h"

#include <QList>
#include <QMenu>
#include <QUrl>

#include <functional>

class QMEntry;
class QMLocation;

class QMXKIT_EXPORT QMXLocationMenu : public QMenu {
    Q_OBJECT
public:
    explicit QMXLocationMenu(const QList<QMEntry*>& entries, QWidget* parent = nullptr);

    const QList<QMEntry*>& entries() const { return m_entries; }
    // Asked for the editor by "Edit" (the sending item as argument); none:
    // "Edit" does nothing.
    std::function<void(QObject* sender)> showLocationEditor;

    // The browser's Google Maps search for a coordinate; empty when the
    // location has none.
    static QUrl googleMapsURLForLocation(QMLocation* location);
    // The place's name (a named region's first), locality and administrative
    // area, joined by ", ".
    static QString copiedAddressForLocation(QMLocation* location);

    void openInQuillmarkMap();
    void openInMapApplication();
    void openInGoogleMaps();
    void copyAddress();
    void removeLocation();
    void editLocation(QObject* sender);

private:
    // The single located entry's location; none otherwise.
    QMLocation* singleLocation() const;

    QList<QMEntry*> m_entries;
};
