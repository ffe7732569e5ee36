#pragma once
// A field that records a key combination: click it (or focus it and press
// Space), press the combination, and it shows and reports it; Escape while
// recording keeps the old one; Backspace or Delete while recording, or the
// clear button, removes the shortcut. Each change is reported once. A
// screen reader hears the field by what the shortcut is for ("Shortcut"
// unless named), its keys or state as the description.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Shortcuts/QMXKeyShortcut.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

class QMXKIT_EXPORT QMXShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit QMXShortcutRecorder(QWidget* parent = nullptr);

    const std::optional<QMXKeyShortcut>& shortcut() const { return m_shortcut; }
    // Shows a shortcut without reporting a change.
    void setShortcut(const std::optional<QMXKeyShortcut>& shortcut);
    bool isRecording() const { return m_recording; }
    void setRecording(bool recording);

    // Called after every change the user makes.
    std::function<void()> changeHandler;

    // What the shortcut does, as a reader names the field.
    void setShortcutName(const QString& name);

    QPushButton* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clearButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTitle();
    void userChanged(const std::optional<QMXKeyShortcut>& shortcut);

    std::optional<QMXKeyShortcut> m_shortcut;
    bool m_recording = false;
    QPushButton* m_field;
    QToolButton* m_clearButton;
};
