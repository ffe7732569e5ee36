#pragma once
// The content of the tag-deletion popover that opens on a tag of the entry
// being edited: the tag's name and a button that removes it from the entry.
// What the button does is the owner's (the edit controller's) business.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

class QMXKIT_TESTING_EXPORT QMXTagDeletionViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXTagDeletionViewController(const QString& tagName, QObject* parent = nullptr);

    // Runs when the delete button is pressed.
    std::function<void()> deleteHandler;

    QPushButton* deleteButton() const { return m_deleteButton; }
    QString tagName() const { return m_tagName; }

    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;

private:
    QString m_tagName;
    QPointer<QPushButton> m_deleteButton;
};
