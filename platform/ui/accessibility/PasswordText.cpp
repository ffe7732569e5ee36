// Text events of password fields reach screen readers as bullets only.
#include "platform/ui/accessibility/PasswordText.h"

#include "platform/ui/accessibility/ItemViewAccessible.h"
#include "platform/ui/accessibility/WindowActivation.h"

#include <QAccessible>
#include <QLineEdit>

namespace platform::passwordtext {

namespace {

QAccessible::UpdateHandler chained = nullptr;

QString bullets(const QString& text)
{
    return QString(text.size(), bullet);
}

QObject* sourceOf(QAccessibleEvent* event)
{
    if (event->object())
        return event->object();
    QAccessibleInterface* read = event->accessibleInterface();
    return read ? read->object() : nullptr;
}

void filter(QAccessibleEvent* event);

// Where Qt would have sent the event without a handler: the handler before
// this one, else Qt's own delivery to the platform's bridge, with this
// handler out of the way for that one call.
void deliver(QAccessibleEvent* event)
{
    if (chained) {
        chained(event);
        return;
    }
    // Qt applies a table's change to its reading before any handler runs;
    // sent again it would be applied twice. The bridge of this Qt does
    // nothing with it.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filter);
}

void filter(QAccessibleEvent* event)
{
    if (windowactivation::isHeardAlready(event) || itemviewaccessible::tellsFocusAstray(event))
        return;
    QObject* field = sourceOf(event);
    if (!hidesText(field)) {
        deliver(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent told(field, inserted->changePosition(), bullets(inserted->textInserted()));
        told.setCursorPosition(inserted->cursorPosition());
        deliver(&told);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent told(field, removed->changePosition(), bullets(removed->textRemoved()));
        told.setCursorPosition(removed->cursorPosition());
        deliver(&told);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent told(
            field, updated->changePosition(), bullets(updated->textRemoved()), bullets(updated->textInserted()));
        told.setCursorPosition(updated->cursorPosition());
        deliver(&told);
        return;
    }
    case QAccessible::ValueChanged: {
        const auto* changed = static_cast<QAccessibleValueChangeEvent*>(event);
        if (changed->value().userType() != QMetaType::QString)
            break;
        QAccessibleValueChangeEvent told(field, bullets(changed->value().toString()));
        deliver(&told);
        return;
    }
    default:
        break;
    }
    deliver(event);
}

} // namespace

bool hidesText(const QObject* object)
{
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field && field->echoMode() != QLineEdit::Normal;
}

void install()
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&filter);
    if (before != &filter)
        chained = before;
}

} // namespace platform::passwordtext
