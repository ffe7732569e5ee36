#pragma once
// A view controller: owns one view (made on first use by loadView), comes
// right after that view in the responder chain, and hears when the view
// appears and disappears: when it or an ancestor is shown or hidden, when
// its window is shown, hidden or closed, and when it is moved into or out of
// a shown window. Minimising or covering the window is no disappearance.
// The four callbacks come in pairs, will before did, and never twice in a
// row: appear, disappear, appear...
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/Responder.h"

#include "platform/ui/ModalResponse.h"

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace platform {

class PLATFORM_UI_EXPORT ViewController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The view, loaded on first use (loadView, then viewDidLoad).
    QWidget* view();
    QWidget* viewIfLoaded() const { return m_view.data(); }
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Sets the view (the controller deletes it when it is deleted itself,
    // unless a parent widget owns it by then). Hosts that build the view
    // elsewhere use this instead of loadView.
    void setView(QWidget* view);

    // Whether the view is in the appeared state.
    bool isViewAppeared() const { return m_appeared; }

    // The controller of a view; null for a widget that is no controller's.
    static ViewController* forView(const QWidget* view);

    // The widget that should take the focus when the controller's content is
    // shown; by default the view.
    virtual QWidget* initialFirstResponder();

    // Shows `controller`'s view as a sheet over this view's window (Sheet.h);
    // the sheet takes `controller` and deletes it once it has ended. False
    // (and `controller` deleted) when this view is in no window or the
    // controller is already presented.
    bool presentViewControllerAsSheet(ViewController* controller);
    // Ends the sheet this controller is presented in, with `response`;
    // nothing when it is not presented.
    void dismiss(ModalResponse response = ModalResponseCancel);
    // The controller that presented this one; null when not presented.
    ViewController* presentingViewController() const;
    // The sheet dialog that shows this controller; null when not presented.
    QDialog* presentationSheet() const;

protected:
    // Makes the view; the default is an empty QWidget.
    virtual QWidget* loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear() { }
    virtual void viewDidAppear() { }
    virtual void viewWillDisappear() { }
    virtual void viewDidDisappear() { }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followView(QWidget* view);
    void updateAppearance();

    QPointer<QWidget> m_view;
    QPointer<ViewController> m_presenting;
    QPointer<QDialog> m_sheet;
    bool m_appeared = false;
    bool m_updating = false;
};

} // namespace platform
