// The book record: insertion values, sections by status, colours, photo visibility, copies as
// drafts and date selections after saving.
#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookCart.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/services/Books/QMBookSeries.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/KeyValueObservation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Google Test builds a new fixture object for each test, so each one starts with its own store and
// main context, and records made in one test are not carried into the next.
class QMBookEntityTest : public ::testing::Test {
protected:
    QMTestStore store;
    QMManagedObjectContext& context() { return store.mainContext(); }
    QMBook* newBook() { return QMBook::insertInManagedObjectContext(&context()); }
    // The photos are inserted into the main context but belong to no book until a test assigns
    // them.
    QList<QMPhoto*> newPhotos(int count)
    {
        QList<QMPhoto*> photos;
        for (int i = 0; i < count; ++i) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
            // The digest is the index padded with zeros to 32 digits, so index 3 gives 31 zeros
            // and a 3. Numbering restarts with each call: digests tell photos apart within one
            // list, but the first photos of two lists share the same one.
            photo->setMd5(QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')));
            photos.append(photo);
        }
        return photos;
    }
};

// A list of one year is never empty, so the optional can be opened without a check.
QMBookDateSelection yearSelection(qint64 year)
{
    return *QMBookDateSelection::withYears({ year });
}

} // namespace

TEST_F(QMBookEntityTest, insertion_sets_identifier_and_equal_dates_only)
{
    QMBook* book = newBook();
    ASSERT_NE(book, nullptr);
    // The identifier is exactly 32 uppercase hexadecimal digits, without the dashes or braces of
    // the usual UUID notation.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(book->uuid()).hasMatch())
        << book->uuid().toStdString();
    EXPECT_TRUE(book->creationDate().isValid());
    // The two dates must be equal, not merely close, so insertion has to use one instant for both.
    // Reading the clock twice could give values that differ.
    EXPECT_EQ(book->creationDate(), book->editDate());
    EXPECT_TRUE(book->status().isNull());
    // The optional accessor tells "not set" from zero, while the scalar one reads an unset count
    // as 0. Code that needs the difference has to use pageCount().
    EXPECT_FALSE(book->pageCount().has_value());
    EXPECT_EQ(book->pageCountValue(), 0);
    EXPECT_FALSE(book->bookDateSelection().has_value());
    EXPECT_NE(newBook()->uuid(), book->uuid());
}

TEST_F(QMBookEntityTest, status_sets_section_table)
{
    // One book goes through the rows in turn, so the section has to follow each change of status.
    // The match is exact: "draft" alone gives Drafts, while "Draft" with a capital and a missing
    // status both land in Orders.
    QMBook* book = newBook();
    const struct {
        QString status;
        const char* section;
    } cases[] = {
        { QStringLiteral("draft"), "Drafts" },
        { QStringLiteral("pending"), "Orders" },
        { QStringLiteral("placed"), "Orders" },
        { QStringLiteral("Draft"), "Orders" },
        { QString(), "Orders" },
    };
    for (const auto& c : cases) {
        book->setStatus(c.status);
        EXPECT_EQ(book->sectionName(), QLatin1String(c.section)) << c.status.toStdString();
        EXPECT_EQ(book->status(), c.status);
    }
}

TEST_F(QMBookEntityTest, colour_reads_hex_and_keeps_the_colour_set)
{
    QMBook* book = newBook();
    // A book whose colour was not set reads as black.
    EXPECT_EQ(book->color(), QColor(0, 0, 0));
    QMBook* blue = newBook();
    // The value packs one byte per component, red highest: 0x336699 gives red 0x33, green 0x66 and
    // blue 0x99. It has no alpha, and the colour reads as fully opaque.
    blue->setColorHexValue(0x336699);
    const QColor read = blue->color();
    EXPECT_EQ(read.red(), 0x33);
    EXPECT_EQ(read.green(), 0x66);
    EXPECT_EQ(read.blue(), 0x99);
    EXPECT_EQ(read.alpha(), 255);

    // 0.999 times 255 is 254.745, which truncates to 254 where rounding would give 255. Shifting
    // right by 16 and masking picks the red byte out of the stored number.
    const QColor almostRed = QColor::fromRgbF(0.999f, 0.0f, 0.5f);
    book->setColor(almostRed);
    EXPECT_EQ((book->colorHexValue() >> 16) & 0xFF, 254) << "components are truncated, not rounded";
    // A colour rebuilt from the stored bytes would have red 254 of 255 and differ from 0.999.
    // Equality holds only if the book hands back the very colour it was given.
    EXPECT_EQ(book->color(), almostRed);
}

