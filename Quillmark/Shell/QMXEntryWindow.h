#pragma once
// An entry's own window as the window manager sees it: a
// QMXManagedEntryWindow over one QMXSingleEntryWindowController, which it
// owns, with the main menu put in when it is made.
//
// Main thread only.

#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"

#include <QPointer>

class QMXAppLockingManager;

class QMXEntryWindow : public QMXManagedEntryWindow {
public:
    QMXEntryWindow(QMXAppLockingManager* lockingManager, QMEntry* entry);
    ~QMXEntryWindow() override;

    QMXSingleEntryWindowController* controller() const { return m_controller.data(); }

    QMEntry* entry() const override;
    QWidget* window() const override;
    void showWindow() override;
    void close() override;
    void setShouldSaveFrame(bool save) override;
    void setShouldBypassSecurity(bool bypass) override;
    void placeAt(const QPoint& origin, int width) override;
    void cascadeNextTo(QWidget* window) override;

private:
    QPointer<QMXSingleEntryWindowController> m_controller;
};
