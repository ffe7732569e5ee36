// The Trash strip built: its line of text and the button that empties the Trash.
#include "Quillmark/Timeline/QMXTrashHeaderView.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QMXTrashHeaderView::QMXTrashHeaderView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trashHeaderView"));
    auto* row = new QHBoxLayout(this);
    const int gap = fontMetrics().height() / 2;
    row->setContentsMargins(gap * 2, gap, gap * 2, gap);
    auto* note = new QLabel(
        QMMainLocalizedString(QStringLiteral("Entries in the Trash can be restored or deleted permanently."),
            QStringLiteral("Line above the entries of the Trash")),
        this);
    note->setObjectName(QStringLiteral("trashHeaderNote"));
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    m_emptyTrashButton = new QPushButton(
        QMMainLocalizedString(QStringLiteral("Empty Trash…"), QStringLiteral("Button above the Trash's entries")),
        this);
    m_emptyTrashButton->setObjectName(QStringLiteral("emptyTrashButton"));
    m_emptyTrashButton->setAccessibleName(m_emptyTrashButton->text());
    row->addWidget(note, 1);
    row->addWidget(m_emptyTrashButton, 0, Qt::AlignVCenter);
}
