// The responder base: responding to, performing and validating commands, and interpreting key
// events into them.
#include "platform/ui/Responder.h"

#include "platform/ui/CommandStrip.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/ResponderChain.h"

#include <QKeyEvent>

namespace platform {

Responder::~Responder() = default;

bool Responder::respondsToAction(const QString& action) const
{
    return m_actions.count(action) != 0;
}

bool Responder::performAction(const QString& action, const ActionSender& sender)
{
    const auto found = m_actions.find(action);
    if (found == m_actions.end())
        return false;
    // A copy: the handler may replace or remove its own registration.
    const Handler handler = found->second.handler;
    if (handler)
        handler(sender);
    return true;
}

bool Responder::validateAction(const QString& action, QAction* item) const
{
    const auto found = m_actions.find(action);
    if (found == m_actions.end() || !found->second.validator)
        return true;
    return found->second.validator(item);
}

void Responder::interpretKeyEvent(const QKeyEvent& event)
{
    const QStringList selectors = keyBindingSelectors(event);
    if (!selectors.isEmpty()) {
        for (const QString& selector : selectors)
            doCommandBySelector(selector);
        return;
    }
    const QString text = event.text();
    // Control characters without a binding are no text to insert.
    if (!text.isEmpty() && text.at(0).isPrint())
        insertText(text);
}

bool Responder::doCommandBySelector(const QString& selector)
{
    QObject* self = responderObject();
    if (!self)
        return performAction(selector, ActionSender());
    return ResponderChain::tryToPerform(self, selector, ActionSender(self));
}

void Responder::insertText(const QString&) { }

std::shared_ptr<TouchBar> Responder::touchBar()
{
    if (!m_touchBarMade) {
        m_touchBarMade = true;
        m_touchBar = makeTouchBar();
    }
    return m_touchBar;
}

void Responder::setTouchBar(std::shared_ptr<TouchBar> bar)
{
    // Dropping the bar asks for a new one next time.
    m_touchBarMade = bar != nullptr;
    m_touchBar = std::move(bar);
    CommandStrip::setAllNeedUpdate();
}

QObject* Responder::responderObject()
{
    return dynamic_cast<QObject*>(this);
}

const QObject* Responder::responderObject() const
{
    return dynamic_cast<const QObject*>(this);
}

void Responder::registerAction(const QString& action, Handler handler, Validator validator)
{
    m_actions[action] = Registration { std::move(handler), std::move(validator) };
}

void Responder::unregisterAction(const QString& action)
{
    m_actions.erase(action);
}

} // namespace platform
