// The screen-reader view of a month grid: a table named by its month, day cells with dates and
// entry counts.
#include "Quillmark/Calendar/CalendarMonthAccessible.h"

#include "Quillmark/Calendar/CalendarMonthMatrix.h"
#include "Quillmark/Calendar/CalendarTableView.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QAccessibleWidget>
#include <QLocale>
#include <QMap>
#include <QPointer>

namespace {

// The table whose keys move across the grid's days; null outside one.
CalendarTableView* tableOf(const QWidget* matrix)
{
    for (QWidget* above = matrix ? matrix->parentWidget() : nullptr; above; above = above->parentWidget()) {
        if (auto* table = qobject_cast<CalendarTableView*>(above))
            return table;
    }
    return nullptr;
}

class CalendarDayAccessible : public QAccessibleInterface {
public:
    CalendarDayAccessible(CalendarMonthMatrix* matrix, const QDate& day)
        : m_matrix(matrix)
        , m_day(day)
    {
    }

    bool isValid() const override { return m_matrix && cell(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_matrix ? m_matrix->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_matrix.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text kind) const override
    {
        const CalendarDayCell* day = cell();
        if (kind != QAccessible::Name || !day)
            return {};
        const QString date = QLocale().toString(m_day, QLocale::LongFormat);
        const qsizetype count = day->entries().size();
        if (count == 0)
            return date;
        const QString entries = QMMainLocalizedCount(
            count, QStringLiteral("%d entry"), QStringLiteral("%d entries"), QStringLiteral("Template for entryCount"));
        return date + QStringLiteral(", ") + entries;
    }

    QRect rect() const override
    {
        const CalendarDayCell* day = cell();
        if (!day)
            return {};
        const QRect frame = m_matrix->frameOfCell(*day).toAlignedRect();
        return QRect(m_matrix->mapToGlobal(frame.topLeft()), frame.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const CalendarDayCell* day = cell();
        if (!day) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = day->isSelected;
        state.focusable = true;
        const CalendarTableView* table = tableOf(m_matrix);
        state.focused = table && table->hasFocus() && table->keyboardDay() == m_day;
        state.invisible = !m_matrix->isVisible();
        return state;
    }

private:
    // Null once the grid shows another month.
    const CalendarDayCell* cell() const { return m_matrix ? m_matrix->cellForDate(m_day) : nullptr; }

    QPointer<CalendarMonthMatrix> m_matrix;
    QDate m_day;
};

class CalendarMonthGridAccessible : public QAccessibleWidget {
public:
    explicit CalendarMonthGridAccessible(CalendarMonthMatrix* matrix)
        : QAccessibleWidget(matrix, QAccessible::Table)
    {
    }
    ~CalendarMonthGridAccessible() override { forgetDays(); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        return QLocale().toString(matrix()->monthStart(), QStringLiteral("MMMM yyyy"));
    }

    int childCount() const override
    {
        return matrix()->monthStart().isValid() ? matrix()->monthStart().daysInMonth() : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The days made for another month go.
        if (m_month != matrix()->monthStart()) {
            const_cast<CalendarMonthGridAccessible*>(this)->forgetDays();
            m_month = matrix()->monthStart();
        }
        const QDate day = m_month.addDays(index);
        auto found = m_days.constFind(day);
        if (found == m_days.cend()) {
            auto* made = new CalendarDayAccessible(matrix(), day);
            found = m_days.insert(day, QAccessible::registerAccessibleInterface(made));
        }
        return QAccessible::accessibleInterface(*found);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_days.cbegin(); it != m_days.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return int(m_month.daysTo(it.key()));
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        CalendarDayCell* cell = matrix()->cellAtPoint(matrix()->mapFromGlobal(QPoint(x, y)));
        if (!cell || !cell->dateValue)
            return nullptr;
        return child(int(matrix()->monthStart().daysTo(*cell->dateValue)));
    }

private:
    CalendarMonthMatrix* matrix() const { return static_cast<CalendarMonthMatrix*>(widget()); }

    void forgetDays()
    {
        for (QAccessible::Id id : std::as_const(m_days))
            QAccessible::deleteAccessibleInterface(id);
        m_days.clear();
    }

    mutable QDate m_month;
    mutable QMap<QDate, QAccessible::Id> m_days;
};

} // namespace

QAccessibleInterface* CalendarMonthAccessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("CalendarMonthMatrix"))
        return nullptr;
    auto* matrix = qobject_cast<CalendarMonthMatrix*>(object);
    return matrix ? new CalendarMonthGridAccessible(matrix) : nullptr;
}

void CalendarInstallMonthAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&CalendarMonthAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void CalendarAnnounceKeyboardDay(CalendarMonthMatrix& matrix, const QDate& day)
{
    if (!QAccessible::isActive() || !matrix.isVisible())
        return;
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&matrix);
    const QDate first = matrix.monthStart();
    if (!grid || !first.isValid() || day.year() != first.year() || day.month() != first.month())
        return;
    QAccessibleInterface* cell = grid->child(int(first.daysTo(day)));
    if (!cell)
        return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}
