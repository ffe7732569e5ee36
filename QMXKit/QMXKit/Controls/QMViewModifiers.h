#pragma once
// Shorthands for widgets: colours, paddings (a wrapper whose margins pad the
// widget), a rounded border drawn over a widget without changing its size,
// fixed and full-width sizing, a mask that cuts a shape out of a widget,
// a two-way binding and its optional-text adapter, and a pixmap at the
// bitmap's own pixel size.
//
// Main thread only (the binding excepted).

#include "qmxkit_export.h"
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Text (and window text) in `color`.
QMXKIT_TESTING_EXPORT void qm_setForegroundColor(QWidget* widget, const QColor& color);
// The widget's whole area filled with `color`.
QMXKIT_TESTING_EXPORT void qm_setBackgroundColor(QWidget* widget, const QColor& color);
QMXKIT_TESTING_EXPORT void qm_setColors(QWidget* widget, const QColor& foreground, const QColor& background);

// A new widget holding `widget` with the paddings as its margins; trailing
// and leading follow the layout direction.
QMXKIT_TESTING_EXPORT QWidget* qm_padded(QWidget* widget, int top, int trailing, int bottom, int leading);
QMXKIT_TESTING_EXPORT QWidget* qm_padded(QWidget* widget, int horizontal, int vertical);
// An absent length takes the style's default layout margin for that edge;
// the top is not padded.
QMXKIT_TESTING_EXPORT QWidget* qm_verticalStackPadded(
    QWidget* widget, std::optional<int> horizontal, std::optional<int> bottom);

// A rounded border of the widget's own size drawn over it (a child that
// follows its size and lets the mouse through); the widget's size is
// unchanged.
QMXKIT_TESTING_EXPORT QWidget* qm_addRoundedBorder(
    QWidget* widget, double borderRadius, const QColor& borderColor, double borderWidth);

// Exactly `height` high and as wide as offered.
QMXKIT_TESTING_EXPORT void qm_setFullWidth(QWidget* widget, int height);
// The size hint in one direction; the other stays flexible.
QMXKIT_TESTING_EXPORT void qm_setFixedHorizontalSize(QWidget* widget);
QMXKIT_TESTING_EXPORT void qm_setFixedVerticalSize(QWidget* widget);
// Fixed in each direction whose length is given, at that length.
QMXKIT_TESTING_EXPORT void qm_setFixedSize(QWidget* widget, std::optional<int> width, std::optional<int> height);

// Where `mask` (placed in the widget by `alignment`) is opaque the widget
// is cut away; elsewhere it shows. An empty mask clears the cut.
QMXKIT_TESTING_EXPORT void qm_setReverseMask(
    QWidget* widget, const QImage& mask, Qt::Alignment alignment = Qt::AlignCenter);

// A two-way binding: reads and writes a value its owner keeps.
template <class T> struct QMBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

// Reads an absent text as "" and stores "" as absent; any other text as it is.
QMXKIT_TESTING_EXPORT QMBinding<QString> qm_mappingNilToEmptyString(QMBinding<std::optional<QString>> binding);

// A pixmap of the bitmap at its own pixel size (device pixel ratio 1).
QMXKIT_TESTING_EXPORT QPixmap qm_imageWithBitmap(const QImage& bitmap);
