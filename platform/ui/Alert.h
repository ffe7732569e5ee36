#pragma once
// Alerts: a message, an informative text and buttons, run as an
// application-modal dialog or begun as a sheet on a window. The buttons
// answer AlertFirstButtonReturn (1000), 1001, ... in the order they were
// added; an alert without buttons gets "OK". The first button is the
// default (Return). Escape and the window's close button answer the button
// set as the Escape one (a "Leave Unchanged" that cancels too), else one
// titled "Cancel", else a lone button or one titled "OK" (they only
// acknowledge); without any of them they do nothing, as the user has to
// choose.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/ModalResponse.h"
#include "platform/ui/Sheet.h"

#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace platform {

class PLATFORM_UI_EXPORT Alert : public Sheet {
    Q_OBJECT
public:
    enum class Style { Warning, Informational, Critical };

    explicit Alert(QWidget* parent = nullptr);
    ~Alert() override;

    void setMessageText(const QString& text);
    QString messageText() const;
    void setInformativeText(const QString& text);
    QString informativeText() const;
    void setAlertStyle(Style style);
    Style alertStyle() const { return m_style; }
    // An extra view under the texts (a text field, a list).
    void setAccessoryView(QWidget* view);
    QWidget* accessoryView() const { return m_accessory; }

    // Adds a button; its response is 1000 + its position.
    QPushButton* addButton(const QString& title);
    QList<QPushButton*> buttons() const { return m_buttons; }

    // Runs the alert until a button is chosen (application-modal).
    ModalResponse runModal();
    // Begins the alert as a sheet on the window; the completion gets the
    // chosen button's response.
    void beginSheetModal(QWidget* window, SheetCompletion completion = {});
    // As a sheet on the window when it is visible, otherwise modal (the
    // answer is then not reported).
    void displayForWindow(QWidget* window);

    // Whether Return answers the first button (default true); off, the
    // alert has no default button and Return does nothing.
    void setReturnAnswersFirstButton(bool answers);
    bool returnAnswersFirstButton() const { return m_returnAnswersFirstButton; }

    // The button that Escape and the window's close button choose, besides a
    // Cancel button; one of this alert's buttons, or none.
    void setEscapeButton(QPushButton* button);

    // The text of the title of Cancel buttons that also answer Escape.
    static QString cancelButtonTitle();
    // The title of the button that acknowledges an alert.
    static QString okButtonTitle();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ensureButton();
    // The button Escape and the window's close button answer, or none.
    QPushButton* dismissingButton() const;

    Style m_style = Style::Warning;
    QLabel* m_icon;
    QLabel* m_message;
    QLabel* m_informative;
    QVBoxLayout* m_texts;
    QHBoxLayout* m_buttonRow;
    QWidget* m_accessory = nullptr;
    QList<QPushButton*> m_buttons;
    QPushButton* m_escapeButton = nullptr;
    bool m_returnAnswersFirstButton = true;
};

} // namespace platform
