#pragma once
// The one question before locations are taken off entries: "Remove" first,
// then Cancel. Only "Remove" clears every entry's location and saves; the
// completion runs after either answer.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Alert.h"

#include <QList>

#include <functional>

class QMEntry;

class QMXKIT_TESTING_EXPORT QMXRemoveLocationConfirmationAlert : public platform::Alert {
    Q_OBJECT
public:
    explicit QMXRemoveLocationConfirmationAlert(const QList<QMEntry*>& entries, QWidget* parent = nullptr);

    const QList<QMEntry*>& entries() const { return m_entries; }

    // A sheet on the window. Without entries, or when the first has no
    // context, nothing shows and the completion is not called. The alert
    // deletes itself once answered.
    void presentConfirmationInWindow(QWidget* window, std::function<void()> completion);

    // The window a removal asked from a menu is shown in: the main window,
    // else the first window of the application; none without windows.
    static QWidget* windowForConfirmation();

private:
    QList<QMEntry*> m_entries;
};
