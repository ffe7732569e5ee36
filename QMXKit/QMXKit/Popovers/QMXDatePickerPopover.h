#pragma once
// The popover that edits the date of one entry or of several at once. It
// opens on the first entry's date, zone and all-day flag; every change
// gives all the entries that date and flag (their zones stay). Nothing is
// saved until it closes after a change: then entries that are not all-day
// fetch their weather anew and the first entry's context is saved. An
// array holding a read-only entry gives a popover that never shows: its
// show runs the uneditable-entry alert for that entry.
//
// It takes the keyboard (the month calendar first) and closes on a click
// (left or right) elsewhere or on Escape; other keys keep it open.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QEvent;
class QMEntry;

class QMXKIT_EXPORT QMXDatePickerPopover : public QMXPopover {
    Q_OBJECT
public:
    explicit QMXDatePickerPopover(QObject* parent = nullptr);

    static QMXDatePickerPopover* popoverForEntries(const QList<QMEntry*>& entries, QObject* parent = nullptr);

    QMXDatePickerViewController* controller() const { return m_controller.data(); }
    QMEntry* uneditableEntry() const { return m_uneditableEntry; }

    // Shows it unless the uneditable-entry alert path runs instead.
    void show(const QRect& rect, QWidget* positioningView, platform::Popover::Edge preferredEdge);

    // The closing rule for the event being handled (none: stay open).
    static bool shouldCloseForEvent(const QEvent* event);

    // It takes the keys: the arrows move the calendar's day from the first
    // key on.
    bool wantsKeyboardFocus() const override { return true; }

protected:
    bool popoverShouldClose() override;
    void popoverDidClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMXDatePickerViewController> m_controller;
    std::function<void(QMXDatePickerPopover*)> m_privateDidCloseBlock;
    QMEntry* m_uneditableEntry = nullptr;
    const QEvent* m_currentEvent = nullptr;
};
