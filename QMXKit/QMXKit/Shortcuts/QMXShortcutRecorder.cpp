// The shortcut recording field: recording on click or Space, Escape keeping, Backspace or Delete
// clearing.
#include "QMXKit/Shortcuts/QMXShortcutRecorder.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// Holding Ctrl for Ctrl+D sends a key press for Ctrl first. The event filter uses this to swallow
// such presses and wait for the key that completes the combination.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_Hyper_L
        || key == Qt::Key_Hyper_R || key == Qt::Key_CapsLock;
}

} // namespace

QMXShortcutRecorder::QMXShortcutRecorder(QWidget* parent)
    : QWidget(parent)
    , m_field(new QPushButton(this))
    , m_clearButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("QMXShortcutRecorder"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_field->setObjectName(QStringLiteral("shortcutField"));
    m_field->setMinimumWidth(160);
    m_field->setFocusPolicy(Qt::StrongFocus);
    // The button has the focus and gets the keys, so the filter must see them first; otherwise
    // Space would click the button during recording.
    m_field->installEventFilter(this);
    setShortcutName(QMXKitLocalizedString(
        QStringLiteral("Shortcut"), QStringLiteral("Screen reader name of the shortcut recorder's field")));
    m_clearButton->setObjectName(QStringLiteral("clearShortcutButton"));
    m_clearButton->setAutoRaise(true);
    m_clearButton->setIcon(QIcon::fromTheme(
        QStringLiteral("edit-clear"), QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton)));
    m_clearButton->setToolTip(QMXKitLocalizedString(
        QStringLiteral("Remove Shortcut"), QStringLiteral("Tooltip of the shortcut recorder's clear button")));
    // An icon only: screen readers read the tooltip's words as its name.
    m_clearButton->setAccessibleName(m_clearButton->toolTip());
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clearButton);
    // A button also counts Space as a click, which is how the keyboard starts recording. While
    // recording, the filter takes Space, so only a mouse click ends it this way.
    connect(m_field, &QPushButton::clicked, this, [this] { setRecording(!m_recording); });
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        setRecording(false);
        userChanged(std::nullopt);
    });
    updateTitle();
}

// The name stays the same while the field's text changes; updateTitle() passes that text on as the
// description.
void QMXShortcutRecorder::setShortcutName(const QString& name)
{
    m_field->setAccessibleName(name);
}

// For setting the value from code: unlike userChanged(), it doesn't call changeHandler. A running
// recording goes on, with its prompt still shown.
void QMXShortcutRecorder::setShortcut(const std::optional<QMXKeyShortcut>& shortcut)
{
    m_shortcut = shortcut;
    updateTitle();
}

void QMXShortcutRecorder::setRecording(bool recording)
{
    m_recording = recording;
    // Keys reach the filter only through the focused field. Stopping leaves m_shortcut alone, so
    // the previous shortcut shows again.
    if (recording)
        m_field->setFocus(Qt::OtherFocusReason);
    updateTitle();
}

void QMXShortcutRecorder::updateTitle()
{
    if (m_recording)
        m_field->setText(QMXKitLocalizedString(
            QStringLiteral("Type Shortcut"), QStringLiteral("Shown while the recorder waits for a key combination")));
    else if (m_shortcut)
        m_field->setText(m_shortcut->displayText());
    else
        m_field->setText(QMXKitLocalizedString(
            QStringLiteral("Record Shortcut"), QStringLiteral("Shown by the recorder without a shortcut")));
    // Hidden while recording, and when there is nothing to clear.
    m_clearButton->setVisible(m_shortcut.has_value() && !m_recording);
    // Must follow the branches above, as it copies the text they have just set.
    m_field->setAccessibleDescription(m_field->text());
}

// The value and the title are updated before the handler runs, so a handler that reads the
// recorder finds the new state. Callers end recording first, or the title would still show the
// prompt.
void QMXShortcutRecorder::userChanged(const std::optional<QMXKeyShortcut>& shortcut)
{
    m_shortcut = shortcut;
    updateTitle();
    if (changeHandler)
        changeHandler();
}

bool QMXShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::FocusOut && m_recording) {
        setRecording(false);
        // The event is passed on so that the button can handle its own loss of focus.
        return false;
    }
    if (watched != m_field || !m_recording
        || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // While recording every key belongs to the recorder, not to menus.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the combination as an ordinary key press instead
        // of triggering a menu shortcut. That press then comes through this filter again and is
        // recorded below.
        event->accept();
        return true;
    }
    // Keypad keys carry an extra flag. Without removing it, Delete on the keypad would not count
    // as a key without modifiers and would not clear.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (isModifierKey(key->key()))
        return true;
    // Only the bare key cancels. Escape with Ctrl held goes on to fromQtKey() like any other
    // combination, and the same holds for Backspace and Delete below.
    if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Escape) {
        setRecording(false);
        return true;
    }
    if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
        setRecording(false);
        userChanged(std::nullopt);
        return true;
    }
    if (const std::optional<QMXKeyShortcut> recorded = QMXKeyShortcut::fromQtKey(key->key(), modifiers)) {
        // The flag is cleared directly because userChanged() refreshes the title anyway.
        m_recording = false;
        userChanged(recorded);
    }
    // A key the shortcut cannot hold (no modifier) leaves the recorder waiting.
    return true;
}