TEST_F(QMBookEntityTest, default_photo_visibility_table)
{
    // Without a recorded choice the front is hidden when it has no photo, and the back is hidden
    // below four photos: three hide it, four show it.
    const struct {
        const char* name;
        int front;
        int back;
        // These are optional because what counts is whether a choice was recorded, not what it
        // says. With one back photo and a recorded false the back still shows, though without a
        // choice it would be hidden.
        std::optional<bool> frontChosen;
        std::optional<bool> backChosen;
        bool frontHidden;
        bool backHidden;
    } cases[] = {
        { "no photos", 0, 0, std::nullopt, std::nullopt, true, true },
        { "three back photos", 1, 3, std::nullopt, std::nullopt, false, true },
        { "four back photos", 1, 4, std::nullopt, std::nullopt, false, false },
        { "five back photos", 0, 5, std::nullopt, std::nullopt, true, false },
        { "choices recorded as false still show", 0, 1, false, false, false, false },
        { "choices recorded as true", 0, 0, true, true, false, false },
    };
    for (const auto& c : cases) {
        // A new book for each row keeps the flags and choices of the previous row out of the
        // result.
        QMBook* book = newBook();
        book->setFrontPhotos(newPhotos(c.front));
        book->setBackPhotos(newPhotos(c.back));
        book->setCoverPhotoUserSelected(c.frontChosen);
        book->setBackCoverPhotosUserSelected(c.backChosen);
        // Runs after the photos and choices are in place, since the expected flags are derived
        // from them.
        book->applyDefaultPhotoVisibility();
        // Comparing with a filled optional also demands that the flag was written; a flag left
        // unset would not equal false.
        EXPECT_EQ(book->coverPhotoHidden(), std::optional<bool>(c.frontHidden)) << c.name;
        EXPECT_EQ(book->backCoverPhotoHidden(), std::optional<bool>(c.backHidden)) << c.name;
    }
}

