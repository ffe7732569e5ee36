#pragma once
// The journal colour button: a rounded plate of the journal's colour with a
// chevron (a tool button, so it takes the focus and Space like any
// button), which opens the colour grid (QMXJournalColorPickerWindowController)
// below itself. A chosen swatch becomes the button's colour and is
// reported; closing the grid without a choice reports nothing.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Pickers/QMXJournalColorPickerWindowController.h"

#include <QColor>
#include <QPointer>
#include <QToolButton>

class QMXKIT_EXPORT QMXJournalColorPickerButton : public QToolButton {
    Q_OBJECT
public:
    explicit QMXJournalColorPickerButton(QWidget* parent = nullptr);

    static QColor defaultColor() { return QColor(0x33, 0x9B, 0xCB); }

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double chevronHeight() const { return m_chevronHeight; }
    void setChevronHeight(double height)
    {
        m_chevronHeight = height;
        update();
    }
    double chevronRightOffset() const { return m_chevronRightOffset; }
    void setChevronRightOffset(double offset)
    {
        m_chevronRightOffset = offset;
        update();
    }

    // Opens the grid below the button (a click does the same); the open
    // grid, null while closed.
    void showColorOptions();
    QMXJournalColorPickerWindowController* colorPicker() const { return m_picker.data(); }

    QSize sizeHint() const override;

signals:
    // A swatch was chosen.
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = defaultColor();
    double m_chevronHeight = 6;
    double m_chevronRightOffset = 20;
    QPointer<QMXJournalColorPickerWindowController> m_picker;
};
