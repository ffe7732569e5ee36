#pragma once
// The shared preview panel: one window of the process that shows files full
// size, one at a time, with the arrow keys moving between them. It does not
// choose its items itself: when it is shown, and whenever the key window's
// first responder changes while it is shown, it asks the responder chain for
// the first object that accepts to control it (QuickLookPanelController);
// that controller gives it a data source and keeps it until the panel lets
// go (another controller takes over, or the panel closes).
//
// What it shows of a file comes from the installed preview factory
// (platform/quicklook: text, PDF pages, pictures, sound and movies, facts);
// a process without one sees pictures scaled to fit and any other file by
// its icon and name.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

namespace platform {

class QuickLookPanel;

class PLATFORM_UI_EXPORT QuickLookDataSource {
public:
    virtual ~QuickLookDataSource() = default;
    virtual int numberOfPreviewItems() const = 0;
    virtual QUrl previewItem(int index) const = 0;
    // Where the item sits on screen (the zoom's start); empty for none.
    virtual QRect sourceFrameOnScreen(int) const { return {}; }
};

// Implemented by responders (widgets, view controllers) that can feed the
// panel.
class PLATFORM_UI_EXPORT QuickLookPanelController {
public:
    virtual ~QuickLookPanelController() = default;
    virtual bool acceptsPreviewPanelControl(QuickLookPanel* panel) = 0;
    virtual void beginPreviewPanelControl(QuickLookPanel* panel) = 0;
    virtual void endPreviewPanelControl(QuickLookPanel* panel) = 0;
};

class PLATFORM_UI_EXPORT QuickLookPanel : public QWidget {
    Q_OBJECT
public:
    // Makes the widget that shows a file (the panel takes it).
    using PreviewFactory = std::function<QWidget*(const QUrl& file, QWidget* parent)>;
    static void setPreviewFactory(PreviewFactory factory);

    static QuickLookPanel* shared();
    static bool sharedExists();
    ~QuickLookPanel() override;

    // Not owned; the controller that sets it clears it when it lets go.
    void setDataSource(QuickLookDataSource* source);
    QuickLookDataSource* dataSource() const { return m_source; }
    void reloadData();
    int currentPreviewItemIndex() const { return m_index; }
    void setCurrentPreviewItemIndex(int index);
    // The item shown; empty when there is none.
    QUrl currentPreviewItem() const;

    void makeKeyAndOrderFront();
    void orderOut();
    // Asks the chain again who controls the panel.
    void updateController();
    QObject* currentController() const { return m_controllerObject.data(); }
    // The widget showing the current item: the factory's, else the
    // panel's own picture label.
    QWidget* previewWidget() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Left, Right, Escape and Space reach the panel from inside a preview
    // too (a text preview would otherwise take them).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QuickLookPanel();
    void showItem();
    void releaseController();
    // Steps or closes for the panel's own keys; false for any other key.
    bool handlePanelKey(int key);

    QuickLookDataSource* m_source = nullptr;
    int m_index = 0;
    QLabel* m_preview;
    QPointer<QWidget> m_factoryPreview;
    QLabel* m_caption;
    QPointer<QObject> m_controllerObject;
    QuickLookPanelController* m_controller = nullptr;
};

} // namespace platform
