// The command strip's work-pane switcher: Timeline, Media, Map and Calendar buttons following the
// host.
#include "Quillmark/JournalWindow/QMXTimelineSwitcher.h"

#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Toolbar/QMXTimelineModeIcons.h"
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "platform/ui/TouchBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Four exclusive icon buttons are built here, with indexes into this array as their group ids, and
// the checked one is kept in step with the journal contents controller. A click asks that host for
// another pane and then syncWithHost reads the pane back, so the host decides what is shown as
// active. The host's activeWorkPaneChanged signal runs the same sync, which also redraws the
// popover's collapsed icon. The order of this array must match the numeric values of
// QMXTimelineMode, because syncWithHost casts a mode straight to a segment.
constexpr QMXTimelineMode segmentModes[]
    = { QMXTimelineMode::timeline, QMXTimelineMode::media, QMXTimelineMode::map, QMXTimelineMode::calendar };

} // namespace

QMXTimelineSwitcher::QMXTimelineSwitcher(QMXJournalContentsViewController* journalContents,
    const std::shared_ptr<platform::PopoverTouchBarItem>& popoverItem, QWidget* parent)
    : QWidget(parent)
    , m_journalContents(journalContents)
    , m_popoverItem(popoverItem)
    , m_segments(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("com.quillmark.touchbar.timeline-switcher"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_segments->setExclusive(true);
    for (int segment = 0; segment < 4; ++segment) {
        const QMXTimelineMode mode = segmentModes[segment];
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setIcon(QMXTimelineModeIcon(mode, palette().color(QPalette::ButtonText)));
        button->setText(QMXTimelineModeTitle(mode));
        button->setAccessibleName(QMXTimelineModeTitle(mode));
        button->setToolTip(QMXTimelineModeTitle(mode));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_segments->addButton(button, segment);
        row->addWidget(button);
    }
    connect(m_segments, &QButtonGroup::idClicked, this, &QMXTimelineSwitcher::segmentClicked);
    if (m_journalContents)
        connect(m_journalContents, &QMXJournalContentsViewController::activeWorkPaneChanged, this,
            &QMXTimelineSwitcher::syncWithHost);
    // The host signals only later changes, so without this first call no button would be checked
    // at the start.
    syncWithHost();
}

int QMXTimelineSwitcher::selectedSegment() const
{
    return m_segments->checkedId();
}

void QMXTimelineSwitcher::segmentClicked(int segment)
{
    if (segment < 0 || segment > 3)
        return;
    if (m_journalContents)
        m_journalContents->setActiveWorkPane(QMXTimelineModeWorkPaneTag(segmentModes[segment]));
    // Takes the checked button from the host again, so if the host kept its old pane the click is
    // undone here.
    syncWithHost();
    if (const auto popover = m_popoverItem.lock())
        popover->dismissPopover();
}

void QMXTimelineSwitcher::syncWithHost()
{
    // Stays 0, the timeline button, when the host is gone or its tag maps to no mode.
    int segment = 0;
    if (m_journalContents) {
        if (const auto mode = QMXTimelineModeForWorkPaneTag(m_journalContents->activeWorkPane()))
            segment = static_cast<int>(*mode);
    }
    // setChecked does not emit idClicked, so a sync never runs back into segmentClicked.
    if (QAbstractButton* button = m_segments->button(segment))
        button->setChecked(true);
    if (const auto popover = m_popoverItem.lock())
        popover->setCollapsedIcon(QMXTimelineModeIcon(segmentModes[segment], palette().color(QPalette::ButtonText)));
}
