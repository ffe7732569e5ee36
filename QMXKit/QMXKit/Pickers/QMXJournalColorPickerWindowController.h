#pragma once
// The journal colour grid in a borderless window of its own, shown with its
// top-left corner at a screen point over a parent window. It closes when a
// swatch is chosen, when a key other than the grid's own (arrows, Return,
// Space) is pressed, and when the mouse is pressed outside it (it is a
// popup window, which also goes when the program loses the pointer's
// grab). On closing it writes the chosen colour to
// the journal (on the journal's context queue, saving too when asked) and
// then calls the handler with the colour, or with none when nothing was
// chosen. Made per use; it deletes itself once closed.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMJournal;
class QMXJournalColorOptionsView;

class QMXKIT_EXPORT QMXJournalColorPickerWindowController : public QWidget {
    Q_OBJECT
public:
    explicit QMXJournalColorPickerWindowController(QWidget* parent = nullptr);
    ~QMXJournalColorPickerWindowController() override;

    QMJournal* journal() const { return m_journal; }
    void setJournal(QMJournal* journal) { m_journal = journal; }
    using PickedColorHandler = std::function<void(const std::optional<QColor>& color)>;
    void setPickedColorHandler(PickedColorHandler handler) { m_pickedColorHandler = std::move(handler); }
    bool autoSaveContextOnClose() const { return m_autoSaveContextOnClose; }
    void setAutoSaveContextOnClose(bool save) { m_autoSaveContextOnClose = save; }

    QMXJournalColorOptionsView* optionsView() const { return m_optionsView; }
    QWidget* parentWindow() const { return m_parentWindow.data(); }
    bool windowVisible() const { return isVisible(); }

    // Shows the grid with its top-left corner at `origin` (screen
    // coordinates) over `parentWindow`.
    void showColorOptionsAtScreenOrigin(const QPoint& origin, QWidget* parentWindow);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void windowWillClose();

    QMJournal* m_journal = nullptr;
    PickedColorHandler m_pickedColorHandler;
    bool m_autoSaveContextOnClose = false;
    bool m_closed = false;
    QMXJournalColorOptionsView* m_optionsView;
    QPointer<QWidget> m_parentWindow;
};
