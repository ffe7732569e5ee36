#pragma once
// The looks a window test checks a window in, as users set their desktops:
// light, dark, a 2× screen and a large font, and the palettes of the
// toolkit's own light look and of the GTK theme's Adwaita-dark (what Qt's
// GTK platform theme gives; TextContrast.h). A scope puts the application's
// palette and font to a look and back, so every window made inside it is
// made in that look; a window is drawn at the look's pixel ratio.

#include "platform/ui/testing/TextContrast.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>

class QWidget;

namespace platform::uitest {

struct DesktopLook {
    const char* name;
    bool dark;
    double points; // the desktop font's size; 0: as it is
    int ratio; // device pixels per pixel
    QPalette (*palette)() = nullptr; // none: the light or dark desktop palette
};

inline constexpr DesktopLook lightLook { "light", false, 0, 1 };
inline constexpr DesktopLook toolkitLook { "toolkit", false, 0, 1, &toolkitDefaultPalette };
inline constexpr DesktopLook adwaitaDarkLook { "adwaita-dark", true, 0, 1, &adwaitaDarkPalette };
// The three besides the light one most windows are made in.
inline constexpr DesktopLook otherLooks[]
    = { { "dark", true, 0, 1 }, { "2x", false, 0, 2 }, { "large-font", false, 16, 1 } };

class DesktopLookScope {
public:
    explicit DesktopLookScope(const DesktopLook& look);
    ~DesktopLookScope();
    DesktopLookScope(const DesktopLookScope&) = delete;
    DesktopLookScope& operator=(const DesktopLookScope&) = delete;

private:
    QPalette m_palette;
    QFont m_font;
};

// `window` drawn into a picture at `ratio` device pixels per pixel, on
// `ground` where the window leaves its pixels unpainted.
QImage renderedAt(QWidget* window, int ratio, const QColor& ground = Qt::transparent);

// What a screenshot's name takes for the look: nothing for the light one,
// else "-" and the look's name.
QString lookSuffix(const DesktopLook& look);

} // namespace platform::uitest
