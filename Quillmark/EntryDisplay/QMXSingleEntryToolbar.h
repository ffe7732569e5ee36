#pragma once
// The toolbar line of an entry's own window: the entry's date and time in
// the middle, a click on it opens the date picker; at its end the info
// button, which opens the entry's context menu with its counts. It follows
// the entry's creation date and the "showTimezone" preference.
//
// Main thread only.

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "core/services/Import/QMEntryMetadataFormatter.h"

#include <QObject>
#include <QPointer>
#include <QToolButton>

#include <memory>

class QM_PFBlockObserver;
class QMEntry;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMXDatePickerPopover;
class QToolBar;

class QMXSingleEntryToolbar : public QObject {
    Q_OBJECT
public:
    explicit QMXSingleEntryToolbar(QObject* parent = nullptr);
    ~QMXSingleEntryToolbar() override;

    // Puts the line into the window's toolbar.
    void install(QToolBar* toolbar);

    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry);

    ClickableTextField* metadataLabel() const { return m_metadataLabel.data(); }
    void updateMetadataLabel();
    void showDatePicker();

    QToolButton* infoButton() const { return m_infoButton.data(); }
    // The entry's context menu over `sender`; nothing without an entry and
    // its context.
    void infoButtonClicked(QWidget* sender);
    // The menu the info button opened last, while it exists.
    ContextualEntryMenu* entryMenu() const { return m_entryMenu.data(); }

private:
    void entryWasChanged(const QStringList& changedFields);

    QPointer<ClickableTextField> m_metadataLabel;
    QMEntry* m_entry = nullptr;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    std::shared_ptr<QM_PFBlockObserver> m_prefObserver;
    QMEntryMetadataFormatter m_formatter;
    QPointer<QMXDatePickerPopover> m_datePicker;
    QPointer<QToolButton> m_infoButton;
    QPointer<ContextualEntryMenu> m_entryMenu;
};
