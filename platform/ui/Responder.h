#pragma once
// A responder: an object that performs commands named by their selector text
// ("copy:", "handleReadForEntry:") and says whether each is enabled right now.
// Widgets, view controllers, window controllers and the application delegate
// become responders by deriving from QObject and Responder; ResponderChain.h
// orders them, CommandRouter.h sends commands along them.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QKeyEvent;

namespace platform {

class TouchBar;

// What a command is sent with: usually the control, menu item or view that
// sent it, sometimes a value (the entries a menu acts on) with or without
// that object.
class ActionSender {
public:
    ActionSender() = default;
    ActionSender(QObject* object)
        : m_object(object)
    {
    }
    template <class T> static ActionSender withValue(T value, QObject* object = nullptr)
    {
        ActionSender sender(object);
        sender.m_value = std::move(value);
        return sender;
    }

    // The sending object; null when there is none or it is gone.
    QObject* object() const { return m_object.data(); }
    // The value, when it is exactly a T; null otherwise.
    template <class T> const T* value() const { return std::any_cast<T>(&m_value); }
    bool hasValue() const { return m_value.has_value(); }

private:
    QPointer<QObject> m_object;
    std::any m_value;
};

class PLATFORM_UI_EXPORT Responder {
public:
    using Handler = std::function<void(const ActionSender& sender)>;
    // Answers whether the command may run now; it may also retitle or check
    // the menu item or toolbar action it is asked for (null when the question
    // comes from a key binding or a program).
    using Validator = std::function<bool(QAction* item)>;

    virtual ~Responder();

    // Whether this responder handles the command at all (enabled or not).
    // By default: whether it registered the command with registerAction.
    virtual bool respondsToAction(const QString& action) const;
    // Runs the command; false when this responder does not handle it.
    virtual bool performAction(const QString& action, const ActionSender& sender);
    // Whether the command is enabled; asked only of a responder that responds
    // to it. By default the registered validator, or true without one.
    virtual bool validateAction(const QString& action, QAction* item) const;

    // Key bindings: interpretKeyEvent looks the key up in the key-binding
    // table and hands each bound selector to doCommandBySelector, in order;
    // an unbound key with text goes to insertText instead.
    void interpretKeyEvent(const QKeyEvent& event);
    // By default the command goes along this responder's chain
    // (ResponderChain::tryToPerform from here); false when no one performed it.
    virtual bool doCommandBySelector(const QString& selector);
    // By default ignores the text.
    virtual void insertText(const QString& text);

    // The command-strip bar this responder offers: made by makeTouchBar on
    // first use and kept until setTouchBar replaces or drops it (a dropped
    // bar is made again when the strip next asks; every strip updates).
    std::shared_ptr<TouchBar> touchBar();
    void setTouchBar(std::shared_ptr<TouchBar> bar);

    // The QObject this responder is (every responder in a chain is one);
    // null for a responder that is no QObject.
    QObject* responderObject();
    const QObject* responderObject() const;

protected:
    // The bar to offer; none by default.
    virtual std::shared_ptr<TouchBar> makeTouchBar() { return nullptr; }

    // Registers the command; a second registration replaces the first.
    void registerAction(const QString& action, Handler handler, Validator validator = {});
    void unregisterAction(const QString& action);

private:
    struct Registration {
        Handler handler;
        Validator validator;
    };
    std::map<QString, Registration> m_actions;
    std::shared_ptr<TouchBar> m_touchBar;
    bool m_touchBarMade = false;
};

} // namespace platform
