#include "Quillmark/Media/QMXMediaKindsControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

QMXMediaKindsControl::QMXMediaKindsControl(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &QMXMediaKindsControl::activated);
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); padding: 3px 12px; background: palette(button); }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"
        "QToolButton:disabled { color: palette(mid); }"));
}

void QMXMediaKindsControl::setSegmentCount(int count)
{
    count = std::max(count, 0);
    while (m_segments.size() > count) {
        QToolButton* button = m_segments.takeLast();
        m_tags.removeLast();
        m_group->removeButton(button);
        delete button;
    }
    while (m_segments.size() < count) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        m_group->addButton(button, int(m_segments.size()));
        m_row->addWidget(button);
        m_segments.append(button);
        m_tags.append(int(m_tags.size()));
    }
}

QString QMXMediaKindsControl::labelForSegment(int segment) const
{
    QToolButton* button = m_segments.value(segment);
    return button ? button->text() : QString();
}

void QMXMediaKindsControl::setLabel(const QString& label, int segment)
{
    if (QToolButton* button = m_segments.value(segment))
        button->setText(label);
}

int QMXMediaKindsControl::tagForSegment(int segment) const
{
    return m_tags.value(segment, -1);
}

void QMXMediaKindsControl::setTag(int tag, int segment)
{
    if (segment >= 0 && segment < m_tags.size())
        m_tags[segment] = tag;
}

int QMXMediaKindsControl::selectedSegment() const
{
    for (int segment = 0; segment < m_segments.size(); ++segment) {
        if (m_segments.at(segment)->isChecked())
            return segment;
    }
    return -1;
}

void QMXMediaKindsControl::setSelectedSegment(int segment)
{
    if (QToolButton* button = m_segments.value(segment))
        button->setChecked(true);
}

bool QMXMediaKindsControl::selectSegmentWithTag(int tag)
{
    const int segment = int(m_tags.indexOf(tag));
    if (segment < 0)
        return false;
    setSelectedSegment(segment);
    return true;
}
