#pragma once
// A tab widget that never switches tabs from the keyboard: keys and the
// arrow commands go on to whoever is behind it (the main window's detail
// area switches its panes itself).
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Responder.h"

#include <QTabWidget>

class QMXKIT_EXPORT NoKeyboardTabView : public QTabWidget, public platform::Responder {
    Q_OBJECT
public:
    explicit NoKeyboardTabView(QWidget* parent = nullptr);

    // "moveLeft:", "moveRight:", "moveUp:", "moveDown:" and any other
    // command: the answer of the responder after it.
    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, const platform::ActionSender& sender) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
