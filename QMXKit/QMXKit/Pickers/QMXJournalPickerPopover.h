#pragma once
// The journal picker in a transient popover sized to its rows.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Popovers/QMXPopover.h"

class QMXJournalPickerViewController;
class QMXJournalPickerViewModel;
struct QMXJournalPickerViewControllerDelegate;

class QMXKIT_EXPORT QMXJournalPickerPopover : public QMXPopover {
    Q_OBJECT
public:
    explicit QMXJournalPickerPopover(QObject* parent = nullptr);
    ~QMXJournalPickerPopover() override;

    // A popover over a copy of `model` reporting to `delegate`; the caller
    // shows it next to a view.
    static QMXJournalPickerPopover* popoverWithViewModel(const QMXJournalPickerViewModel& model,
        QMXJournalPickerViewControllerDelegate delegate, QObject* parent = nullptr);

    QMXJournalPickerViewController* pickerController() const { return m_controller; }
    // Arrows, Return and Escape work in the list.
    bool wantsKeyboardFocus() const override { return true; }

protected:
    void popoverWillShow() override;

private:
    QMXJournalPickerViewController* m_controller;
};
