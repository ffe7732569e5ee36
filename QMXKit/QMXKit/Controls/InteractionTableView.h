#pragma once
// A list for keyboard-driven choosing: reports Return, clicks and double
// clicks on a row to its interaction delegate, lets the Up arrow on the
// first ordinary row hand the focus back (to a search field above the
// list), selects the first or last selectable row on Home and End, and can
// slide its scrolling. Only while it has the keyboard does a new current
// row tell screen readers that it took the focus; taking the keys, the list
// is heard at its current row, and a row's new name or description (a title
// typed, a tag, a star, a journal) is told, wherever the keys are. When the selected current row leaves
// the list while it has the keys, the next ordinary row (else the one
// before) becomes the selected current row, so the keys stay on an entry.
// The keyboard's menu keys open the menu of the current row's widget, where
// rows are widgets.
//
// Group rows are the rows whose model answers true for GroupRowRole; which
// rows may be selected is what the model's flags say (ItemIsSelectable).
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXKitAccessibility.h"
#include "platform/ui/Responder.h"

#include <QListView>
#include <QPointer>

class InteractionTableView;
class QVariantAnimation;

// Every operation is optional: the default answers false ("not handled").
class QMXKIT_EXPORT InteractionTableViewDelegate {
public:
    virtual ~InteractionTableViewDelegate() = default;
    virtual bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView&, int) { return false; }
    virtual bool interactionTableViewDidClickRowAtIndex(InteractionTableView&, int) { return false; }
    virtual bool interactionTableViewDidDoubleClickRowAtIndex(InteractionTableView&, int) { return false; }
    // False lets the list move its selection up as usual.
    virtual bool interactionTableViewWantsMoveUpFromFirstRow(InteractionTableView&) { return false; }
    // True when the delegate ran the drag of the selected rows itself; false
    // leaves the list's own drag of its model's data.
    virtual bool interactionTableViewStartDrag(InteractionTableView&, Qt::DropActions) { return false; }
};

class QMXKIT_EXPORT InteractionTableView : public QListView, public platform::Responder {
    Q_OBJECT
public:
    // The model role that marks a group (header) row.
    static constexpr int GroupRowRole = Qt::UserRole + 900;

    explicit InteractionTableView(QWidget* parent = nullptr);

    // Held weakly: the delegate outlives the list or clears itself.
    InteractionTableViewDelegate* interactionDelegate() const { return m_interactionDelegate; }
    void setInteractionDelegate(InteractionTableViewDelegate* delegate) { m_interactionDelegate = delegate; }
    bool animateScrolling() const { return m_animateScrolling; }
    void setAnimateScrolling(bool animate) { m_animateScrolling = animate; }
    // Any widget inside a row may take the focus on a click (default true).
    bool bypassFirstResponderValidation() const { return m_bypassFirstResponderValidation; }
    void setBypassFirstResponderValidation(bool bypass) { m_bypassFirstResponderValidation = bypass; }

    bool isGroupRow(int row) const;
    // The index of the first row that is not a group row (the row count
    // when all are; 0 for an empty list).
    int firstOrdinaryRow() const;
    // Scrolls to the top and selects the first selectable row from the top;
    // the same from the bottom for moveToEndOfDocument.
    void moveToBeginningOfDocument();
    void moveToEndOfDocument();
    // Scrolls the row into view, sliding when animateScrolling is on.
    void scrollRowToVisible(int row);
    // Makes the vertical scroll offset `y`, sliding when animateScrolling is on.
    void scrollToClipviewOriginY(int y);
    // The offset a running slide ends at (the current one when none runs).
    int scrollDestination() const;
    // The first selected row that is at least half visible; -1 when none.
    int topMostSelectedVisibleRow() const;
    // The modifiers held at the last click on a row.
    Qt::KeyboardModifiers lastClickModifiers() const { return m_lastClickModifiers; }
    // The selected row (the current index when several are); -1 for none.
    int selectedRow() const;

    bool respondsToAction(const QString& selector) const override;
    bool performAction(const QString& selector, const platform::ActionSender& sender) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void scrollVerticallyTo(int y);
    // After rows went: the row left at `row`'s place (or the last before it).
    void landAfterRemoval(int row);

    InteractionTableViewDelegate* m_interactionDelegate = nullptr;
    bool m_animateScrolling = false;
    bool m_bypassFirstResponderValidation = true;
    QVariantAnimation* m_scrollAnimation = nullptr;
    Qt::KeyboardModifiers m_lastClickModifiers;
    // The rows' names and descriptions as the reader last had them.
    QMXKitAccessibility::RowTextsTold m_toldTexts;
};
