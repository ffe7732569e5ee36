// A book for a new print order: journal, copies, cover and colour options, shipping, and its print
// files.
#include "Quillmark/PrintOrders/QMXNewPrintOrderDialog.h"

#include "Quillmark/PrintOrders/QMXBookPrintFiles.h"
#include "Quillmark/PrintOrders/QMXPrintOrderShippingFields.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookCart.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Transformers/QMBookDateSelection.h"
#include "core/sync/WebRecords/Print/QMBookOrderStatus.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Collects the choices for one printed book, creates and saves the book, has its print files made,
// and then puts it into the cart's order. The constructor starts the form from an order still
// being gathered, if there is one. makeOrder() does the work in two halves: up to the first save
// it runs directly, and the rest waits in the completion of QMXBookPrintFiles::make(). The dialog
// accepts itself only at the end of that second half, after emitting orderMade.
QString orderFormText(const char* key)
{
    return QMMainLocalizedString(QString::fromUtf8(key), QStringLiteral("New print order dialog"));
}

} // namespace

QMXNewPrintOrderDialog::QMXNewPrintOrderDialog(platform::ManagedObjectContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_journal(new QComboBox(this))
    , m_copies(new QSpinBox(this))
    , m_hardCover(new QCheckBox(orderFormText("Hard cover"), this))
    , m_colour(new QCheckBox(orderFormText("Colour pages"), this))
    , m_make(new QPushButton(orderFormText("Add Book"), this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("NewPrintOrderDialog"));
    setWindowTitle(orderFormText("Add a Book to the Print Order"));
    auto* form = new QFormLayout;
    // Each item carries its journal as an untyped pointer, which makeOrder() casts back to the
    // same type. The journals must therefore stay alive while the dialog is in use.
    for (QMJournal* journal : QMJournal::allVisibleJournalsInContext(context))
        m_journal->addItem(journal->name(), QVariant::fromValue(static_cast<void*>(journal)));
    m_journal->setAccessibleName(orderFormText("Journal"));
    form->addRow(orderFormText("Journal:"), m_journal);
    m_copies->setRange(1, 99);
    m_copies->setAccessibleName(orderFormText("Copies"));
    form->addRow(orderFormText("Copies:"), m_copies);
    form->addRow(QString(), m_hardCover);
    form->addRow(QString(), m_colour);
    QMXPrintOrderShippingFields::addLineEdits(*form, *this);
    // A book joins the order being put together, whose address and options
    // the form starts from.
    if (QMBookOrder* gathering = QMBookCart::mainCartInContext(context)->bookOrder();
        gathering && gathering->orderNumber().isEmpty() && !gathering->books().isEmpty()) {
        QMXPrintOrderShippingFields::fillLineEdits(*this, *gathering);
        // An order without a quantity, stored as 0, still starts at one copy; a number above 99 is
        // held to the spin box's range.
        m_copies->setValue(std::max(1, gathering->quantityValue()));
        m_hardCover->setChecked(gathering->hardCoverValue());
        m_colour->setChecked(gathering->colorContentValue());
        m_message->setText(orderFormText("Books in the order not yet placed: %1. This book joins them.")
                               .arg(gathering->books().size()));
    }
    m_message->setWordWrap(true);
    m_message->setAccessibleName(orderFormText("Message"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(m_make, QDialogButtonBox::AcceptRole);
    m_make->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button has the accept role, but its click runs makeOrder() and does not close the
    // dialog.
    connect(m_make, &QPushButton::clicked, this, &QMXNewPrintOrderDialog::makeOrder);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    // With no visible journal there is nothing to print, so the button stays off.
    m_make->setEnabled(m_journal->count() > 0);
    // Room for an address line, by the system font.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

QLineEdit* QMXNewPrintOrderDialog::field(const QString& name) const
{
    // The temporary Latin-1 bytes live until the whole call has returned, so the pointer stays
    // valid during the lookup.
    return QMXPrintOrderShippingFields::lineEdit(*this, name.toLatin1().constData());
}

void QMXNewPrintOrderDialog::setMaxPageCount(std::optional<qint64> count)
{
    // The count must be positive and fit an int. Values such as 0, -5 or 3000000000 are dropped,
    // and make() is then told of no limit.
    const bool usable = count && *count >= 1 && *count <= std::numeric_limits<int>::max();
    m_maxPageCount = usable ? count : std::nullopt;
}

void QMXNewPrintOrderDialog::makeOrder()
{
    auto* journal = static_cast<QMJournal*>(m_journal->currentData().value<void*>());
    if (!journal)
        return;
    const QStringList missing = QMXPrintOrderShippingFields::missingRequired(*this);
    if (!missing.isEmpty()) {
        m_message->setText(orderFormText("Fill in: %1.").arg(missing.join(QStringLiteral(", "))));
        return;
    }
    // Turned off while the files are made, so a second click cannot insert a second book; the
    // failure paths turn it on again.
    m_make->setEnabled(false);
    m_message->setText(orderFormText("Making the book's print files…"));
    // Inserted only once a journal is chosen and the required lines are filled, so a refused form
    // leaves no book in the context.
    QMBook* book = QMBook::insertInManagedObjectContext(&m_context);
    book->addJournalsObject(journal);
    book->setTitle(journal->name());
    book->setHardCoverValue(m_hardCover->isChecked());
    // What a printed journal holds; maps would ask a map service per month.
    book->setIncludeTextValue(true);
    book->setIncludeDateValue(true);
    book->setIncludeTimeValue(true);
    book->setIncludePhotosValue(true);
    book->setIncludeTagsValue(true);
    book->setIncludeLocationValue(true);
    book->setIncludeWeatherValue(true);
    book->setIncludeCoverPageValue(true);
    book->setIncludeSummaryStatsValue(true);
    book->setIncludeMonthHeadingsValue(true);
    book->setIncludePageNumbersValue(true);
    book->setIncludeMapsValue(false);
    // Every year the journal has entries of.
    QSet<qint64> years;
    // Entries without a valid creation date add no year, and the set drops repeats: entries from
    // 2021, 2019 and 2021 end as 2019, 2021 after the sort.
    for (QMEntry* entry : journal->entriesSet().values()) {
        if (entry->creationDate().isValid())
            years.insert(entry->creationDate().date().year());
    }
    QList<qint64> sortedYears(years.cbegin(), years.cend());
    std::sort(sortedYears.begin(), sortedYears.end());
    if (const std::optional<QMBookDateSelection> selection = QMBookDateSelection::withYears(sortedYears))
        book->setDateSelection(*selection);
    // The renderer reads the book through a context of its own.
    if (const QMStatus saved = m_context.save(); !saved) {
        // Taken out of the context again, so that a later save does not store the abandoned book.
        m_context.deleteObject(book);
        m_message->setText(orderFormText("The book could not be saved: %1").arg(saved.error().localizedDescription()));
        m_make->setEnabled(true);
        return;
    }
    // Turns null if the dialog is destroyed during the rendering. The callback binds the context
    // itself, not a member reached through the dialog, so it can still clean up then; both the
    // book and the context must outlive the rendering.
    QPointer<QMXNewPrintOrderDialog> self(this);
    QMXBookPrintFiles::make(*book, QMXBookPrintFiles::defaultFolderForBook(*book), m_maxPageCount,
        [self, book, &context = m_context](const QMXBookPrintFiles::Outcome& outcome) {
            if (!self) {
                // Nobody to finish the order: the book goes with its files.
                context.deleteObject(book);
                (void)context.save();
                return;
            }
            if (outcome.failure) {
                // The book was already saved before the rendering, so its deletion has to be saved
                // as well.
                context.deleteObject(book);
                (void)context.save();
                self->m_message->setText(orderFormText("The book could not be made: %1").arg(*outcome.failure));
                self->m_make->setEnabled(true);
                return;
            }
            // Names both the limit and the real end, which can differ: with a limit of 400 and a
            // body of 398 pages the text says at most 400 pages and ends after page 398. It is
            // kept in a member because the dialog is about to close.
            if (outcome.cutAtPageLimit) {
                self->m_notice = orderFormText("The journal does not fit in one printed book of at most %1 pages: "
                                               "the book ends after page %2, and the later entries are left out.")
                                     .arg(*outcome.cutAtPageLimit)
                                     .arg(book->pageCountValue());
            }
            // The cart holds the order being put together; one already
            // placed is let go, so the book starts a new one.
            QMBookCart* cart = QMBookCart::mainCartInContext(context);
            if (cart->bookOrder() && !cart->bookOrder()->orderNumber().isEmpty())
                cart->setBookOrder(nullptr);
            cart->addBook(book);
            // Read only after addBook(), because the cart may have let go of its order just above.
            QMBookOrder* order = cart->bookOrder();
            QMXPrintOrderShippingFields::storeLineEdits(*self, *order);
            // Copies, cover and colour are set on the order as a whole, so the form's values
            // replace those chosen when earlier books were added.
            order->setQuantityValue(self->m_copies->value());
            order->setHardCoverValue(self->m_hardCover->isChecked());
            order->setColorContentValue(self->m_colour->isChecked());
            order->setStatus(QMBookOrderStatusDraft.rawValue);
            order->addBooksObject(book);
            if (const QMStatus saved = context.save(); !saved) {
                self->m_message->setText(
                    orderFormText("The order could not be saved: %1").arg(saved.error().localizedDescription()));
                self->m_make->setEnabled(true);
                return;
            }
            // Set after the save and before the signal, so listeners get a stored order and
            // already find it on the dialog.
            self->m_order = order;
            emit self->orderMade(order);
            self->accept();
        });
}
