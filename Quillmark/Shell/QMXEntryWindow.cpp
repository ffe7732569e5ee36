// An entry's own window as the window manager sees it, owning its controller, with the main menu.
#include "Quillmark/Shell/QMXEntryWindow.h"

#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/Shell/QMXMainMenu.h"
#include "Quillmark/Windows/QMXWindowPlacement.h"

#include "platform/ui/Window.h"

#include <QMenuBar>

QMXEntryWindow::QMXEntryWindow(QMXAppLockingManager* lockingManager, QMEntry* entry)
    : m_controller(new QMXSingleEntryWindowController(lockingManager, entry))
{
    QMXMainMenu::populate(m_controller->window()->menuBar());
}

QMXEntryWindow::~QMXEntryWindow()
{
    // Released after the event that let go of it: the controller may be on
    // the stack below (its own close).
    if (m_controller)
        m_controller->deleteLater();
}

QMEntry* QMXEntryWindow::entry() const
{
    return m_controller ? m_controller->entry() : nullptr;
}

QWidget* QMXEntryWindow::window() const
{
    return m_controller ? m_controller->windowIfLoaded() : nullptr;
}

void QMXEntryWindow::showWindow()
{
    if (m_controller)
        m_controller->showWindow();
}

void QMXEntryWindow::close()
{
    if (m_controller && m_controller->windowIfLoaded() && m_controller->windowIfLoaded()->isVisible())
        m_controller->close();
}

void QMXEntryWindow::setShouldSaveFrame(bool save)
{
    if (m_controller)
        m_controller->setShouldSaveFrame(save);
}

void QMXEntryWindow::setShouldBypassSecurity(bool bypass)
{
    if (m_controller)
        m_controller->setShouldBypassSecurity(bypass);
}

void QMXEntryWindow::placeAt(const QPoint& origin, int width)
{
    if (QWidget* shown = window())
        shown->setGeometry(QRect(origin, QSize(width, width)));
}

void QMXEntryWindow::cascadeNextTo(QWidget* window)
{
    if (m_controller)
        QMXWindowPlacement::adjustWindowFrameToCascadeWithNextToWindow(*m_controller, window);
}
