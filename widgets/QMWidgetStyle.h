#pragma once
// How the widgets draw: sizes in points scaled to the system font (the
// widgets were laid out for a 13-point system font, one pixel a point), the
// system font and its serif companion, the two brand backgrounds of the
// light and dark appearance, white text at an opacity, the white logo and
// the soft shadow that keeps text readable on photos.
//
// Main thread only.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetFamily.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

// The application font's pixel size over 13, at least 0.75.
QMWIDGETS_EXPORT double QMWidgetPointScale();
// `points` at the scale, rounded to whole pixels.
QMWIDGETS_EXPORT int QMWidgetPoints(double points);
// The family's display size at the scale.
QMWIDGETS_EXPORT QSize QMWidgetFamilySize(QMWidgetFamily family);

enum class QMWidgetFontDesign { standard, serif };
QMWIDGETS_EXPORT QFont QMWidgetFont(
    double points, QFont::Weight weight = QFont::Normal, QMWidgetFontDesign design = QMWidgetFontDesign::standard);

// Whether the widget (or, without one, the application) has a dark palette.
QMWIDGETS_EXPORT bool QMWidgetUsesDarkAppearance(const QWidget* widget = nullptr);
// The brand blue in the light appearance, the dark grey in the dark one.
QMWIDGETS_EXPORT QColor QMWidgetBackgroundColor(bool dark);
QMWIDGETS_EXPORT QColor QMWidgetWhite(double opacity = 1.0);

// The white logo of the widgets' bundle at its natural size (scaled), drawn
// at `opacity`.
QMWIDGETS_EXPORT QPixmap QMWidgetLogoWhite(double opacity, qreal devicePixelRatio);
// A label holding the logo.
QMWIDGETS_EXPORT QLabel* QMWidgetLogoLabel(double opacity, QWidget* parent);

// A label of one line (0: as many as the text needs) in `font` and `color`
// that never takes the mouse: clicks reach the link beneath it. A one-line
// label is a QMWidgetFittingLabel.
QMWIDGETS_EXPORT QLabel* QMWidgetText(
    const QString& text, const QFont& font, const QColor& color, QWidget* parent, int lines = 1);

// A one-line label that shows as much of its text as it can: a text wider
// than the label shrinks, down to three quarters of its size, and what
// still does not fit ends in "…". Layouts may make it narrower than its text.
class QMWIDGETS_EXPORT QMWidgetFittingLabel : public QLabel {
    Q_OBJECT
public:
    QMWidgetFittingLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);
    const QString& fullText() const { return m_text; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString m_text;
    QFont m_font;
};

// A soft shadow around what `widget` draws: `radius` points, no offset, in
// `color`; a clear colour removes the shadow.
QMWIDGETS_EXPORT void QMSetWidgetShadow(QWidget* widget, double radius, const QColor& color);

// An image scaled to cover `size` with its aspect ratio kept and centred,
// cut to `size`.
QMWIDGETS_EXPORT QPixmap QMAspectFilled(const QPixmap& image, const QSize& size);
