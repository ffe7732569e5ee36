#pragma once
// The search half of the location editor: a header with the place chosen
// now (title and address), the current-location and remove buttons, a
// search field and a list of places in sections ("Search Results", "Found
// in My Journal", "Nearby", "Nearby Locations in My Journal"), fed by the
// core's place search. A click or Return in the list uses a place; moving
// the selection only shows it on the map. In the search field Up and Down
// move through the list, Return uses the selected place and closes the
// editor (with nothing selected it searches at once).
//
// The list stays collapsed until the entry turns out to have no place or
// the user goes to the search field.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/NotifyingTextField.h"

#include "core/entities/EntryContext/QMPlaceSearchBriefcase.h"

#include "platform/ui/Responder.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EntryLocationMapPopoverController;
class QLabel;
class QListWidget;
class QMEntry;
class QMLocation;
class QMPlaceSearchSquad;
class QMXNotificationObserver;
class QMXEntryLocationTableProvider;
class QToolButton;

namespace platform {
class ManagedObjectContext;
}

struct QMXKIT_EXPORT QMXELTPDataRow {
    enum class CellIdent { SearchResult, SearchSection };
    CellIdent ident = CellIdent::SearchResult;
    std::optional<QMPlaceSearchFile> file;
    QString title;
    QString subtitle;
    std::function<void(QMXEntryLocationTableProvider*)> click;
    std::function<void(QMXEntryLocationTableProvider*)> selected;

    static QString identifier(CellIdent ident);
};

class QMXKIT_EXPORT QMXEntryLocationTableProvider : public QWidget, public platform::Responder {
    Q_OBJECT
public:
    static constexpr int kSectionRowHeight = 20;
    static constexpr int kResultRowHeight = 42;

    explicit QMXEntryLocationTableProvider(QWidget* parent = nullptr);
    ~QMXEntryLocationTableProvider() override;

    QPointer<EntryLocationMapPopoverController> controller;

    // The squad is made on the context the first time (tests may set one first).
    void setSquad(std::shared_ptr<QMPlaceSearchSquad> squad);
    QMPlaceSearchSquad* squad() const { return m_squad.get(); }
    // `context` is the entries' (the entry's when one is given).
    void configureWithEntry(QMEntry* entry, platform::ManagedObjectContext* context);
    void selectedLocationChanged(QMLocation* location);
    double suggestedTableViewHeight() const { return m_showSearchResults ? 280 : 0; }
    bool showsSearchResults() const { return m_showSearchResults; }

    void removeLocation();
    void currentLocation();
    void reloadFromSquad();

    const QList<QMXELTPDataRow>& rows() const { return m_rows; }
    QListWidget* tableView() const { return m_table; }
    NotifyingTextField* searchInputTF() const { return m_searchField; }
    QLabel* selectedLocationTitle() const { return m_title; }
    QLabel* selectedLocationSubtitle() const { return m_subtitle; }
    QToolButton* currentLocationButton() const { return m_currentButton; }
    QToolButton* removeButton() const { return m_removeButton; }

    // The search field's commands ("moveUp:", "moveDown:", "insertNewline:");
    // whether one was handled.
    bool handleSearchFieldCommand(const QString& selector);
    // A click or Enter on a row of the list.
    void rowChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpSquad();
    void showSearchResults();
    void updateSelectedLocation();
    void selectNextRow();
    void tableSelectionChanged();
    void askForPopoverSize();
    void searchFieldBecameActive();
    // Closes the popover, after the confirmation a used place asks for.
    void dismissPopoverOnceAnswered();
    QMXELTPDataRow searchFileRow(const QMPlaceSearchFile& file) const;
    QMLocation* sanitisedLocation(QMLocation* location) const;

    std::shared_ptr<QMPlaceSearchSquad> m_squad;
    QList<QMXELTPDataRow> m_rows;
    platform::ManagedObjectContext* m_context = nullptr;
    bool m_showSearchResults = false;
    bool m_ignoreSelectionDidChange = false;

    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_currentButton;
    QToolButton* m_removeButton;
    NotifyingTextField* m_searchField;
    // Shows the list the first time the search field takes the focus.
    std::unique_ptr<QMXNotificationObserver> m_searchFieldObserver;
    QListWidget* m_table;
};
