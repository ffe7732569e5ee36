#pragma once
// The head of the entry version-conflict notice: the warning that a newer
// version of the entry exists on another device, and a close button. The
// button runs the owner's dismiss action (when there is one) and reports
// the tap to analytics either way.

#include "qmxkit_export.h"
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

inline const QString QMEntryVersionConflictDismissButtonTappedIdentifier
    = QStringLiteral("entry_entryConflictAlert_dismissButtonTapped");
inline const QString QMEntryVersionConflictCloseButtonIdentifier = QStringLiteral("restoreCancelButton");

class QMXKIT_TESTING_EXPORT QMEntryVersionConflictHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit QMEntryVersionConflictHeaderView(std::function<void()> dismissAction = {}, QWidget* parent = nullptr);

    static const QString& message();
    QLabel* messageLabel() const { return m_message; }
    QAbstractButton* closeButton() const { return m_close; }

private:
    void closeTapped();

    std::function<void()> m_dismissAction;
    QLabel* m_message;
    QAbstractButton* m_close;
};
