// A line of fields that never cuts one, leaving out the lowest-priority fields when too narrow.
#include "Quillmark/EntryDisplay/QMXMetadataFieldRow.h"

#include <QEvent>

#include <algorithm>
#include <numeric>

QMXMetadataFieldRow::QMXMetadataFieldRow(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QMXMetadataFieldRow::Field* QMXMetadataFieldRow::find(QWidget* widget)
{
    for (Field& field : m_fields) {
        if (field.widget == widget)
            return &field;
    }
    return nullptr;
}

void QMXMetadataFieldRow::addField(QWidget* field, int priority)
{
    field->setParent(this);
    field->hide();
    m_fields.append({ field, priority, false });
    relayout();
}

void QMXMetadataFieldRow::removeField(QWidget* field)
{
    m_fields.erase(
        std::remove_if(m_fields.begin(), m_fields.end(), [field](const Field& f) { return f.widget == field; }),
        m_fields.end());
    relayout();
}

void QMXMetadataFieldRow::setFieldWanted(QWidget* widget, bool wanted)
{
    if (Field* field = find(widget)) {
        field->wanted = wanted;
        relayout();
    }
}

bool QMXMetadataFieldRow::isFieldWanted(QWidget* widget) const
{
    for (const Field& field : m_fields) {
        if (field.widget == widget)
            return field.wanted;
    }
    return false;
}

QList<QWidget*> QMXMetadataFieldRow::fields() const
{
    QList<QWidget*> widgets;
    for (const Field& field : m_fields) {
        if (field.widget)
            widgets.append(field.widget);
    }
    return widgets;
}

void QMXMetadataFieldRow::setSpacing(int spacing)
{
    m_spacing = spacing;
    relayout();
}

QSize QMXMetadataFieldRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    int count = 0;
    for (const Field& field : m_fields) {
        if (!field.widget || !field.wanted)
            continue;
        const QSize hint = field.widget->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++count;
    }
    if (count > 1)
        width += (count - 1) * m_spacing;
    return { width, std::max(height, fontMetrics().height()) };
}

QSize QMXMetadataFieldRow::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void QMXMetadataFieldRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool QMXMetadataFieldRow::event(QEvent* event)
{
    // A field's text changed its size hint.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
    }
    return QWidget::event(event);
}

void QMXMetadataFieldRow::relayout()
{
    // Room is handed out by priority; positions follow the order added.
    QList<int> order(m_fields.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [this](int a, int b) { return m_fields.at(a).priority > m_fields.at(b).priority; });
    QList<bool> shown(m_fields.size(), false);
    int used = 0;
    bool first = true;
    bool full = false;
    for (int index : order) {
        const Field& field = m_fields.at(index);
        if (!field.widget || !field.wanted || full)
            continue;
        const int needed = field.widget->sizeHint().width() + (first ? 0 : m_spacing);
        if (used + needed > width()) {
            // Nothing of lower priority goes in a gap a higher one left.
            full = true;
            continue;
        }
        used += needed;
        first = false;
        shown[index] = true;
    }
    int x = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        QWidget* widget = m_fields.at(i).widget;
        if (!widget)
            continue;
        if (!shown.at(i)) {
            widget->hide();
            continue;
        }
        const QSize hint = widget->sizeHint();
        const int h = std::min(height(), hint.height());
        widget->setGeometry(x, (height() - h) / 2, hint.width(), h);
        widget->show();
        x += hint.width() + m_spacing;
    }
}
