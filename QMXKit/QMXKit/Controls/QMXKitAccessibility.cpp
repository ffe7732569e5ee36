// Screen-reader interfaces for the kit's tracking buttons and clickable fields: push buttons with a
// press action.
#include "QMXKit/Controls/QMXKitAccessibility.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Controls/QMXTextFields.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// One interface serves both widget kinds; the methods tell them apart with qobject_cast, and what
// is specific to fields is skipped for buttons.
class KitButtonAccessible : public QAccessibleWidget {
public:
    explicit KitButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    // A field's shown text fills whichever slot is free. Without an accessible name the text is
    // the name. With the name "Journal" and the text "Travel", the name stays "Journal" and
    // "Travel" becomes the description, unless a description was set explicitly.
    QString text(QAccessible::Text kind) const override
    {
        auto* field = qobject_cast<ClickableTextField*>(widget());
        if (field && kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return field->text();
        if (field && kind == QAccessible::Description && widget()->accessibleDescription().isEmpty()
            && !widget()->accessibleName().isEmpty())
            return field->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    // A press runs the widget's own click method, so a screen reader and the mouse take the same
    // path. Other actions, such as setting the focus, go to the base class.
    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (auto* button = qobject_cast<QMXMouseTrackingButton*>(widget()))
            button->performClickAction();
        else if (auto* field = qobject_cast<ClickableTextField*>(widget()))
            field->performActionIfPossible();
    }
};

// Returning null tells Qt to go on looking for an interface elsewhere, so widgets of other kinds
// keep their usual one.
QAccessibleInterface* kitButtonFactory(const QString&, QObject* object)
{
    if (qobject_cast<QMXMouseTrackingButton*>(object) || qobject_cast<ClickableTextField*>(object))
        return new KitButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Marks are dynamic properties on the widget, read by tabListFactory when Qt asks for an
// interface. A widget without the property reads as false.
constexpr const char* tabListProperty = "qmAccessibleTabList";

bool isTabList(const QWidget* widget)
{
    return widget && widget->property(tabListProperty).toBool();
}

class PageTabAccessible : public QAccessibleWidget {
public:
    explicit PageTabAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::PageTab)
    {
    }
    // The cast holds because the constructor accepts nothing but a QAbstractButton.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind);
            // The ampersand marks the mnemonic in a button's text and should not be read out:
            // "&General" becomes "General".
            return name.isEmpty() ? QString(button()->text()).remove(QLatin1Char('&')) : name;
        }
        return QAccessibleWidget::text(kind);
    }
    // A tab is selected, not checked. The button's checked state moves to `selected`, and both
    // check flags are cleared so that a reader does not also announce a toggle.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        state.checkable = false;
        state.checked = false;
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // click() acts like a user's click, so the checked state and the signals follow as usual
        // and a disabled button ignores it.
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

constexpr const char* alertProperty = "qmAccessibleAlert";
constexpr const char* windowProperty = "qmAccessibleWindow";

class AlertAccessible : public QAccessibleWidget {
public:
    explicit AlertAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::AlertMessage)
    {
    }
    // An explicit accessible name wins; only without one does a label's text become the name. A
    // marked widget that is no label gets the base class's answer.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto* label = qobject_cast<QLabel*>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

// The order of the tests decides for a widget with several marks: alert first, then window, then
// tab list. The button test comes last and looks at the direct parent only, so a button nested
// deeper in a marked bar stays a button.
QAccessibleInterface* tabListFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(alertProperty).toBool())
        return new AlertAccessible(widget);
    // The window mark counts only while the widget is top-level; an embedded one falls through to
    // the tests below.
    if (widget->isWindow() && widget->property(windowProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (isTabList(widget))
        return new QAccessibleWidget(widget, QAccessible::PageTabList);
    // Asked as the bar makes the button, before the button takes its action's
    // checkability; the bar's own overflow button stays a button.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && isTabList(button->parentWidget()) && button->objectName() != QLatin1String("qt_toolbar_ext_button"))
        return new PageTabAccessible(button);
    return nullptr;
}

} // namespace

