#pragma once
// A book for the print order being put together: the journal to print,
// copies, hard cover and colour pages, and where the books go. "Add Book"
// makes the book with its print files (which takes a while; the dialog
// says so) and puts it into the store's cart: into the order not yet
// placed, which the form starts from, or a new draft order when there is
// none; the print-order window then places it. Missing address lines are
// named before anything is made; a book whose files could not be made is
// removed again. A journal too long for one printed book gives a book cut
// at the page limit, and the order comes with a notice saying so.
//
// Main thread; needs the shared data model.

#include <QDialog>
#include <QString>

#include <optional>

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
    // The cart's draft order once the book is in it.
    QMBookOrder* madeOrder() const { return m_order; }
    // What the user should know of the made order's book (it was cut at
    // the page limit); empty when nothing.
    const QString& madeNotice() const { return m_notice; }
    // The print service's largest page count of a book (none: the usual).
    // The count comes from the network: one that is not a page number of
    // the book renderer (under 1, or past its int) leaves the usual.
    std::optional<qint64> maxPageCount() const { return m_maxPageCount; }
    void setMaxPageCount(std::optional<qint64> count);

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
    QString m_notice;
    std::optional<qint64> m_maxPageCount;
};
