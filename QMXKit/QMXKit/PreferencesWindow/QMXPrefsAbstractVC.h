#pragma once
// The base of every preference pane, and the "class" of a pane that the
// preferences window is built from.
//
// A pane class (QMXPrefPaneClass) carries what the window needs before a
// pane exists: the toolbar item's identifier, label and image, and how to
// make a new pane. QMXPrefPaneClass::of<Pane>() reads them from the pane's
// static members, each optional:
//   static QString prefItemIdentifier();        default: the class's name
//   static QString prefLocalizedDisplayName();  default: empty
//   static QIcon prefItemImageIcon();           default: no image
//   static QMXPrefsAbstractVC* controller();    default: new Pane
// A pane is made anew each time it is selected; didBecomeActive and
// willResignActive frame the time it is shown.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/ViewController.h"

#include <QIcon>
#include <QPointer>
#include <QString>

#include <functional>

class QMXPrefsWC;
class QMXPrefsAbstractVC;

struct QMXPrefPaneClass {
    // Null for a class without an identifier (it cannot be shown by class).
    QString identifier;
    std::function<QString()> localizedDisplayName;
    std::function<QIcon()> imageIcon;
    std::function<QMXPrefsAbstractVC*()> controller;

    QString displayName() const { return localizedDisplayName ? localizedDisplayName() : QString(); }
    QIcon icon() const { return imageIcon ? imageIcon() : QIcon(); }

    template <class Pane> static QMXPrefPaneClass of();
};

class QMXKIT_EXPORT QMXPrefsAbstractVC : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXPrefsAbstractVC(QObject* parent = nullptr);
    ~QMXPrefsAbstractVC() override;

    static QString prefLocalizedDisplayName() { return QString(QLatin1String("")); }
    static QIcon prefItemImageIcon() { return {}; }

    // The window that shows the pane; set when the window makes the pane.
    QMXPrefsWC* prefsController() const;
    void setPrefsController(QMXPrefsWC* controller);

    // Shown, and about to be replaced by another pane.
    virtual void didBecomeActive() { }
    virtual void willResignActive() { }

private:
    QPointer<QMXPrefsWC> m_prefsController;
};

template <class Pane> QMXPrefPaneClass QMXPrefPaneClass::of()
{
    QMXPrefPaneClass paneClass;
    if constexpr (requires { Pane::prefItemIdentifier(); })
        paneClass.identifier = Pane::prefItemIdentifier();
    else
        paneClass.identifier = QString::fromLatin1(Pane::staticMetaObject.className());
    paneClass.localizedDisplayName = [] { return Pane::prefLocalizedDisplayName(); };
    paneClass.imageIcon = [] { return Pane::prefItemImageIcon(); };
    if constexpr (requires { Pane::controller(); })
        paneClass.controller = []() -> QMXPrefsAbstractVC* { return Pane::controller(); };
    else
        paneClass.controller = []() -> QMXPrefsAbstractVC* { return new Pane; };
    return paneClass;
}