TEST_F(QMBookEntityTest, copy_is_a_new_draft_sharing_journals_and_tags_with_own_cover_photos)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
    QMTag* tag = QMTag::insertInManagedObjectContext(&context());
    QMTag* excluded = QMTag::insertInManagedObjectContext(&context());
    QMBook* source = newBook();
    // The source gets the opposite of what a new draft should have, a placed status and both files
    // available, so values carried over by mistake would show in the copy.
    source->setStatus(QStringLiteral("placed"));
    source->setTitle(QStringLiteral("Our year"));
    source->setPageCountValue(42);
    source->setContentsFileAvailableValue(true);
    source->setCoverFileAvailableValue(true);
    source->setBodyMD5(QStringLiteral("body"));
    source->setColorHexValue(0x102030);
    source->setDateSelection(yearSelection(2020));
    source->setJournals({ journal });
    source->setTags({ tag });
    source->setExcludeTags({ excluded });
    source->setFrontPhotos(newPhotos(1));
    source->setBackPhotos(newPhotos(4));
    QMBookOrder* order = QMBookOrder::insertInManagedObjectContext(&context());
    // Puts the source into an order, so that the copy's empty list of orders proves that this link
    // is not copied.
    order->addBooksObject(source);
    // Taken before the copy is made. Comparing against these lists afterwards shows whether
    // copying moved photos out of the source instead of duplicating them.
    const QList<QMPhoto*> sourceFront = source->frontPhotos();
    const QList<QMPhoto*> sourceBack = source->backPhotos();

    QMBook* copy = source->copyBook();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->uuid(), source->uuid());
    EXPECT_EQ(copy->uuid().size(), 32);
    EXPECT_EQ(copy->status(), QStringLiteral("draft"));
    EXPECT_EQ(copy->sectionName(), QStringLiteral("Drafts"));
    EXPECT_TRUE(copy->bookOrders().isEmpty());
    EXPECT_EQ(copy->contentsFileAvailable(), std::optional<bool>(false));
    EXPECT_EQ(copy->coverFileAvailable(), std::optional<bool>(false));
    // The copy keeps both dates of its source instead of taking the moment of copying, although it
    // gets an identifier of its own.
    EXPECT_EQ(copy->creationDate(), source->creationDate());
    EXPECT_EQ(copy->editDate(), source->editDate());
    EXPECT_EQ(copy->title(), QStringLiteral("Our year"));
    EXPECT_EQ(copy->pageCountValue(), 42);
    EXPECT_EQ(copy->bodyMD5(), QStringLiteral("body"));
    EXPECT_EQ(copy->colorHexValue(), 0x102030);
    EXPECT_EQ(copy->bookDateSelection(), yearSelection(2020));
    // Journals and tags are compared as pointers: the copy refers to the same records, so a change
    // to one of them is seen from both books.
    EXPECT_EQ(copy->journals(), QList<QMJournal*> { journal });
    EXPECT_EQ(copy->tags(), QList<QMTag*> { tag });
    EXPECT_EQ(copy->excludeTags(), QList<QMTag*> { excluded });
    // The sizes are asserted first because the loop below indexes four photos in each list.
    ASSERT_EQ(copy->frontPhotos().size(), 1);
    ASSERT_EQ(copy->backPhotos().size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Each photo must be a different record with the same digest. Since digests follow the
        // position in the list, a changed order would show up as a mismatch.
        EXPECT_NE(copy->backPhotos().at(i), sourceBack.at(i));
        EXPECT_EQ(copy->backPhotos().at(i)->md5(), sourceBack.at(i)->md5()) << "order kept";
    }
    EXPECT_NE(copy->frontPhotos().first(), sourceFront.first());
    EXPECT_EQ(source->frontPhotos(), sourceFront);
    EXPECT_EQ(source->backPhotos(), sourceBack);
    EXPECT_EQ(source->status(), QStringLiteral("placed"));
    EXPECT_EQ(source->bookOrders(), QList<QMBookOrder*> { order });

    // A book without photos can be copied too and gives empty lists.
    QMBook* bare = newBook()->copyBook();
    EXPECT_TRUE(bare->frontPhotos().isEmpty());
    EXPECT_TRUE(bare->backPhotos().isEmpty());
}

