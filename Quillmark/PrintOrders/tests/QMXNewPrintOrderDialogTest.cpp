// A new print order: a journal becomes a book with its two print files
// (digests and page count recorded), and a draft order of it carries the
// form's address and options; a further book joins the cart's order not
// yet placed, whose address the form starts from; missing address lines
// are named first and nothing is made; a journal too long for the page
// limit is printed cut at it, with a notice.

#include "Quillmark/PrintOrders/QMXNewPrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookCart.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/foundation/Digests.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/Alert.h"

#include <QComboBox>
#include <functional>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace new_print_order_dialog_test {

class QMXNewPrintOrderDialogTest : public ::testing::Test {
protected:
    // The previous model is remembered in the initialiser list, before the body swaps in this
    // test's own. "Garden" gets three short entries on 1, 2 and 3 May 2024, with the time zone
    // fixed to UTC so the dates do not depend on the machine.
    QMXNewPrintOrderDialogTest()
        : previous(QMDataModel::sharedDataModel())
    {
        // The renderer reads the book through the shared data model.
        EXPECT_TRUE(model->prepareStoreAtURL(QUrl::fromLocalFile(QStringLiteral("/dev/null/new-print-order"))).ok());
        QMDataModel::setSharedDataModel(model);
        QMJournal* garden = QMJournal::journalWithName(QStringLiteral("Garden"), context());
        for (int day = 1; day <= 3; ++day) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
            entry->setJournal(garden);
            entry->setCreationDate(QDateTime(QDate(2024, 5, day), QTime(9, 0), QTimeZone::utc()));
            entry->setTimeZone(QTimeZone::utc());
            entry->setMarkdownText(QStringLiteral("# Beds %1\nSowed beans along the fence.").arg(day));
        }
        EXPECT_TRUE(context().save().ok());
    }

    // Runs after a failed test too, so the tests that follow in the same process get back the
    // shared model they had before.
    ~QMXNewPrintOrderDialogTest() override { QMDataModel::setSharedDataModel(previous); }

    platform::ManagedObjectContext& context() { return model->mainContext(); }

    // A failed fetch counts as -1, not 0; otherwise a check that nothing was made would pass just
    // because the store could not be read.
    static int count(platform::ManagedObjectContext& context, const platform::FetchRequest& request)
    {
        const auto fetched = context.executeFetchRequest(request);
        return fetched ? int(fetched->objects.size()) : -1;
    }

    // Fills the lines the dialog asks for and leaves the others, such as the phone, untouched. The
    // country code is given in lower case, and the first test expects the order to hold "NO".
    void fillAddress(QMXNewPrintOrderDialog& dialog)
    {
        dialog.field(QStringLiteral("shippingName"))->setText(QStringLiteral("Ada Writer"));
        dialog.field(QStringLiteral("shippingAddr1"))->setText(QStringLiteral("1 Fence Lane"));
        dialog.field(QStringLiteral("shippingCity"))->setText(QStringLiteral("Bergen"));
        dialog.field(QStringLiteral("shippingPostalCode"))->setText(QStringLiteral("5003"));
        dialog.field(QStringLiteral("shippingCountryCode"))->setText(QStringLiteral("no"));
    }

    // "Travel": ten months of long entries, far more than the 34 pages a
    // book may have in these tests, whose usual end (8 pages before the
    // limit's last 26) comes in the middle of them.
    void addLongJournal()
    {
        QMJournal* travel = QMJournal::journalWithName(QStringLiteral("Travel"), context());
        QStringList paragraphs;
        for (int line = 0; line < 100; ++line)
            paragraphs << QStringLiteral("Walked on along the coast road past the harbour and the old mill, line %1.")
                              .arg(line);
        // One entry a month from January to October 2023, each with a heading and 100 paragraphs,
        // so 1000 paragraphs in all. The blank line used as separator makes each line a Markdown
        // paragraph of its own.
        for (int month = 1; month <= 10; ++month) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
            entry->setJournal(travel);
            entry->setCreationDate(QDateTime(QDate(2023, month, 3), QTime(9, 0), QTimeZone::utc()));
            entry->setTimeZone(QTimeZone::utc());
            entry->setMarkdownText(QStringLiteral("# Day %1\n").arg(month) + paragraphs.join(QStringLiteral("\n\n")));
        }
        EXPECT_TRUE(context().save().ok());
    }

    // Holds a share of the earlier model while the test's own is in its place, so it cannot be
    // destroyed before the destructor puts it back.
    std::shared_ptr<QMDataModel> previous;
    std::shared_ptr<QMDataModel> model = std::make_shared<QMDataModel>();
};

