#pragma once
// The change form of a placed print order: its copies and where the books
// go, filled from the order. "Save Changes" names missing address lines
// or asks the window to send the change (changeAsked); the form itself
// changes neither the order nor the service.
//
// Main thread.

#include <QDialog>

class QLabel;
class QLineEdit;
class QMBookOrder;
class QPushButton;
class QSpinBox;

class QMXChangePrintOrderDialog : public QDialog {
    Q_OBJECT
public:
    explicit QMXChangePrintOrderDialog(QMBookOrder& order, QWidget* parent = nullptr);

    QSpinBox* copies() const { return m_copies; }
    QLineEdit* field(const char* name) const;
    QPushButton* saveButton() const { return m_save; }
    QLabel* messageLine() const { return m_message; }

    // The form's copies and lines into the order.
    void storeInto(QMBookOrder& order) const;
    void save();

signals:
    void changeAsked();

private:
    QSpinBox* m_copies = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_message = nullptr;
};
