// Shared key-down handling: bound commands sent to the first responder that performs them, system
// keys made commands.
#include "QMXKit/KeyCommands/QMXKeyCommandHandler.h"

#include "QMXKit/KeyCommands/QMXCharacterCode.h"

#include "platform/ui/ResponderChain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// The controls the arrow commands pass by: buttons, sliders, fields and
// pop-ups, which would otherwise eat the arrows meant for the lists and the
// editor behind them.
bool isControl(const QObject* object)
{
    return qobject_cast<const QAbstractButton*>(object) || qobject_cast<const QAbstractSlider*>(object)
        || qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object)
        || qobject_cast<const QLineEdit*>(object);
}

// Commands start at the focus of the receiver's whole window, so the receiver need not have the
// focus itself. Null for a null receiver, which both key-down methods turn into "not handled".
QObject* firstResponderOf(QWidget* receiver)
{
    QWidget* window = receiver ? receiver->window() : nullptr;
    return window ? platform::ResponderChain::firstResponder(window) : nullptr;
}

constexpr int returnCode = 0x0D;
constexpr int newlineCode = 0x0A;
constexpr int enterCode = 0x03;
constexpr int upArrowCode = 0xF700;
constexpr int downArrowCode = 0xF701;
constexpr int leftArrowCode = 0xF702;
constexpr int rightArrowCode = 0xF703;
constexpr int deleteCode = 0x7F;
constexpr int forwardDeleteCode = 0xF728;
constexpr int spaceCode = 0x20;

} // namespace

QMXKeyCommandHandler::QMXKeyCommandHandler()
    : m_specialSelectors { QStringLiteral("moveUp:"), QStringLiteral("moveDown:"), QStringLiteral("moveLeft:"),
        QStringLiteral("moveRight:") }
{
}

QMXKeyCommandHandler::~QMXKeyCommandHandler() = default;

QMXKeyCommandHandler& QMXKeyCommandHandler::sharedHandler()
{
    // Created once and not deleted, so the reference stays valid even while static objects are
    // being destroyed at exit.
    static QMXKeyCommandHandler* handler = new QMXKeyCommandHandler;
    return *handler;
}

bool QMXKeyCommandHandler::doCommandBySelector(const QString& selector)
{
    // A key bound to "noop:" leaves the value as it was. After the reset in
    // handleSystemCommandForKeyDownEvent that means no command, so the key goes on to the
    // application's own mapping.
    if (selector != QLatin1String("noop:"))
        m_associatedCommand = selector;
    return true;
}

void QMXKeyCommandHandler::insertText(const QString& text)
{
    // The text is dropped: a key that only types leaves no associated command and counts as
    // unbound.
    Q_UNUSED(text);
}

int QMXKeyCommandHandler::characterCodeIgnoringModifiers(const QKeyEvent& event)
{
    // Named keys are matched before any text is looked at, because their text varies with the
    // modifiers or is missing.
    switch (event.key()) {
    case Qt::Key_Return:
        return returnCode;
    case Qt::Key_Enter:
        return enterCode;
    case Qt::Key_Up:
        return upArrowCode;
    case Qt::Key_Down:
        return downArrowCode;
    case Qt::Key_Left:
        return leftArrowCode;
    case Qt::Key_Right:
        return rightArrowCode;
    case Qt::Key_Backspace:
        return deleteCode;
    case Qt::Key_Delete:
        return forwardDeleteCode;
    case Qt::Key_Space:
        return spaceCode;
    default:
        break;
    }
    // Letters as typed without Shift or Ctrl: the key code of a letter is
    // its capital.
    const int key = event.key();
    // Key_C, for example, gives 'a' + 2 = 99, whether or not Shift or Ctrl is held.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'a' + (key - Qt::Key_A);
    // Below 0x110000 a Qt key code is the character's own code point. Qt numbers its special keys
    // from 0x01000000, so those fall through to the event's text, which is empty for a modifier
    // and gives 0.
    if (key > 0 && key < 0x110000) {
        const char32_t character = char32_t(key);
        return firstCharacterCode(QString::fromUcs4(&character, 1));
    }
    return firstCharacterCode(event.text());
}