TEST_F(QMBookEntityTest, date_selection_survives_a_save_and_a_fresh_context)
{
    QMBook* book = newBook();
    // The later range stands first and one start has a fraction, so the comparison after reading
    // also proves that order and precision survive storage.
    const QMBookDateSelection ranges(QList<QMBookDateSelection::DateRange> { { 100.5, 200 }, { 0, 50 } });
    book->setDateSelection(ranges);
    QMBookSeries* series = QMBookSeries::insertInManagedObjectContext(&context());
    series->setOriginalDateSelection(yearSelection(2019));
    // The save has to come before the second context reads, because that context knows the changes
    // only through the store.
    QMTestStore::save(context());

    auto reader = store.newPrivateContext();
    // The call blocks until the block has run, so capturing local variables by reference is sound.
    // A failed ASSERT inside leaves just the lambda; the checks below it in the test still run.
    reader->performAndWait([&] {
        auto* read = dynamic_cast<QMBook*>(reader->objectWithID(book->objectID()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->bookDateSelection(), ranges);
        auto* readSeries = dynamic_cast<QMBookSeries*>(reader->objectWithID(series->objectID()));
        ASSERT_NE(readSeries, nullptr);
        // The selection is written as the original one and read back through
        // seriesDateSelection(), so this covers that accessor along with the storage.
        EXPECT_EQ(readSeries->seriesDateSelection(), yearSelection(2019));
    });
    // Setting a default-constructed selection clears the attribute. The raw value becomes invalid
    // too, so no empty archive stays behind.
    book->setDateSelection(QMBookDateSelection());
    EXPECT_FALSE(book->bookDateSelection().has_value());
    EXPECT_FALSE(book->valueForKey(QMBookAttributes::dateSelection()).isValid());
}

TEST_F(QMBookEntityTest, observers_of_the_scalar_view_hear_the_attribute)
{
    QMBook* book = newBook();
    int told = 0;
    // The observer registers for the name of the scalar accessor, not for the attribute behind it,
    // and must still be told when the value changes.
    const auto token
        = book->addObserver(QStringLiteral("pageCountValue"), [&](const platform::KeyValueChange&) { ++told; });
    book->setPageCountValue(7);
    // Asks for at least one notification and leaves the exact number open, so an implementation
    // that reports a change more than once still passes.
    EXPECT_GE(told, 1);
}

TEST_F(QMBookEntityTest, next_volume_of_a_series_continues_the_range)
{
    QMBookSeries* series = QMBookSeries::insertInManagedObjectContext(&context());
    // With neither volumes nor a date selection there is nothing to continue, and the result is
    // null.
    EXPECT_EQ(series->createNextBookInSeries(), nullptr);

    const QDateTime y2019 = QDateTime(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime mid2019 = QDateTime(QDate(2019, 7, 1), QTime(0, 0), Qt::UTC);
    const QDateTime y2021 = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    // The series runs from 2019 to the start of 2021, and its two volumes cover the halves of
    // 2019. The next volume therefore starts where the second ends, on 1 January 2020, and runs to
    // the end of the series.
    series->setOriginalDateSelection(QMBookDateSelection(y2019, y2021));
    QMBook* first = newBook();
    first->setDateSelection(QMBookDateSelection(y2019, mid2019));
    QMBook* second = newBook();
    second->setDateSelection(QMBookDateSelection(mid2019, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)));
    // Both volumes are filled with values other than zero, false or null, so that what the new
    // volume resets can be told from what it inherits.
    for (QMBook* volume : { first, second }) {
        volume->setTitle(QStringLiteral("Series"));
        volume->setSubtitle(QStringLiteral("old subtitle"));
        volume->setAbbreviatedMonthString(QStringLiteral("JAN"));
        volume->setBodyMD5(QStringLiteral("b"));
        volume->setCoverMD5(QStringLiteral("c"));
        volume->setContentsFilePath(QStringLiteral("/x/contents.pdf"));
        volume->setCoverFilePath(QStringLiteral("/x/cover.pdf"));
        volume->setContentsFileUploadedValue(true);
        volume->setCoverFileUploadedValue(true);
        volume->setCoverImageAvailableValue(true);
        volume->setPriceValue(30.5);
        volume->setEntryCountValue(10);
        volume->setWordCountValue(500);
        volume->setCityCountValue(2);
        volume->setDayCountValue(9);
        volume->setPhotoCountValue(3);
        volume->setCustomTitleValue(true);
        volume->setDefaultSubtitle(QStringLiteral("JANUARY 2019"));
    }
    // The page counts differ on purpose: 55 in the third volume shows that it is based on the
    // second one and not on the first.
    first->setPageCountValue(40);
    second->setPageCountValue(55);
    series->addBooksObject(first);
    series->addBooksObject(second);

    QMBook* third = series->createNextBookInSeries();
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(series->books().size(), 3);
    EXPECT_EQ(series->books().at(2), third);
    EXPECT_EQ(third->bookSeries(), series);
    const std::optional<QMBookDateSelection> range = third->bookDateSelection();
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->earliestDate(), QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(range->latestDate(), y2021);
    // The counts must be set to zero, not left unset; an empty optional would fail this
    // comparison.
    for (auto count :
        { third->entryCount(), third->wordCount(), third->cityCount(), third->dayCount(), third->photoCount() })
        EXPECT_EQ(count, std::optional<qint32>(0));
    // Texts and paths tied to the old content go back to null, while the title and the default
    // subtitle checked further down carry over.
    EXPECT_TRUE(third->subtitle().isNull());
    EXPECT_TRUE(third->abbreviatedMonthString().isNull());
    EXPECT_TRUE(third->bodyMD5().isNull());
    EXPECT_TRUE(third->coverMD5().isNull());
    EXPECT_TRUE(third->contentsFilePath().isNull());
    EXPECT_TRUE(third->coverFilePath().isNull());
    // The two availability flags were not set on the earlier volumes, so false here means that
    // they are written explicitly for the new one.
    for (auto flag : { third->contentsFileUploaded(), third->coverFileUploaded(), third->coverImageAvailable(),
             third->contentsFileAvailable(), third->coverFileAvailable() })
        EXPECT_EQ(flag, std::optional<bool>(false));
    EXPECT_EQ(third->price(), std::optional<double>(0.0));
    EXPECT_EQ(third->pageCountValue(), 55);
    EXPECT_EQ(third->title(), QStringLiteral("Series"));
    EXPECT_EQ(third->defaultSubtitle(), QStringLiteral("JANUARY 2019"));
    EXPECT_TRUE(third->customTitleValue());
    // Neither earlier volume was given a status, so the draft status has to come from making the
    // new volume.
    EXPECT_EQ(third->status(), QStringLiteral("draft"));
}

TEST_F(QMBookEntityTest, order_sorts_books_and_reset_keeps_options)
{
    QMBookOrder* order = QMBookOrder::insertInManagedObjectContext(&context());
    // The book with the higher identifier is made and added first, so insertion order and sorted
    // order differ.
    QMBook* b = newBook();
    b->setUuid(QStringLiteral("B0000000000000000000000000000000"));
    QMBook* a = newBook();
    a->setUuid(QStringLiteral("A0000000000000000000000000000000"));
    order->addBooksObject(b);
    order->addBooksObject(a);
    EXPECT_EQ(order->sortedBooks(), (QList<QMBook*> { a, b }));

    // Sets both the uploaded and the available flags, because the reset treats them differently:
    // uploads are forgotten, local files stay available.
    for (QMBook* book : { a, b }) {
        book->setContentsFileUploadedValue(true);
        book->setCoverFileUploadedValue(true);
        book->setContentsFileAvailableValue(true);
        book->setCoverFileAvailableValue(true);
    }
    order->setOrderNumber(QStringLiteral("PO-17"));
    order->setQuantityValue(3);
    order->setColorContentValue(true);
    order->setHardCoverValue(true);
    order->setPromoCode(QStringLiteral("SPRING"));
    order->setShippingMethod(QStringLiteral("express"));
    order->setShippingCarrier(QStringLiteral("carrier"));
    // Pointers to the nine setters allow one loop to fill the contact and address fields. A field
    // added to the reset needs an entry here and one in the list of getters below.
    const QList<void (QMBookOrder::*)(const QString&)> shippingSetters { &QMBookOrder::setShippingName,
        &QMBookOrder::setShippingAddr1, &QMBookOrder::setShippingAddr2, &QMBookOrder::setShippingCity,
        &QMBookOrder::setShippingState, &QMBookOrder::setShippingPostalCode, &QMBookOrder::setShippingCountryCode,
        &QMBookOrder::setEmail, &QMBookOrder::setPhone };
    for (auto setter : shippingSetters)
        (order->*setter)(QStringLiteral("filled"));

    order->resetOrder();
    EXPECT_TRUE(order->orderNumber().isNull());
    for (const QString& cleared : { order->shippingName(), order->shippingAddr1(), order->shippingAddr2(),
             order->shippingCity(), order->shippingState(), order->shippingPostalCode(), order->shippingCountryCode(),
             order->email(), order->phone() })
        EXPECT_TRUE(cleared.isNull());
    // What the customer chose about the product and its delivery survives the reset, as do the
    // books in the order. The order number and the recipient's details are cleared.
    EXPECT_EQ(order->quantityValue(), 3);
    EXPECT_TRUE(order->colorContentValue());
    EXPECT_TRUE(order->hardCoverValue());
    EXPECT_EQ(order->promoCode(), QStringLiteral("SPRING"));
    EXPECT_EQ(order->shippingMethod(), QStringLiteral("express"));
    EXPECT_EQ(order->shippingCarrier(), QStringLiteral("carrier"));
    EXPECT_EQ(order->books().size(), 2);
    for (QMBook* book : { a, b }) {
        EXPECT_FALSE(book->contentsFileUploadedValue());
        EXPECT_FALSE(book->coverFileUploadedValue());
        EXPECT_TRUE(book->contentsFileAvailableValue());
        EXPECT_TRUE(book->coverFileAvailableValue());
    }
}

TEST_F(QMBookEntityTest, main_cart_is_made_once_and_saved)
{
    // The first call finds no cart, makes one and saves the context itself, so the caller is left
    // without pending changes. The second call has to return the same record and again leave
    // nothing to save.
    QMBookCart* cart = QMBookCart::mainCartInContext(context());
    ASSERT_NE(cart, nullptr);
    EXPECT_FALSE(context().hasChanges()) << "the new cart is saved at once";
    EXPECT_EQ(QMBookCart::mainCartInContext(context()), cart);
    EXPECT_FALSE(context().hasChanges());
    auto reader = store.newPrivateContext();
    reader->performAndWait([&] {
        platform::FetchRequest all = QMBookCart::fetchRequest();
        // Counts carts from another context, which proves that the cart reached the store. A
        // failed count becomes -1 and so cannot be mistaken for a result.
        EXPECT_EQ(reader->countForFetchRequest(all).valueOr(-1), 1);
    });
}

TEST_F(QMBookEntityTest, cart_adds_and_removes_books_through_its_order)
{
    QMBookCart* empty = QMBookCart::mainCartInContext(context());
    QMBook* book = newBook();
    // Removing a book that was not in the cart is accepted, and it still creates the order that
    // the cart lacked.
    empty->removeBook(book);
    ASSERT_NE(empty->bookOrder(), nullptr) << "removing from a cart without order makes one";
    EXPECT_TRUE(empty->bookOrder()->books().isEmpty());

    // Inserted directly instead of taking the main cart, which already has an order from the
    // removal above. This way addBook has to create the order itself.
    QMBookCart* cart = QMBookCart::insertInManagedObjectContext(&context());
    cart->addBook(book);
    QMBookOrder* order = cart->bookOrder();
    ASSERT_NE(order, nullptr);
    const QDateTime firstAdded = book->dateAddedToCart();
    ASSERT_TRUE(firstAdded.isValid());
    // Moves the date back a minute so that a second add is noticeable even within the same clock
    // tick. If adding again left the date alone, it would be 60 seconds before firstAdded and the
    // comparison below would fail.
    book->setDateAddedToCart(firstAdded.addSecs(-60));
    cart->addBook(book);
    EXPECT_EQ(cart->bookOrder(), order);
    // Adding the same book twice leaves it in the order once.
    EXPECT_EQ(order->books(), QList<QMBook*> { book });
    EXPECT_GE(book->dateAddedToCart(), firstAdded) << "a second add moves the date";
    const QDateTime added = book->dateAddedToCart();
    cart->removeBook(book);
    EXPECT_TRUE(order->books().isEmpty());
    // Removal takes the book out of the order but leaves its date, so a set date does not prove
    // that a book is in a cart.
    EXPECT_EQ(book->dateAddedToCart(), added);
}
