/*
 * Puts one sync error in front of the user as a popover whose controller picks a view kind for it
 * and keeps the view now shown. A view reports completion and size changes to its delegate, a role
 * the controller takes on, and reaches the app through a set of callbacks. QMXSyncUIController
 * makes the popover empty, hands the controller its callbacks, then the error, and shows it last.
 */
#pragma once
// The popover that explains a sync error and offers the way out. Its
// content is chosen from the error: no connection (offline), rejected
// credentials or a missing encryption key (sign in again), a 4xx answer of
// the server (fatal), anything else (transient: the error's details behind
// a disclosure button, and Sync Now). Every view also offers help.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include "platform/foundation/QMError.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;
class QMXSyncStatusPopoverView;
class QMXSyncStatusPopoverViewController;

// Lets a view ask for things that belong to its surroundings, being closed or resized, without
// knowing the controller's type. Both calls pass the view, so an implementer can tell the current
// one from one already replaced.
class QMXKIT_EXPORT QMXSyncStatusPopoverViewDelegate {
public:
    virtual ~QMXSyncStatusPopoverViewDelegate() = default;
    virtual void popoverViewCompleted(QMXSyncStatusPopoverView* view) = 0;
    virtual void popoverViewDidChangeSize(QMXSyncStatusPopoverView* view, const QSize& size) = 0;
};

// What the popover's buttons reach outside it; tests put their own.
struct QMXKIT_EXPORT QMXSyncStatusPopoverActions {
    // Any of these may be left empty, and calling an empty std::function throws
    // std::bad_function_call, so test one before calling it.
    std::function<void()> syncNow;
    std::function<void()> showSyncPane;
    std::function<void()> clearAccountError;
    std::function<void(QWidget* window)> showEncryptionKeyImport;
    std::function<void()> openHelp;
    static QMXSyncStatusPopoverActions shared();
};

class QMXKIT_EXPORT QMXSyncStatusPopoverView : public QWidget {
    Q_OBJECT
public:
    QMXSyncStatusPopoverView(const QString& message, QWidget* parent = nullptr);
    // A plain pointer that is neither owned nor cleared by itself: the delegate must outlive the
    // view or be reset before it goes.
    QMXSyncStatusPopoverViewDelegate* delegate = nullptr;
    // Starts with empty callbacks, unlike the controller's own set, which starts from shared(); a
    // view made directly has to be given its actions.
    QMXSyncStatusPopoverActions actions;
    QLabel* messageLabel() const { return m_message; }

protected:
    QPushButton* addButton(const QString& title, std::function<void()> action);
    QLabel* m_message;
    QWidget* m_buttons;
};

class QMXKIT_EXPORT QMXSyncStatusPopoverErrorView : public QMXSyncStatusPopoverView {
    Q_OBJECT
public:
    // A transient error offers Sync Now; a fatal one does not.
    QMXSyncStatusPopoverErrorView(const QString& message, bool transient, QWidget* parent = nullptr);
    QTextEdit* detailsTextView() const { return m_details; }
    QToolButton* disclosureTriangleButton() const { return m_disclosure; }
    QPushButton* syncNowButton() const { return m_syncNow; }
    void disclosureTriangleClicked();
    void helpButtonClicked();
    void syncNowButtonClicked();

private:
    QTextEdit* m_details;
    QToolButton* m_disclosure;
    // Null until a Sync Now button is made, and a fatal error has none, so callers of
    // syncNowButton() must allow for null.
    QPushButton* m_syncNow = nullptr;
};

class QMXKIT_EXPORT QMXSyncStatusPopoverPasswordView : public QMXSyncStatusPopoverView {
    Q_OBJECT
public:
    QMXSyncStatusPopoverPasswordView(const QString& message, QWidget* parent = nullptr);
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* cancelButton() const { return m_cancel; }
    void signInButtonClicked();
    void cancelButtonClicked();
    // Opens the protected addButton to code outside the view classes, such as the controller,
    // which is not a subclass of the view.
    QPushButton* addKeyButton(const QString& title, std::function<void()> action)
    {
        return addButton(title, std::move(action));
    }

private:
    QPushButton* m_signIn;
    QPushButton* m_cancel;
};

class QMXKIT_EXPORT QMXSyncStatusPopoverViewController : public platform::ViewController,
                                                         public QMXSyncStatusPopoverViewDelegate {
    Q_OBJECT
public:
    enum class ViewKind { transientError, fatalError, offline, password, cryptoKey };

    explicit QMXSyncStatusPopoverViewController(QObject* parent = nullptr);

    std::optional<QMError> error() const { return m_error; }
    void setError(const std::optional<QMError>& error);
    static ViewKind chooseView(const QMError& error);
    QMXSyncStatusPopoverView* currentView() const { return m_currentView; }
    ViewKind currentKind() const { return m_currentKind; }
    // Guarded pointer: it reads null once the popover is destroyed, so test it before use.
    QPointer<platform::Popover> parentPopover;
    // Replace these before calling setError, as QMXSyncUIController does, so that they are in
    // place when a view is set up for the error.
    QMXSyncStatusPopoverActions actions = QMXSyncStatusPopoverActions::shared();

    void popoverViewCompleted(QMXSyncStatusPopoverView* view) override;
    void popoverViewDidChangeSize(QMXSyncStatusPopoverView* view, const QSize& size) override;
    void dismissPopover();
    void clickedShowCryptoKeyImport();

protected:
    QWidget* loadView() override;

private:
    void chooseAndConfigureView();

    std::optional<QMError> m_error;
    // Guarded because the view is a QWidget that its Qt parent may delete; currentView() then
    // gives null instead of a dangling pointer.
    QPointer<QMXSyncStatusPopoverView> m_currentView;
    // This starting value does not mean that a transient error was seen; without a current view
    // the kind says nothing.
    ViewKind m_currentKind = ViewKind::transientError;
};

class QMXKIT_EXPORT QMXSyncStatusPopover : public QMXPopover {
    Q_OBJECT
public:
    static QMXSyncStatusPopover* syncStatusPopover(QObject* parent = nullptr);
    static QMXSyncStatusPopover* syncStatusPopoverWithError(const QMError& error, QObject* parent = nullptr);
    QMXSyncStatusPopoverViewController* controller() const { return m_controller; }

private:
    // Private, so outside code obtains a popover through the two static functions.
    explicit QMXSyncStatusPopover(QObject* parent);
    QMXSyncStatusPopoverViewController* m_controller;
};
