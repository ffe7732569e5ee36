#pragma once
// Shared key-down handling of the editor's text view and of the windows and
// lists of the applications: a key's bound command (the key-binding table)
// goes to the first responder that performs it, and a few keys of the
// system's own become commands of their own: the Return variants, entry
// navigation with Shift and the arrows, paging with the space bar, the
// preview panel, deleting the selected entries.
//
// Keys are read as the system's original keyboard reads them: Command is
// Ctrl, Return is Return or Enter, "delete" is Backspace.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Responder.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QKeyEvent;
class QWidget;

class QMXKIT_EXPORT QMXKeyCommandHandler : public QObject, public platform::Responder {
    Q_OBJECT
public:
    QMXKeyCommandHandler();
    ~QMXKeyCommandHandler() override;

    // The shared instance, made on first use.
    static QMXKeyCommandHandler& sharedHandler();

    // The arrow commands that skip controls on their way along the chain.
    const QSet<QString>& specialSelectorsSkippingControlsAndWebviews() const { return m_specialSelectors; }
    // The command the last key binding produced (reset at every system-command run).
    const std::optional<QString>& associatedCommand() const { return m_associatedCommand; }

    // `event` is a key press received by `receiver` (its window's first
    // responder is where commands start). True when a responder performed
    // an action for it.
    bool handleKeyDownEvent(const QKeyEvent& event, QWidget* receiver);
    // Only the key-binding part: true when a responder performed the
    // command bound to the key.
    bool handleSystemCommandForKeyDownEvent(const QKeyEvent& event, QWidget* receiver);

    // The key-binding callbacks.
    bool doCommandBySelector(const QString& selector) override;
    void insertText(const QString& text) override;

    // The system's character code of a key: Return 0x0D, Enter 0x03, the
    // arrows 0xF700…0xF703, Backspace 0x7F (the system's "delete"), forward
    // delete 0xF728, else the first UTF-16 unit of the key's text without
    // modifiers; 0 for a key without characters (a modifier alone).
    static int characterCodeIgnoringModifiers(const QKeyEvent& event);

private:
    QSet<QString> m_specialSelectors;
    std::optional<QString> m_associatedCommand;
};
