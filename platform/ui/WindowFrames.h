#pragma once
// Window frames saved and restored by name, as the user last left them. A
// restored frame is put back on the screen's available geometry (the screen
// it mostly lies on, else the primary one): moved inside it and shrunk to it
// where it is larger, so a window never comes back off-screen or under a
// panel after the screens changed.
//
// Frames live in the standard defaults under "QMWindowFrame <name>" as
// "x y width height" of the window's client area plus the available geometry
// of its screen when it was saved.

#include "platform_ui_export.h"
#include <QRect>
#include <QString>

#include <optional>

class QScreen;
class QWidget;

namespace platform {

class PLATFORM_UI_EXPORT WindowFrames {
public:
    // Stores the window's frame under the name; an empty name stores nothing,
    // and neither does a process that keeps no frames.
    static void saveFrame(const QWidget* window, const QString& name);
    // Whether this process keeps its windows' frames (by default it does).
    // A program with no real screen or one a script ends right after its
    // start keeps none: its frame is no frame the user left a window in.
    static void setSavesFrames(bool saves);
    static bool savesFrames();
    // Applies the frame stored under the name; false (and the window left as
    // it is) when nothing usable is stored.
    static bool restoreFrame(QWidget* window, const QString& name);
    static void removeFrame(const QString& name);
    static std::optional<QRect> storedFrame(const QString& name);

    // `frame` moved and shrunk to lie inside `available`.
    static QRect constrainedToAvailableGeometry(const QRect& frame, const QRect& available);
    // The available geometry of the screen that holds most of `frame`, else
    // of the primary screen; an empty rectangle without screens.
    static QRect availableGeometryFor(const QRect& frame);
    // Centres the window on the available geometry of its screen.
    static void center(QWidget* window);
};

} // namespace platform
