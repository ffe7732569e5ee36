#pragma once
// A new print order: the journal to print as a book, copies, hard cover and
// colour pages, and where the books go. "Make Order" makes the book with
// its print files (which takes a while; the dialog says so) and a draft
// order of it, which the print-order window then places. Missing address
// lines are named before anything is made; a book whose files could not
// be made is removed again.
//
// Main thread; needs the shared data model.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMBookOrder;
class QPushButton;
class QSpinBox;

namespace platform {
class ManagedObjectContext;
}

class QMXNewPrintOrderDialog : public QDialog {
    Q_OBJECT
public:
    explicit QMXNewPrintOrderDialog(platform::ManagedObjectContext& context, QWidget* parent = nullptr);

    QComboBox* journalList() const { return m_journal; }
    QLineEdit* field(const QString& name) const;
    QPushButton* makeButton() const { return m_make; }
    QLabel* messageLine() const { return m_message; }
    // The draft order once made.
    QMBookOrder* madeOrder() const { return m_order; }

    void makeOrder();

signals:
    void orderMade(QMBookOrder* order);

private:
    platform::ManagedObjectContext& m_context;
    QComboBox* m_journal = nullptr;
    QSpinBox* m_copies = nullptr;
    QCheckBox* m_hardCover = nullptr;
    QCheckBox* m_colour = nullptr;
    QPushButton* m_make = nullptr;
    QLabel* m_message = nullptr;
    QMBookOrder* m_order = nullptr;
};