TEST_F(QMXNewPrintOrderDialogTest, a_journal_becomes_a_book_with_both_print_files_and_a_draft_order)
{
    QMXNewPrintOrderDialog dialog(context());
    dialog.show();
    const int index = dialog.journalList()->findText(QStringLiteral("Garden"));
    ASSERT_GE(index, 0);
    dialog.journalList()->setCurrentIndex(index);
    fillAddress(dialog);
    // Two blanks are not the same as an untouched line: the order must still end up with a null
    // phone, not with a string of blanks.
    dialog.field(QStringLiteral("phone"))->setText(QStringLiteral("  "));
    QTest::mouseClick(dialog.makeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.makeButton()->isEnabled()) << "not made twice";
    // The book is made after the click has returned, so the test waits with the event loop
    // running. Rendering may be slow, hence the two minutes; on a timeout the dialog's message is
    // printed as the reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.madeOrder() != nullptr; }, 120000))
        << dialog.messageLine()->text().toStdString();

    QMBookOrder* order = dialog.madeOrder();
    EXPECT_EQ(order->shippingName(), QStringLiteral("Ada Writer"));
    EXPECT_EQ(order->shippingCountryCode(), QStringLiteral("NO"));
    EXPECT_TRUE(order->phone().isNull()) << "an empty line is no value";
    EXPECT_EQ(order->quantityValue(), 1);
    EXPECT_EQ(order->status(), QStringLiteral("draft"));
    ASSERT_EQ(order->sortedBooks().size(), 1);
    QMBook* book = order->sortedBooks().front();
    EXPECT_EQ(book->title(), QStringLiteral("Garden"));
    const QMResult<std::shared_ptr<platform::PdfDocument>> body
        = platform::PdfDocument::openFile(book->contentsFilePath());
    ASSERT_TRUE(body.ok());
    // The recorded count is held against the file on disk, since the count is what an order is
    // priced and checked by. More than one page shows that the entries were printed.
    EXPECT_EQ(book->pageCountValue(), (*body)->pageCount());
    EXPECT_GT(book->pageCountValue(), 1);
    QFile bodyFile(book->contentsFilePath());
    ASSERT_TRUE(bodyFile.open(QIODevice::ReadOnly));
    // The digest must be that of the bytes in the finished file. If anything were written to the
    // file after the digest was taken, the two would differ here.
    EXPECT_EQ(book->bodyMD5(), platform::digestHex(platform::DigestAlgorithm::md5, bodyFile.readAll()));
    EXPECT_TRUE(platform::PdfDocument::openFile(book->coverFilePath()).ok());
    // An MD5 digest has 16 bytes, written as 32 hex digits.
    EXPECT_EQ(book->coverMD5().size(), 32);
    EXPECT_FALSE(book->coverFileUploadedValue());
    EXPECT_FALSE(book->contentsFileUploadedValue());
    EXPECT_FALSE(context().hasChanges()) << "the order is saved";
    EXPECT_TRUE(dialog.madeNotice().isEmpty()) << "a short journal is printed whole";
}

