// The header over a day's entries: the count, "New Entry" or a disclosure arrow, clickable
// throughout.
#include "Quillmark/DayView/QMXDayViewSectionHeaderView.h"

#include "Quillmark/DayView/QMXDayViewColors.h"
#include "Quillmark/DayView/QMXDayViewIcons.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Controls/QMXColorViews.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
// Builds a strip with a count on the left and either the new-entry text or an arrow on the right,
// and turns a click into a delegate call. The entry count decides both what is shown and what a
// click does, with the same limit of one entry. The count setter only stores the number, so
// updateCountLabel and updateAccessory must be called after it. Whether the entries are shown is
// not kept here but asked of the delegate whenever the arrow is drawn. This name links the
// button's action to the handler registered for it, so both must use the same one.
const QString kButtonTapped = QStringLiteral("buttonTapped:");
// The arrow is drawn at its label's size, which grows with the desktop's font.
constexpr int accessorySide = 20;
}

QMXDayViewSectionHeaderView::QMXDayViewSectionHeaderView(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backgroundView = new PlainColorView(this);
    m_backgroundView->setBorderWidth(0);
    m_backgroundView->setCornerRadius(10);
    outer->addWidget(m_backgroundView);

    auto* row = new QHBoxLayout(m_backgroundView);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(16);
    m_label = new QLabel(m_backgroundView);
    m_label->setFont(QMXScaledSystemFont(14));
    // The stretch gives spare width to the count, which keeps the text or the arrow at the right
    // edge. A hidden label takes no room, so the two can share that place.
    row->addWidget(m_label, 1, Qt::AlignVCenter);

    m_newEntryLabel = new QLabel(m_backgroundView);
    m_newEntryLabel->setFont(QMXScaledSystemFont(14));
    // The card, the link-blue text and the arrow follow a palette switch.
    platform::followPalette(this, [this] {
        m_backgroundView->setColor(QMXDayViewColorNamed(QStringLiteral("MultiEntryEntryBackgroundColor")));
        QPalette palette = m_newEntryLabel->palette();
        palette.setColor(QPalette::WindowText,
            platform::readableOn(
                qmi_quillmarkBlue(), { QMXDayViewColorNamed(QStringLiteral("MultiEntryEntryBackgroundColor")) }));
        m_newEntryLabel->setPalette(palette);
        // The callback can run before the arrow's label exists, and updateAccessory uses that
        // label unchecked. The new-entry label has no such guard, so it must be created before the
        // callback is registered.
        if (m_showHideImageView)
            updateAccessory();
    });
    m_newEntryLabel->setText(
        QMMainLocalizedString(QStringLiteral("New Entry"), QStringLiteral("Create new text entry")));
    row->addWidget(m_newEntryLabel, 0, Qt::AlignVCenter);

    m_showHideImageView = new QLabel(m_backgroundView);
    m_showHideImageView->setFixedSize(QMXScaled(accessorySide), QMXScaled(accessorySide));
    row->addWidget(m_showHideImageView, 0, Qt::AlignVCenter);

    // A clear button over the whole strip takes the click.
    m_showHideToggleButton = new QMXFlatButton(m_backgroundView);
    m_showHideToggleButton->setBackgroundColor(Qt::transparent);
    m_showHideToggleButton->setTarget(this);
    m_showHideToggleButton->setAction(kButtonTapped);
    // The button is in no layout and lies over the labels; it has to stay on top to receive their
    // clicks.
    m_showHideToggleButton->raise();
    // Installed only once the button exists, because the filter resizes it without a null check.
    m_backgroundView->installEventFilter(this);
    registerAction(kButtonTapped, [this](const platform::ActionSender&) { buttonTapped(); });

    setMinimumHeight(36);
    // With the count still 0 this shows the new-entry text and hides the arrow. The count label
    // stays empty until updateCountLabel is called.
    updateAccessory();
}

void QMXDayViewSectionHeaderView::updateCountLabel()
{
    m_label->setText(QMMainLocalizedCount(
        m_entryCount, QStringLiteral("%d Entry"), QStringLiteral("%d Entries"), QStringLiteral("Number of entries")));
}

void QMXDayViewSectionHeaderView::updateAccessory()
{
    // A count of 0 or less offers a new entry, and the image name is cleared along with the arrow.
    if (m_entryCount <= 0) {
        m_showHideImageView->hide();
        m_newEntryLabel->show();
        m_accessoryImageName.clear();
    } else {
        m_newEntryLabel->hide();
        // Without a delegate the entries count as hidden, so a day with 3 entries gets the down
        // arrow.
        const bool shows = m_delegate && m_delegate->sectionHeaderShowsEntries();
        m_accessoryImageName = shows ? QStringLiteral("today-arrow-up") : QStringLiteral("today-arrow-down");
        const double scale = devicePixelRatioF();
        m_showHideImageView->setPixmap(QPixmap::fromImage(QMXDayViewIcon(m_accessoryImageName, QMXScaled(accessorySide),
            QMXDayViewColorNamed(QStringLiteral("DayViewSecondaryText")), scale)));
        m_showHideImageView->show();
    }
}

bool QMXDayViewSectionHeaderView::eventFilter(QObject* watched, QEvent* event)
{
    // The button covers the whole strip whatever its size.
    if (watched == m_backgroundView && event->type() == QEvent::Resize)
        m_showHideToggleButton->setGeometry(m_backgroundView->rect());
    // The event is only observed: passing it on to the base class lets the background handle its
    // own resize as well.
    return QWidget::eventFilter(watched, event);
}

void QMXDayViewSectionHeaderView::buttonTapped()
{
    if (m_delegate) {
        // The same limit as in updateAccessory, so the click does what the strip shows: 0 entries
        // creates one, 1 or more toggles them.
        if (m_entryCount < 1)
            m_delegate->sectionHeaderCreateEntry();
        else
            m_delegate->sectionHeaderToggleEntries();
    }
    // Drawn after the delegate has acted, so the arrow shows the new state. The delegate must
    // therefore not delete this header during the call.
    updateAccessory();
}
