#pragma once
// The card of one entry wherever several entries are shown side by side
// (several selected entries, the day page, on this day): the entry's body
// read-only in a reduced entry editor with rounded corners, one metadata
// line (tags, date, locality, weather, and the journal's name when the host
// names no journal), and over the body of an entry of a concealed journal
// that is not revealed an overlay with an eye and "Reveal".
//
// While on screen it follows its entry; a change of the text or the
// attachments also asks its collection view to lay out this one card again.
// A change while it is off screen is shown when it next comes on screen.
//
// Hosts that measure cards keep one card off screen, set `entry` directly
// and call updateEntryObserver() and updateEntryDisplay() (and turn
// autoupdates off so it never observes). Main thread only.

#include "QMXKit/CollectionView/QMXCollectionViewItem.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class PlainColorView;
class QMEditorTextCache;
class QMIndexPath;
class QMXCollectionView;
class QMEntry;
class QMEntryChangeHandler;
class QMEntryMetadataFormatter;
class QMEntryObserver;
class QMXAttributedLabel;
class QMXEntryEditorView;

class QMXMultipleEntryViewItem : public QMXCollectionViewItem {
    Q_OBJECT
public:
    static QString itemIdentifier() { return QStringLiteral("EntryItem"); }

    // Fixed parts of a card around its editor: the editor spans the card's
    // width and leaves room below it for the metadata line.
    static constexpr int editorTopMargin = 4;
    static constexpr int metadataAreaHeight = 30;
    // The room below the editor as the desktop's font grows it.
    static int metadataArea();
    static constexpr int cornerRadius = 10;

    explicit QMXMultipleEntryViewItem(QObject* parent = nullptr);

    // A reused card of the collection view, set up to show the entry; what
    // the view made when it is no card.
    static QMXCollectionViewItem* dequeueCard(QMXCollectionView* collectionView, const QMIndexPath& indexPath,
        QMEntry* entry, qint64 selectedJournalsCount, const std::shared_ptr<QMEditorTextCache>& textCache);
    ~QMXMultipleEntryViewItem() override;

    bool autoupdates() const { return m_autoupdates; }
    void setAutoupdates(bool autoupdates) { m_autoupdates = autoupdates; }
    bool hasPendingEntryChanges() const { return m_hasPendingEntryChanges; }

    const std::shared_ptr<QMEditorTextCache>& textCache() const { return m_textCache; }
    // Also handed to the editor when the view is loaded.
    void setTextCache(std::shared_ptr<QMEditorTextCache> cache);

    QMEntryObserver* entryObserver() const { return m_entryObserver.get(); }
    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry) { m_entry = entry; }
    // Keeps, makes or drops the observer of the entry.
    void updateEntryObserver();

    qint64 selectedJournalsCount() const { return m_selectedJournalsCount; }
    // With an entry, rebuilds the formatter and the metadata line.
    void setSelectedJournalsCount(qint64 count);
    QMEntryMetadataFormatter* metadataFormatter() const { return m_metadataFormatter.get(); }

    // A QMEntry*; anything else is ignored, as is the entry already shown.
    QVariant representedObject() const override;
    void setRepresentedObject(const QVariant& object) override;

    // Rebuilds the formatter from the journal count (the line stays).
    void setMetadataFormatter();
    // Loads the entry into the editor, refreshes the line and the overlay.
    void updateEntryDisplay();
    void entryWasChanged(QMEntry* entry, const QStringList& changedFields);
    // Asks the collection view to lay out this card again.
    const std::function<void()>& invalidateLayout();

    // The parts of the view (loading it).
    QWidget* clippingView();
    QMXEntryEditorView* entryView();
    QMXAttributedLabel* metadataLabel();
    PlainColorView* concealView();
    // Places the parts for the view's size; the view does it on every resize,
    // a measuring host calls it for a view that is never shown.
    void layoutCard();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void addConcealView();
    void updateMetadataLine();
    bool isOnScreen() const;

    bool m_autoupdates = true;
    bool m_hasPendingEntryChanges = false;
    std::shared_ptr<QMEditorTextCache> m_textCache;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    QMEntry* m_entry = nullptr;
    qint64 m_selectedJournalsCount = 0;
    std::unique_ptr<QMEntryMetadataFormatter> m_metadataFormatter;
    QWidget* m_clippingView = nullptr;
    QMXEntryEditorView* m_entryView = nullptr;
    QMXAttributedLabel* m_metadataLabel = nullptr;
    PlainColorView* m_concealView = nullptr;
    std::function<void()> m_invalidateLayout;
    std::vector<platform::ObserverToken> m_observers;
};
