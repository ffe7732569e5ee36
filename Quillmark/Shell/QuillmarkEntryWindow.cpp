/*
 * Wraps the controller of a window that shows a single entry, so that its owner can show, place
 * and close it without knowing the controller. The constructor creates the controller and fills
 * the window's menu bar at once. The later calls forward to the controller and do nothing, or
 * return null, once it is gone.
 */
#include "Quillmark/Shell/QuillmarkEntryWindow.h"

#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/Shell/QuillmarkMainMenu.h"
#include "Quillmark/Windows/QMXWindowPlacement.h"

#include "platform/ui/Window.h"

#include <QMenuBar>

QuillmarkEntryWindow::QuillmarkEntryWindow(QMXAppLockingManager* lockingManager, QMEntry* entry)
    : m_controller(new QMXSingleEntryWindowController(lockingManager, entry))
{
    QuillmarkMainMenu::populate(m_controller->window()->menuBar());
}

QuillmarkEntryWindow::~QuillmarkEntryWindow()
{
    // Released after the event that let go of it: the controller may be on
    // the stack below (its own close).
    if (m_controller)
        m_controller->deleteLater();
}

QMEntry* QuillmarkEntryWindow::entry() const
{
    return m_controller ? m_controller->entry() : nullptr;
}

QWidget* QuillmarkEntryWindow::window() const
{
    // Asks for the window only if it is loaded, so a mere query does not create one.
    return m_controller ? m_controller->windowIfLoaded() : nullptr;
}

void QuillmarkEntryWindow::showWindow()
{
    if (m_controller)
        m_controller->showWindow();
}

void QuillmarkEntryWindow::close()
{
    // A window that is not loaded or is hidden is left alone, so closing twice is harmless.
    if (m_controller && m_controller->windowIfLoaded() && m_controller->windowIfLoaded()->isVisible())
        m_controller->close();
}

void QuillmarkEntryWindow::setShouldSaveFrame(bool save)
{
    if (m_controller)
        m_controller->setShouldSaveFrame(save);
}

void QuillmarkEntryWindow::setShouldBypassSecurity(bool bypass)
{
    if (m_controller)
        m_controller->setShouldBypassSecurity(bypass);
}

void QuillmarkEntryWindow::placeAt(const QPoint& origin, int width)
{
    // The width serves as the height too: 400 gives a 400 by 400 window. Qt's setGeometry measures
    // inside the frame, so a title bar lies above the origin.
    if (QWidget* shown = window())
        shown->setGeometry(QRect(origin, QSize(width, width)));
}

void QuillmarkEntryWindow::cascadeNextTo(QWidget* window)
{
    if (m_controller)
        QMXWindowPlacement::adjustWindowFrameToCascadeWithNextToWindow(*m_controller, window);
}
