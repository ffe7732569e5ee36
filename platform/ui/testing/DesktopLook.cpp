// The desktop look scope: the application's palette and font set to a look and put back afterwards.
#include "platform/ui/testing/DesktopLook.h"

#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace platform::uitest {

// Puts the application's palette and font into a look for the life of a scope object, and draws
// windows at a look's pixel ratio. Both old values are saved before either is changed and set back
// at the end, so nested scopes must end in reverse order.
DesktopLookScope::DesktopLookScope(const DesktopLook& look)
    : m_palette(QApplication::palette())
    , m_font(QApplication::font())
{
    QApplication::setPalette(look.palette ? look.palette() : look.dark ? darkDesktopPalette() : lightDesktopPalette());
    QFont font = m_font;
    if (look.points > 0)
        font.setPointSizeF(look.points);
    QApplication::setFont(font);
}

DesktopLookScope::~DesktopLookScope()
{
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

QImage renderedAt(QWidget* window, int ratio, const QColor& ground)
{
    // A 300x200 window at ratio 2 gets 600x400 pixels; the device pixel ratio set next lets it
    // paint in its own coordinates.
    QImage picture(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(ground);
    window->render(&picture);
    return picture;
}

QString lookSuffix(const DesktopLook& look)
{
    const bool light = !look.dark && look.ratio == 1 && look.points <= 0;
    return light ? QString() : QLatin1Char('-') + QString::fromLatin1(look.name);
}

} // namespace platform::uitest
