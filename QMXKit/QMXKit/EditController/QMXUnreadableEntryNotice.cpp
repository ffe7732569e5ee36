// The notice above an entry whose stored text this version cannot read, explaining why edits are
// refused.
#include "QMXKit/EditController/QMXUnreadableEntryNotice.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>

// A free function, so the words can be had without building the widget.
QString QMXUnreadableEntryNoticeText()
{
    return QMXKitLocalizedString(
        QStringLiteral("This entry can\u2019t be edited: its text was saved in a form this version of Quillmark "
                       "can\u2019t read, perhaps by a newer version. It is shown as plain text, and what is stored "
                       "is kept as it is."),
        QStringLiteral("Notice above an entry whose stored text cannot be read"));
}

QMXUnreadableEntryNotice::QMXUnreadableEntryNotice(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("unreadableEntryNotice"));
    setFrameShape(QFrame::StyledPanel);
    // A plain child widget shows its parent's background; filling is what makes the role set next
    // visible.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    setAccessibleName(QMXKitLocalizedString(QStringLiteral("Entry can\u2019t be edited"),
        QStringLiteral("Screen reader name of the unreadable-entry notice")));

    const int gap = fontMetrics().height() / 2;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(gap, gap, gap, gap);
    row->setSpacing(gap);
    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // The theme's icon is used if there is one by that name, otherwise the style's own information
    // icon, so the label does not depend on an icon theme being installed.
    icon->setPixmap(
        QIcon::fromTheme(QStringLiteral("dialog-information"), style()->standardIcon(QStyle::SP_MessageBoxInformation))
            .pixmap(iconSize, iconSize));
    // Keeps the icon beside the first line when the text wraps to several.
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    m_label = new QLabel(QMXUnreadableEntryNoticeText(), this);
    m_label->setWordWrap(true);
    // Lets the text be selected and copied with the mouse, without making the label a stop for
    // keyboard selection.
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch of 1 gives the label all the width the icon leaves, which is the width its text
    // wraps to.
    row->addWidget(m_label, 1);
}
