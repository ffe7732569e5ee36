// View controllers: the view loaded on first use, its place in the chain, appear and disappear
// calls, and sheets.
#include "platform/ui/ViewController.h"

#include "platform/ui/Sheet.h"

#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

// Ties a controller to one widget through a property, an event filter and the destroyed signal,
// all set up by followView(). Show, hide and parent changes lead to updateAppearance(), which
// compares the widget's visibility with m_appeared and calls the matching pair of callbacks.
// Sheets take over the controller they present and are its parent until they are deleted.
const char* const viewControllerProperty = "qm_viewController";

} // namespace

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    if (QWidget* view = m_view.data()) {
        // A view with a parent widget outlives the controller, so it must keep neither the filter
        // nor a property pointing here.
        view->removeEventFilter(this);
        view->setProperty(viewControllerProperty, QVariant());
        if (!view->parentWidget())
            delete view;
    }
}

QWidget* ViewController::view()
{
    if (!m_view) {
        // m_view is still null here, so a loadView() that calls view() would recurse without end.
        QWidget* made = loadView();
        if (!made)
            made = new QWidget;
        // Followed before viewDidLoad(), so that view() called from there returns this widget.
        followView(made);
        viewDidLoad();
        updateAppearance();
    }
    return m_view.data();
}

void ViewController::setView(QWidget* view)
{
    if (view == m_view.data())
        return;
    // The old view is let go, not deleted. Clearing its property makes forView() return null for
    // it.
    if (QWidget* old = m_view.data()) {
        old->removeEventFilter(this);
        old->setProperty(viewControllerProperty, QVariant());
    }
    // The old view's appearance ends with it.
    if (m_appeared && !m_updating) {
        // While this is set, updateAppearance() returns at once, so showing or hiding a view in
        // these callbacks starts no nested pair.
        m_updating = true;
        viewWillDisappear();
        m_appeared = false;
        viewDidDisappear();
        m_updating = false;
    }
    if (view)
        followView(view);
    else
        m_view.clear();
    updateAppearance();
}

ViewController* ViewController::forView(const QWidget* view)
{
    if (!view)
        return nullptr;
    return qobject_cast<ViewController*>(view->property(viewControllerProperty).value<QObject*>());
}

QWidget* ViewController::initialFirstResponder()
{
    return view();
}

bool ViewController::presentViewControllerAsSheet(ViewController* controller)
{
    if (!controller)
        return false;
    // Reads m_view and not view(): presenting from a controller whose view is not loaded fails and
    // loads nothing.
    QWidget* window = m_view ? m_view->window() : nullptr;
    if (!window || controller->m_sheet) {
        // A controller already in a sheet belongs to that sheet and is left alone; one in no sheet
        // was handed over and is deleted.
        if (!controller->m_sheet)
            delete controller;
        return false;
    }
    auto* sheet = new Sheet(window);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controller->view());
    // As a child of the sheet, the controller is deleted with it, also when beginSheet() fails.
    controller->setParent(sheet);
    controller->m_presenting = this;
    controller->m_sheet = sheet;
    QPointer<Sheet> guard(sheet);
    const bool begun = sheet->beginSheet(window, [guard](ModalResponse) {
        if (guard)
            guard->deleteLater();
    });
    if (!begun)
        delete sheet;
    return begun;
}

ViewController* ViewController::presentingViewController() const
{
    return m_presenting.data();
}

QDialog* ViewController::presentationSheet() const
{
    return m_sheet.data();
}

void ViewController::dismiss(ModalResponse response)
{
    if (QDialog* sheet = m_sheet.data())
        SheetPresenter::endSheet(sheet, response);
}

QWidget* ViewController::loadView()
{
    return new QWidget;
}

void ViewController::followView(QWidget* view)
{
    m_view = view;
    view->setProperty(viewControllerProperty, QVariant::fromValue<QObject*>(this));
    view->installEventFilter(this);
    // A view destroyed while appeared still gets its disappear pair.
    connect(view, &QObject::destroyed, this, [this] {
        if (m_appeared) {
            viewWillDisappear();
            m_appeared = false;
            viewDidDisappear();
        }
    });
}

bool ViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.data()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            // A minimised or unmapped window sends spontaneous ones; the
            // view is still shown as far as the program is concerned.
            if (!event->spontaneous())
                updateAppearance();
            break;
        case QEvent::ParentChange:
            updateAppearance();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ViewController::updateAppearance()
{
    // A callback that shows or hides the view itself is followed once it
    // returns, not from inside it.
    if (m_updating)
        return;
    // Example: viewDidAppear() hides the view. The nested call returns at once, the next round
    // finds it hidden with m_appeared true and runs the disappear pair, and the round after that
    // finds both equal and stops.
    m_updating = true;
    for (;;) {
        QWidget* view = m_view.data();
        const bool visible = view && view->isVisible();
        if (visible == m_appeared)
            break;
        if (visible) {
            viewWillAppear();
            m_appeared = true;
            viewDidAppear();
        } else {
            viewWillDisappear();
            m_appeared = false;
            viewDidDisappear();
        }
    }
    m_updating = false;
}

} // namespace platform
