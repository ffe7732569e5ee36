// Calling a view back once per palette or font change, on the next turn of the event loop.
#include "platform/ui/AppearanceFollower.h"

#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

// Turns palette and font change events into deferred callbacks, through an event filter on the
// followed widget. followAppearance() attaches such a follower, and followPalette() builds on it,
// adding a first call at once. A second filter, on the application object, passes the application
// palette through withReadableSecondaryText() after each change to it.
class AppearanceFollower : public QObject {
public:
    AppearanceFollower(QWidget* widget, std::function<void(AppearanceChange)> react)
        : QObject(widget)
        , m_widget(widget)
        , m_react(std::move(react))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget)
            return false;
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
            later(AppearanceChange::palette, m_palettePending);
            break;
        case QEvent::FontChange:
        case QEvent::ApplicationFontChange:
            later(AppearanceChange::font, m_fontPending);
            break;
        default:
            break;
        }
        // The event is only observed; returning true would keep the widget from handling its own
        // change.
        return false;
    }

private:
    // Once per switch, after the widget itself has handled it (its size
    // hints are measured again in its own change handler).
    void later(AppearanceChange change, bool& pending)
    {
        // One switch can bring both the widget's and the application's event; the flag folds them
        // into one callback. Palette and font have separate flags, so a switch of both gives two
        // callbacks.
        if (pending)
            return;
        pending = true;
        QPointer<AppearanceFollower> self(this);
        // The follower is the timer's context object, so if it is destroyed with its widget the
        // callback is dropped and the reference to its flag is not used.
        QTimer::singleShot(0, this, [self, change, &pending] {
            if (!self)
                return;
            // Cleared before the callback, so a change that the callback itself causes is
            // scheduled for another turn.
            pending = false;
            if (self->m_widget)
                self->m_react(change);
        });
    }

    bool m_palettePending = false;
    bool m_fontPending = false;

    QPointer<QWidget> m_widget;
    std::function<void(AppearanceChange)> m_react;
};

} // namespace

void followAppearance(QWidget* widget, std::function<void(AppearanceChange)> react)
{
    if (widget && react)
        new AppearanceFollower(widget, std::move(react));
}

void followPalette(QWidget* widget, std::function<void()> apply)
{
    if (!widget || !apply)
        return;
    // Has to run before the function is moved into the follower's lambda below.
    apply();
    followAppearance(widget, [apply = std::move(apply)](AppearanceChange change) {
        if (change == AppearanceChange::palette)
            apply();
    });
}

namespace {

void makeSecondaryTextReadable()
{
    // Setting the palette announces another application palette change, which leads back here
    // through SecondaryTextKeeper; the flag stops that recursion.
    static bool applying = false;
    if (applying)
        return;
    const QPalette current = QApplication::palette();
    const QPalette readable = withReadableSecondaryText(current);
    if (readable == current)
        return;
    applying = true;
    QApplication::setPalette(readable);
    applying = false;
}

class SecondaryTextKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            makeSecondaryTextReadable();
        return false;
    }
};

} // namespace

void keepSecondaryTextReadable()
{
    // The keeper is a child of the application, so this pointer turns null when the application
    // goes. A call made without a QApplication leaves it null, and a later call can still install
    // the keeper.
    static QPointer<QObject> installed;
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    installed = new SecondaryTextKeeper(qApp);
    qApp->installEventFilter(installed);
    makeSecondaryTextReadable();
}

} // namespace platform