TEST_F(QMXNewPrintOrderDialogTest, a_journal_longer_than_a_printed_book_gives_a_book_cut_at_the_page_limit_and_a_notice)
{
    addLongJournal();

    QMXNewPrintOrderDialog dialog(context());
    dialog.show();
    dialog.journalList()->setCurrentIndex(dialog.journalList()->findText(QStringLiteral("Travel")));
    fillAddress(dialog);
    // The limit has to be set before the click, as the click starts the making of the book.
    dialog.setMaxPageCount(34);
    QTest::mouseClick(dialog.makeButton(), Qt::LeftButton);
    // Made, or given up (the button comes back).
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.madeOrder() || dialog.makeButton()->isEnabled(); }, 120000));
    ASSERT_TRUE(dialog.madeOrder()) << "the cut book is still a book: " << dialog.messageLine()->text().toStdString();

    ASSERT_EQ(dialog.madeOrder()->sortedBooks().size(), 1);
    QMBook* book = dialog.madeOrder()->sortedBooks().front();
    const QMResult<std::shared_ptr<platform::PdfDocument>> body
        = platform::PdfDocument::openFile(book->contentsFilePath());
    ASSERT_TRUE(body.ok()) << "the body file is kept";
    EXPECT_EQ(book->pageCountValue(), (*body)->pageCount());
    EXPECT_LE(book->pageCountValue(), 34) << "no page past the limit";
    // Together with the check above, the book must have 9 to 34 pages: cut at the limit, yet with
    // entries beyond the 8 pages where it would usually have ended.
    EXPECT_GT(book->pageCountValue(), 8) << "entries up to the usual end";
    EXPECT_TRUE(platform::PdfDocument::openFile(book->coverFilePath()).ok()) << "the cover file is kept";
    EXPECT_EQ(book->bodyMD5().size(), 32);
    EXPECT_EQ(book->coverMD5().size(), 32);
    const QString notice = dialog.madeNotice();
    EXPECT_TRUE(notice.contains(QStringLiteral("34 pages"))) << notice.toStdString();
    // The notice names the page the book really ends on as well as the limit. The comma belongs to
    // the match: without it, a book of 3 pages would also be satisfied by "page 33".
    EXPECT_TRUE(notice.contains(QStringLiteral("page %1,").arg(book->pageCountValue()))) << notice.toStdString();
    EXPECT_EQ(count(context(), QMBook::fetchRequest()), 1);
    EXPECT_FALSE(context().hasChanges()) << "the order is saved";
}

// A limit is kept when it is at least 1 and fits the count, as 480 and 1 do. Zero, negative,
// missing and far too large ones leave the dialog without a limit of its own. 2^40 is
// 1099511627776, whose low 32 bits are all zero, so a plain narrowing to 32 bits would turn it
// into a limit of 0.
TEST_F(QMXNewPrintOrderDialogTest, a_page_limit_the_renderer_cannot_count_leaves_the_usual_one)
{
    QMXNewPrintOrderDialog dialog(context());
    const struct {
        std::optional<qint64> given;
        std::optional<qint64> kept;
    } cases[] = {
        { 480, 480 },
        { 1, 1 },
        { 0, std::nullopt },
        { -5, std::nullopt },
        { qint64(1) << 40, std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        dialog.setMaxPageCount(c.given);
        // The -1 is just a label for the missing value in a failure message; it is not passed to
        // the dialog.
        EXPECT_EQ(dialog.maxPageCount(), c.kept) << c.given.value_or(-1);
    }
}

TEST_F(QMXNewPrintOrderDialogTest, missing_address_lines_are_named_and_nothing_is_made)
{
    QMXNewPrintOrderDialog dialog(context());
    fillAddress(dialog);
    dialog.field(QStringLiteral("shippingCity"))->clear();
    // A line of blanks counts as missing, just like the cleared one above, and both are named in
    // one message, in the order of the form.
    dialog.field(QStringLiteral("shippingPostalCode"))->setText(QStringLiteral("   "));
    // Called directly and followed by no wait: the address is checked before any work starts, so
    // the message is there when the call returns and the button stays usable for another try.
    dialog.makeOrder();
    EXPECT_EQ(dialog.messageLine()->text(), QStringLiteral("Fill in: City, Postal code."));
    EXPECT_TRUE(dialog.makeButton()->isEnabled());
    EXPECT_EQ(count(context(), QMBook::fetchRequest()), 0);
    EXPECT_EQ(count(context(), QMBookOrder::fetchRequest()), 0);
}

TEST_F(QMXNewPrintOrderDialogTest, the_print_order_window_tells_of_a_book_cut_at_the_page_limit_before_it_is_ordered)
{
    addLongJournal();
    // The window gets a provider that yields no client, and no uploads. Making a book and its
    // order works with the store alone, so neither is needed here.
    QMXPrintOrdersWindow window(
        context(), [] { return std::shared_ptr<QMWebClient>(); }, nullptr);
    window.show();
    QTest::mouseClick(window.addBookButton(), Qt::LeftButton);
    auto* dialog = window.findChild<QMXNewPrintOrderDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->journalList()->setCurrentIndex(dialog->journalList()->findText(QStringLiteral("Travel")));
    fillAddress(*dialog);
    dialog->setMaxPageCount(34);
    QTest::mouseClick(dialog->makeButton(), Qt::LeftButton);
    platform::Alert* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The alert does not exist until the book is made, so each poll looks for it again.
            // The enabled button is the other way out: it means the dialog gave up, and the wait
            // ends at once instead of running for two minutes.
            alert = window.findChild<platform::Alert*>(QStringLiteral("BookCutAtPageLimitAlert"));
            return (alert && alert->isVisible()) || dialog->makeButton()->isEnabled();
        },
        120000));
    ASSERT_TRUE(alert && alert->isVisible()) << dialog->messageLine()->text().toStdString();
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("34 pages")))
        << alert->informativeText().toStdString();
    // The same text stays in the status line, where it can still be read once the alert is closed.
    EXPECT_TRUE(window.statusLine()->text().contains(alert->informativeText()))
        << window.statusLine()->text().toStdString();
    EXPECT_EQ(count(context(), QMBookOrder::fetchRequest()), 1) << "the order of the cut book is made";
}

