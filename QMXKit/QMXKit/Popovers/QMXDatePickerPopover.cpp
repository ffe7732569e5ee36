// The date popover of one or several entries: changes go to every entry and are saved on close.
#include "QMXKit/Popovers/QMXDatePickerPopover.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/ModelExtensions/QMEntryModelExtensions.h"
#include "core/model/Store/QMContextSaving.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimeZone>

#include <memory>

// Wraps the date editor in a popover and turns its changes into edits of the entries.
// popoverForEntries installs two closures that share one flag: the controller's changedBlock
// writes the date and all-day flag into the entries and raises the flag, and the closure run at
// closing does nothing unless it was raised. eventFilter and the cancel command put the event
// being handled in m_currentEvent, where popoverShouldClose reads it to decide whether a close may
// go ahead.
QMXDatePickerPopover::QMXDatePickerPopover(QObject* parent)
    : QMXPopover(parent)
    , m_controller(new QMXDatePickerViewController(this))
{
    setContentViewController(m_controller);
    setBehavior(Behavior::Transient);
    // The Escape key reaches the popover as the cancel command; it counts
    // as the event being handled.
    registerAction(QStringLiteral("cancelOperation:"), [this](const platform::ActionSender&) {
        // The event lives on the stack, so m_currentEvent has to get its former value back before
        // this returns, or it would point at a dead object.
        const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        const QEvent* previous = m_currentEvent;
        m_currentEvent = &escape;
        performClose();
        m_currentEvent = previous;
    });
}

QMXDatePickerPopover* QMXDatePickerPopover::popoverForEntries(const QList<QMEntry*>& entries, QObject* parent)
{
    auto* popover = new QMXDatePickerPopover(parent);
    for (QMEntry* entry : entries) {
        if (entry->isReadOnly()) {
            // One read-only entry ends the setup, even with editable ones beside it: no closure is
            // installed, so this popover changes and saves nothing.
            popover->m_uneditableEntry = entry;
            return popover;
        }
    }
    // Shared, because both closures outlive this function and have to see the same flag.
    auto changed = std::make_shared<bool>(false);
    popover->m_controller->changedBlock = [entries, changed](const QDateTime& date, bool allDay) {
        *changed = true;
        for (QMEntry* entry : entries) {
            entry->setCreationDate(date);
            entry->setIsAllDay(allDay);
        }
    };
    popover->m_privateDidCloseBlock = [entries, changed](QMXDatePickerPopover*) {
        if (!*changed)
            return;
        for (QMEntry* entry : entries) {
            if (entry->isAllDayValue())
                continue;
            // Cleared before the fetch, so the weather of the former date does not stay when none
            // can be fetched.
            entry->setWeather(nullptr);
            QMEntryModelExtensions::fetchWeatherIfPossible(*entry);
        }
        // The entries of one popover share one context.
        if (!entries.isEmpty() && entries.first()->managedObjectContext())
            saveIfPossible(*entries.first()->managedObjectContext());
    };
    if (entries.isEmpty())
        return popover;
    QMEntry* first = entries.first();
    const QDateTime created = first->creationDate();
    // These setters refresh the controls without running changedBlock, so opening the popover does
    // not count as a change.
    popover->m_controller->setDate(created.isValid() ? std::optional<QDateTime>(created) : std::nullopt);
    const QTimeZone zone = first->timeZone();
    popover->m_controller->setTimezone(zone.isValid() ? zone : QTimeZone::systemTimeZone());
    popover->m_controller->setIsAllDay(first->isAllDayValue());
    return popover;
}

void QMXDatePickerPopover::show(const QRect& rect, QWidget* positioningView, platform::Popover::Edge preferredEdge)
{
    QWidget* window = positioningView ? positioningView->window() : nullptr;
    if (m_uneditableEntry && QMXAlert::displayAlertForUneditableEntryIfNeeded(m_uneditableEntry, window))
        return;
    QMXPopover::show(rect, positioningView, preferredEdge);
}

bool QMXDatePickerPopover::shouldCloseForEvent(const QEvent* event)
{
    if (!event)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The text is compared too, for a key event that carries the escape character under
        // another key code.
        return key->key() == Qt::Key_Escape || key->text() == QStringLiteral("\x1b");
    }
    default:
        return false;
    }
}

bool QMXDatePickerPopover::popoverShouldClose()
{
    // Outside any event the pointer is null and the answer is no.
    return shouldCloseForEvent(m_currentEvent);
}

bool QMXDatePickerPopover::eventFilter(QObject* watched, QEvent* event)
{
    // The former event is put back, not null, because handling one event can deliver another
    // through this filter.
    const QEvent* previous = m_currentEvent;
    m_currentEvent = event;
    const bool handled = QMXPopover::eventFilter(watched, event);
    m_currentEvent = previous;
    return handled;
}

void QMXDatePickerPopover::popoverDidClose()
{
    // The entries are saved before the base class does its own work for the closing.
    if (m_privateDidCloseBlock)
        m_privateDidCloseBlock(this);
    QMXPopover::popoverDidClose();
}
