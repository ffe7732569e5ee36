#pragma once
// Small drawing helpers: drawing against the current painter with its
// state saved and restored, a vertical flip around a rectangle for views
// whose coordinates run the other way, a quarter turn of an image, and
// themed symbol images by name.
//
// The current painter is the one a drawing scope made current on this
// thread (the innermost one); code that draws for someone else (the PDF
// renderer, the layout's custom drawing) opens a scope around it.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

#include <QImage>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

class QMCOREFOUNDATION_EXPORT QMDrawingContext {
public:
    // Makes `painter` current on this thread until the scope ends.
    class Scope {
    public:
        explicit Scope(QPainter& painter);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QPainter* m_previous;
    };

    // The current painter of this thread, or none.
    static QPainter* current();

    // Saves the current painter's state, runs `body` with it (skipped
    // without a current painter) and restores the state, also when `body`
    // fails; the body's failure is passed on.
    static QMStatus isolatedContext(const std::function<QMStatus(QPainter&)>& body);

    // With `forceMac` only: flips the vertical axis of `painter` around
    // `rect` (t = 2 y + height): translate by t then scale by -1, or with
    // `reverse` the inverse, so the two in turn restore the transform.
    static void applyFlipTransformForDrawingViews(QPainter& painter, const QRectF& rect, bool reverse, bool forceMac);
};

// A copy of `image` turned a quarter counterclockwise (width and height
// change places); none for an empty image or when no bitmap can be made.
QMCOREFOUNDATION_EXPORT std::optional<QImage> QMRotateCounterclockwise(const QImage& image);

// The icon theme's symbol of that name as an image, or none when the theme
// has none. The fallback name is not consulted.
QMCOREFOUNDATION_EXPORT std::optional<QImage> QMSystemImageOrFallbackImage(
    const QString& systemName, const QString& fallbackImageName, int pixelSize = 64);
