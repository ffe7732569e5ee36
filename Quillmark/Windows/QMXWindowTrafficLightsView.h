#pragma once
// The window's close, minimise and maximise buttons inside the window's
// own layout (the journal window puts them at the toolbar's leading end).
// Where the desktop lets a program draw its own decoration (a Wayland
// session, or when asked for with setClientSideDecorations), the window
// loses its title bar and these buttons stand in for its buttons, and the
// toolbar's empty room and the window's edges move and resize it through
// the window system. Otherwise the title bar keeps its own buttons and
// this view stays hidden. In full screen there is no title bar: the view's
// buttons stay.
//
// Pointing at any of the three shows the hover look on all three; a
// pressed one shows pressed instead.
//
// Main thread only.

#include <QWidget>

#include <optional>

class QToolButton;

class QMXWindowTrafficLightsView : public QWidget {
    Q_OBJECT
public:
    explicit QMXWindowTrafficLightsView(QWidget* parent = nullptr);

    // Whether windows draw their own decoration: the override when set,
    // else true on Wayland.
    static bool clientSideDecorations();
    static void setClientSideDecorations(std::optional<bool> override);

    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* minimizeButton() const { return m_minimizeButton; }
    QToolButton* zoomButton() const { return m_zoomButton; }
    bool isHovered() const { return m_hovered; }
    // Our buttons show exactly when the title bar's are hidden.
    void setStandardButtonsHidden(bool hidden);
    bool standardButtonsHidden() const { return m_standardButtonsHidden; }

    // Lets `dragArea` (the toolbar's empty room) move the window and the
    // window's edges resize it, while the window draws its own decoration.
    void installWindowDragArea(QWidget* dragArea);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* makeButton(const QString& icon, const QString& name, const QString& objectName);
    void prepareWindow();
    void updateZoomButton();
    void setHovered(bool hovered);

    QToolButton* m_closeButton;
    QToolButton* m_minimizeButton;
    QToolButton* m_zoomButton;
    QWidget* m_dragArea = nullptr;
    QWidget* m_preparedWindow = nullptr;
    bool m_hovered = false;
    bool m_standardButtonsHidden = false;
};
