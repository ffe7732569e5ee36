// An entry window's toolbar line: the entry's date opening the date picker, and the info button's
// menu.
#include "Quillmark/EntryDisplay/QMXSingleEntryToolbar.h"

#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Popovers/QMXDatePickerPopover.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMEntryObserver.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Falls back to the fixed charcoal when the colour lookup by name yields an invalid QColor.
QColor headerTextColor()
{
    const QColor named = QMXTimelineColorNamed(QStringLiteral("EntryHeaderText"));
    return named.isValid() ? named : qmi_charcoal();
}

} // namespace

// The text colour goes into the formatter first because install() copies it from there into the
// label. The preference observer then rebuilds the label's text whenever "showTimezone" changes.
QMXSingleEntryToolbar::QMXSingleEntryToolbar(QObject* parent)
    : QObject(parent)
    , m_formatter(QMEntryMetadataComponentDate | QMEntryMetadataComponentTime)
{
    m_formatter.setTextColor(headerTextColor());
    // The callback may outlive this object; the QPointer turns null on destruction, and the call
    // then does nothing.
    QPointer<QMXSingleEntryToolbar> weakSelf(this);
    m_prefObserver = QMXPrefs::sharedPrefs().addObserverForProperty(
        QStringLiteral("showTimezone"), [weakSelf](QMPrefsAbstract*, const QString&) {
            if (weakSelf)
                weakSelf->updateMetadataLabel();
        });
}

QMXSingleEntryToolbar::~QMXSingleEntryToolbar() = default;

// Label and button are children of the holder widget and go when it goes, which is why the members
// are QPointers. install() and setEntry() can come in either order: each ends in
// updateMetadataLabel(), which waits until it has both an entry and a label.
void QMXSingleEntryToolbar::install(QToolBar* toolbar)
{
    auto* holder = new QWidget(toolbar);
    holder->setObjectName(QStringLiteral("SingleEntryToolbarLine"));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 2, 8, 2);
    m_metadataLabel = new ClickableTextField(holder);
    m_metadataLabel->setObjectName(QStringLiteral("metadataLabel"));
    m_metadataLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = m_metadataLabel->palette();
    // The label receives the formatter's text as a plain string, so the colour has to come from
    // the palette.
    palette.setColor(QPalette::WindowText, m_formatter.textColor());
    m_metadataLabel->setPalette(palette);
    QPointer<QMXSingleEntryToolbar> weakSelf(this);
    m_metadataLabel->clickHandler = [weakSelf] {
        if (weakSelf)
            weakSelf->showDatePicker();
    };
    // The stretch factor of 1 gives the label all spare width and leaves the info button at the
    // trailing end.
    layout->addWidget(m_metadataLabel, 1);
    m_infoButton = new QToolButton(holder);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setToolTip(QMXKitLocalizedString(
        QStringLiteral("Entry Info"), QStringLiteral("Tooltip of the entry window's info button")));
    // The style's standard icon stands in where the icon theme has no "dialog-information".
    m_infoButton->setIcon(QIcon::fromTheme(
        QStringLiteral("dialog-information"), holder->style()->standardIcon(QStyle::SP_MessageBoxInformation)));
    m_infoButton->setAutoRaise(true);
    QObject::connect(m_infoButton, &QToolButton::clicked, this, [weakSelf] {
        if (weakSelf)
            weakSelf->infoButtonClicked(weakSelf->m_infoButton);
    });
    layout->addWidget(m_infoButton);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // QToolBar takes ownership of the holder, and with it of the label and the button.
    toolbar->addWidget(holder);
    updateMetadataLabel();
}

void QMXSingleEntryToolbar::setEntry(QMEntry* entry)
{
    m_entry = entry;
    // The old observer goes before a new handler is made, so changes to the previous entry no
    // longer reach this line. For a null entry no new observer follows.
    m_entryObserver.reset();
    m_changeHandler = std::make_shared<QMEntryChangeHandler>();
    QPointer<QMXSingleEntryToolbar> weakSelf(this);
    m_changeHandler->entryWasChanged = [weakSelf](QMEntryChangeHandler::Entry*, const QStringList& fields) {
        if (weakSelf)
            weakSelf->entryWasChanged(fields);
    };
    if (entry)
        m_entryObserver = QMEntryObserver::observerForEntry(entry, m_changeHandler);
    updateMetadataLabel();
}

void QMXSingleEntryToolbar::entryWasChanged(const QStringList& changedFields)
{
    // Of the entry's fields only the creation date triggers new text; edits that list other fields
    // cost nothing here.
    if (changedFields.contains(QStringLiteral("creationDate")))
        updateMetadataLabel();
}

void QMXSingleEntryToolbar::updateMetadataLabel()
{
    if (!m_entry || !m_metadataLabel)
        return;
    QFont font = m_metadataLabel->font();
    // Computed from the constant 12 and not from the label's current size, so repeated calls don't
    // add up: at a scale of 1.5 the size is 18 points however often this runs.
    font.setPointSizeF(12 * QMXFontScale());
    m_metadataLabel->setFont(font);
    m_metadataLabel->setText(m_formatter.metadataString(*m_entry, font).string());
}

// Needs an entry that still has a context, and a widget to place the menu under; if one is
// missing, nothing is saved or shown.
void QMXSingleEntryToolbar::infoButtonClicked(QWidget* sender)
{
    platform::ManagedObjectContext* context = m_entry ? m_entry->managedObjectContext() : nullptr;
    if (!m_entry || !context || !sender)
        return;
    // Pending changes are saved before the menu opens, so its actions start from the stored state
    // where saving is possible.
    saveIfPossible(*context);
    m_entryMenu = QMXShowEntryMenuUnder(m_entry, sender, true);
}

void QMXSingleEntryToolbar::showDatePicker()
{
    if (!m_entry || !m_metadataLabel)
        return;
    // A second click while the picker is open closes the old one first, so `m_datePicker` refers
    // to the newest.
    if (m_datePicker)
        m_datePicker->close();
    m_datePicker = QMXDatePickerPopover::popoverForEntries({ m_entry }, this);
    // deleteLater() lets the popover finish its own closing before it is destroyed; deleting it
    // directly would free an object whose code is still running. The QPointer member becomes null
    // afterwards.
    m_datePicker->didCloseBlock = [](QMXPopover* popover) { popover->deleteLater(); };
    m_datePicker->show(m_metadataLabel->rect(), m_metadataLabel, platform::Popover::Edge::Bottom);
}