bool QMXKeyCommandHandler::handleSystemCommandForKeyDownEvent(const QKeyEvent& event, QWidget* receiver)
{
    QObject* firstResponder = firstResponderOf(receiver);
    if (!firstResponder)
        return false;
    // The handler is shared, so the command of the previous key must be cleared or an unbound key
    // would repeat it.
    m_associatedCommand.reset();
    interpretKeyEvent(event);
    if (!m_associatedCommand)
        return false;
    // A copy, since a responder that handles another key while performing this command would reset
    // the member during the walk.
    const QString command = *m_associatedCommand;
    const bool special = m_specialSelectors.contains(command);
    // Item views move their own selection with the plain arrows, so the command must not travel
    // past them to a responder behind.
    if (special && qobject_cast<QAbstractItemView*>(firstResponder))
        return false;

    QObject* current = firstResponder;
    while (current) {
        QObject* target = platform::ResponderChain::targetForAction(current, command);
        if (!target)
            return false;
        if (special && isControl(target)) {
            // The search resumes behind the control rather than behind current, so the same
            // control is not found again.
            current = platform::ResponderChain::nextResponder(target);
            continue;
        }
        // The sender is the first responder throughout, however far along the chain the target
        // lies.
        if (platform::ResponderChain::tryToPerform(target, command, platform::ActionSender(firstResponder)))
            return true;
        current = platform::ResponderChain::nextResponder(current);
    }
    return false;
}

bool QMXKeyCommandHandler::handleKeyDownEvent(const QKeyEvent& event, QWidget* receiver)
{
    // Bindings come first: a responder that takes the command bound to Shift+Up keeps that key
    // from becoming "moveToPreviousEntry:".
    if (handleSystemCommandForKeyDownEvent(event, receiver))
        return true;
    QObject* firstResponder = firstResponderOf(receiver);
    if (!firstResponder)
        return false;
    const int code = characterCodeIgnoringModifiers(event);
    if (code == 0)
        return false; // a modifier alone
    const bool command = event.modifiers() & Qt::ControlModifier;
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    // No named key yields the newline code; it can come only through the fallbacks of
    // characterCodeIgnoringModifiers.
    const bool isReturn = code == newlineCode || code == enterCode || code == returnCode;

    // The order of the tests decides combinations: Ctrl+Shift+Return is "commandEnter:" because
    // Ctrl is tested before Shift, and Alt+Return ends as "pressedEnter:" because Alt is not
    // tested. Shift+Space must come before the plain space case, or it would page down.
    QString action;
    if (isReturn && command)
        action = QStringLiteral("commandEnter:");
    else if (isReturn && shift)
        action = QStringLiteral("insertLineBreak:");
    else if (isReturn)
        action = QStringLiteral("pressedEnter:");
    else if (code == upArrowCode && shift)
        action = QStringLiteral("moveToPreviousEntry:");
    else if (code == downArrowCode && shift)
        action = QStringLiteral("moveToNextEntry:");
    else if (code == spaceCode && shift)
        action = QStringLiteral("pageUp:");
    else if (code == deleteCode && command)
        action = QStringLiteral("handleDeleteSelectedEntries:");
    else if (code == spaceCode) {
        // Performed at once rather than stored in action, because a refusal has to fall back to
        // paging down.
        if (platform::ResponderChain::tryToPerform(
                firstResponder, QStringLiteral("quickLookPreviewItems:"), platform::ActionSender(firstResponder)))
            return true;
        action = QStringLiteral("pageDown:");
    } else {
        return false;
    }
    // False when no responder takes the action, which leaves the key to the caller.
    return platform::ResponderChain::tryToPerform(firstResponder, action, platform::ActionSender(firstResponder));
}