namespace QMXKitAccessibility {

void install()
{
    // A function-local static runs its initialiser once, so repeated calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&kitButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

// The marks have a factory of their own, installed when the first widget is presented,
// independently of install().
void installPresentations()
{
    static const bool installed = [] {
        QAccessible::installFactory(&tabListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// This and the two functions below only set a mark. Qt caches the interface it makes for a widget,
// so a mark set after that has no effect on the role.
void presentAsTabList(QWidget* bar)
{
    installPresentations();
    if (bar)
        bar->setProperty(tabListProperty, true);
}

void presentAsAlert(QWidget* message)
{
    installPresentations();
    if (message)
        message->setProperty(alertProperty, true);
}

void presentAsWindow(QWidget* window)
{
    installPresentations();
    if (window)
        window->setProperty(windowProperty, true);
}

namespace {

// Owned by the view it watches, so it goes away with the view and needs no removal.
class CurrentRowOnFocus : public QObject {
public:
    explicit CurrentRowOnFocus(QAbstractItemView* view)
        : QObject(view)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::FocusIn) {
            // The view's own focus is told once its focus-in has been
            // handled: the row's comes after it.
            QTimer::singleShot(0, this, [this] {
                // The call runs a turn of the event loop later, when the focus may have moved on
                // or the current row may be gone, so everything is checked again. With `this` as
                // the timer's context, the call is dropped if the filter is destroyed first.
                if (m_view && m_view->hasFocus() && m_view->currentIndex().isValid())
                    tellRow(m_view, m_view->currentIndex(), QAccessible::Focus);
            });
        }
        // The event is only observed; returning true would keep the view from handling its own
        // focus-in.
        return false;
    }

private:
    QPointer<QAbstractItemView> m_view;
};

} // namespace

// Each call adds another filter, so call it once per view, or the row is told several times.
void tellCurrentRowOnFocus(QAbstractItemView* view)
{
    if (view)
        view->installEventFilter(new CurrentRowOnFocus(view));
}

namespace {

// The row's object in `view`'s accessible list and its index among the
// list's children; none where the list lacks it.
std::pair<QAccessibleInterface*, int> rowObject(QAbstractItemView* view, const QModelIndex& index)
{
    // Without an active screen reader nothing is looked up, which spares the cost of building
    // accessible objects for the view.
    if (!view || !index.isValid() || !QAccessible::isActive())
        return { nullptr, -1 };
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(index.row(), index.column()) : nullptr;
    // Events name a child by its number among the list's children, so the cell is turned into that
    // number. indexOfChild() gives -1 for a cell it does not know, and callers then see a null
    // cell.
    const int child = cell ? list->indexOfChild(cell) : -1;
    return { child < 0 ? nullptr : cell, child };
}

void tellChild(QAbstractItemView* view, int child, QAccessible::Event what)
{
    // A row is no QObject of its own, so the event is sent for the view and carries the child's
    // number.
    QAccessibleEvent event(view, what);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

// Rows known at most; past it, those gone are forgotten.
constexpr qsizetype rowsKept = 256;

// Ties a RowTextsTold to one view. As a child of the view it lives as long as the view does, and
// as the receiver of dataChanged it is disconnected when it is destroyed.
class RowTextFollower final : public QObject {
public:
    explicit RowTextFollower(QAbstractItemView* view)
        : QObject(view)
        , m_view(view)
    {
    }
    void changed(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
    {
        m_told.tellChanged(m_view, topLeft, bottomRight, roles);
    }

private:
    QPointer<QAbstractItemView> m_view;
    RowTextsTold m_told;
};

} // namespace

void tellRow(QAbstractItemView* view, const QModelIndex& index, QAccessible::Event what)
{
    const auto [cell, child] = rowObject(view, index);
    if (cell)
        tellChild(view, child, what);
}

// Stores the row's present texts as the basis for the next tellChanged(), so that a row already
// read out is not announced as new.
void RowTextsTold::remember(QAbstractItemView* view, const QModelIndex& index)
{
    if (const auto [cell, child] = rowObject(view, index); cell)
        m_told.insert(index, { cell->text(QAccessible::Name), cell->text(QAccessible::Description) });
}

void RowTextsTold::tellChanged(
    QAbstractItemView* view, const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!view || !QAccessible::isActive() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // An empty role list means that any role may have changed. A change of, say,
    // Qt::DecorationRole alone leaves the spoken text as it was and is passed over.
    const bool shownText = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::AccessibleTextRole)
        || roles.contains(Qt::AccessibleDescriptionRole);
    if (!shownText)
        return;
    // Rows that left the model have invalid persistent indexes and go first; if that is not
    // enough, everything is forgotten. A forgotten row counts as new at its next change. The limit
    // is checked before the loop, so one call over many rows may exceed it until the next call.
    if (m_told.size() > rowsKept) {
        m_told.removeIf([](const auto& known) { return !known.key().isValid(); });
        if (m_told.size() > rowsKept)
            m_told.clear();
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Stays in the column of `topLeft`; further columns of the range are not looked at.
        const QModelIndex index = topLeft.siblingAtRow(row);
        const auto [cell, child] = rowObject(view, index);
        if (!cell)
            continue;
        const std::pair<QString, QString> now { cell->text(QAccessible::Name), cell->text(QAccessible::Description) };
        const auto known = m_told.constFind(index);
        // A new row always has its name told, its description only if there is one. A known row
        // has only the differing part told: from ("Trip", "") to ("Trip", "Paris") sends
        // DescriptionChanged alone.
        const bool isNew = known == m_told.cend();
        const bool renamed = isNew || known->first != now.first;
        const bool redescribed = isNew ? !now.second.isEmpty() : known->second != now.second;
        // insert() may rehash and invalidate `known`, so both comparisons are made before it.
        m_told.insert(index, now);
        if (renamed)
            tellChild(view, child, QAccessible::NameChanged);
        if (redescribed)
            tellChild(view, child, QAccessible::DescriptionChanged);
    }
}

void tellRowTextChanges(QAbstractItemView* view)
{
    if (!view || !view->model())
        return;
    // Follows the model the view has now; a model set later needs another call. A view without a
    // model gets no follower.
    auto* follower = new RowTextFollower(view);
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged, follower, &RowTextFollower::changed);
}

} // namespace QMXKitAccessibility