TEST_F(QMXNewPrintOrderDialogTest, a_further_book_joins_the_order_not_yet_placed_and_a_placed_one_is_let_go)
{
    // Makes one "Garden" book through a dialog of its own, with fill setting the form before the
    // click. The dialog is destroyed on return, while the order it hands back belongs to the
    // store's context and stays usable.
    const auto addGarden = [&](const std::function<void(QMXNewPrintOrderDialog&)>& fill) -> QMBookOrder* {
        QMXNewPrintOrderDialog dialog(context());
        dialog.journalList()->setCurrentIndex(dialog.journalList()->findText(QStringLiteral("Garden")));
        fill(dialog);
        QTest::mouseClick(dialog.makeButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.madeOrder() != nullptr; }, 120000))
            << dialog.messageLine()->text().toStdString();
        return dialog.madeOrder();
    };
    QMBookOrder* first = addGarden([&](QMXNewPrintOrderDialog& dialog) { fillAddress(dialog); });
    ASSERT_NE(first, nullptr);
    QMBookCart* cart = QMBookCart::mainCartInContext(context());
    EXPECT_EQ(cart->bookOrder(), first) << "the cart holds the order being put together";

    // This fill enters no address at all. The order can be made only because the form took its
    // lines from the order in the cart; an empty form would be refused for its missing lines.
    QMBookOrder* second = addGarden([&](QMXNewPrintOrderDialog& dialog) {
        EXPECT_EQ(dialog.field(QStringLiteral("shippingCity"))->text(), QStringLiteral("Bergen"))
            << "the form starts from the order";
        EXPECT_TRUE(dialog.messageLine()->text().contains(QStringLiteral("not yet placed: 1")))
            << dialog.messageLine()->text().toStdString();
    });
    // The very same object comes back, now with two books, and the store still counts one order.
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->sortedBooks().size(), 2);
    EXPECT_EQ(count(context(), QMBookOrder::fetchRequest()), 1);

    // Once placed, the order is no longer the one being put together.
    first->setOrderNumber(QStringLiteral("P7"));
    ASSERT_TRUE(context().save().ok());
    // With an order number set, "P7" counts as placed, so the form starts empty again and the
    // address has to be typed. The new book then opens a second order, which takes the place of
    // the first in the cart.
    QMBookOrder* third = addGarden([&](QMXNewPrintOrderDialog& dialog) {
        EXPECT_TRUE(dialog.field(QStringLiteral("shippingCity"))->text().isEmpty());
        fillAddress(dialog);
    });
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first);
    EXPECT_EQ(third->sortedBooks().size(), 1);
    EXPECT_EQ(first->sortedBooks().size(), 2) << "the placed order keeps its books";
    EXPECT_EQ(cart->bookOrder(), third);
}

} // namespace new_print_order_dialog_test
