#pragma once
// The sheet in which the user types or changes the address of a link on
// the selected text, or removes it. It hands the address over exactly as
// typed (no check, no added scheme, no trimming): its delegate, the editor
// text view, makes a link of it. Every button closes the sheet.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EditorText/QMXAddEditLinkDelegate.h"

#include "platform/ui/ViewController.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <optional>

class QMXKIT_TESTING_EXPORT QMXAddEditLink : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXAddEditLink(QObject* parent = nullptr);
    ~QMXAddEditLink() override;

    // The sheet's controller as the editor presents it.
    static QMXAddEditLink* instantiateFromStoryboard();

    QLineEdit* textField() const { return m_textField.data(); }
    QPushButton* removeLinkButton() const { return m_removeLinkButton.data(); }
    QPushButton* okButton() const { return m_okButton.data(); }
    QPushButton* cancelButton() const { return m_cancelButton.data(); }

    // Held weakly (as long as the delegate, a QObject, lives).
    QMXAddEditLinkDelegate* delegate() const;
    void setDelegate(QMXAddEditLinkDelegate* delegate);
    // The address of the link being edited; none when one is added.
    const std::optional<QString>& existingLinkText() const { return m_existingLinkText; }
    void setExistingLinkText(const std::optional<QString>& text) { m_existingLinkText = text; }

    void okClicked();
    void cancelClicked();
    void removeLinkClicked();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    QPointer<QLineEdit> m_textField;
    QPointer<QPushButton> m_removeLinkButton;
    QPointer<QPushButton> m_okButton;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QObject> m_delegateObject;
    QMXAddEditLinkDelegate* m_delegate = nullptr;
    std::optional<QString> m_existingLinkText;
};
