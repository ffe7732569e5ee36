// What is shared becomes an entry's text and attachments: unique temporary
// names, the joined texts, the web page's text, the date order, the wait
// for late loads, the clean-up after a cancel, and data that names a file.

#include "share-extension/QMXShareItemLoader.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/foundation/Text/QMTextPrefix.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/TestHome.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>
#include <mutex>

namespace {

namespace types = platform::TypeIdentifier;

// A provider whose item the test delivers when it chooses.
class HeldProvider : public QMXShareItemProvider {
public:
    HeldProvider(QString type, QVariant item)
        : m_type(std::move(type))
        , m_item(std::move(item))
    {
    }
    bool hasItemConformingToTypeIdentifier(const QString& type) const override
    {
        return type == m_type || platform::typeConformsTo(m_type, type);
    }
    void loadItemForTypeIdentifier(const QString& type, Completion completion) override
    {
        std::lock_guard lock(m_mutex);
        m_requested.append(type);
        m_completion = std::move(completion);
    }
    void deliver()
    {
        Completion completion;
        {
            std::lock_guard lock(m_mutex);
            completion = std::move(m_completion);
        }
        ASSERT_TRUE(completion);
        platform::DispatchQueue::global().async([completion, item = m_item] { completion(item); });
    }
    QStringList requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

private:
    QString m_type;
    QVariant m_item;
    mutable std::mutex m_mutex;
    QStringList m_requested;
    Completion m_completion;
};

class QMXShareItemLoaderTest : public ::testing::Test {
protected:
    QMXShareItemLoaderTest()
    {
        QDir().mkpath(sources.path());
        QDir().mkpath(temporary.path());
        if (!QMPrefs::sharedPrefs()) {
            auto created = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.share"), QStringLiteral("QM"));
            EXPECT_TRUE(created.ok());
            QMPrefs::setSharedPrefs(*created);
        }
    }

    // Runs a pass to its hand-over.
    void run(const std::shared_ptr<QMXShareItemLoader>& loader)
    {
        // Its owner (the share window) keeps it for the pass.
        running = loader;
        loader->start([this](const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text) {
            ++handOvers;
            handedAttachments = attachments;
            handedText = text;
        });
    }

    bool waitForHandOver()
    {
        return QTest::qWaitFor([this] { return handOvers > 0; }, 10000);
    }

    int attachmentCount()
    {
        int count = 0;
        context->performAndWait([&] {
            const QMResult<qint64> counted = context->countForFetchRequest(QMAttachment::fetchRequest());
            count = counted ? static_cast<int>(*counted) : -1;
        });
        return count;
    }

    // Whether the loader's context holds unsaved changes, asked on its queue.
    bool unsavedChanges()
    {
        bool changed = true;
        context->performAndWait([&] { changed = context->hasChanges(); });
        return changed;
    }

    QString directory = testsupport::makeScratchDirectory(QStringLiteral("share"));
    QMTestStore store { QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")) };
    std::shared_ptr<platform::ManagedObjectContext> context { store.newPrivateContext() };
    QDir sources { QDir(directory).filePath(QStringLiteral("sources")) };
    QDir temporary { QDir(directory).filePath(QStringLiteral("tmp")) };
    std::shared_ptr<QMXShareItemLoader> running;
    int handOvers = 0;
    QList<QMXQuickEntryAttachment> handedAttachments;
    std::optional<QString> handedText;
};

TEST_F(QMXShareItemLoaderTest, copies_take_the_next_free_name_whatever_the_extension)
{
    const QString photo = sources.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(
        photofixtures::writePicture(photo, photofixtures::capturedAt(QDateTime(QDate(2024, 5, 1), QTime(9, 0)))));
    struct Case {
        const char* label;
        QStringList present;
        const char* expected;
    };
    const Case cases[] = {
        { "empty folder", {}, "photo.jpg" },
        { "the first copy is still there", { "photo.jpg" }, "photo (1).jpg" },
        { "another extension takes the name too", { "photo.png" }, "photo (1).jpg" },
        { "a gap is filled", { "photo.jpg", "photo (2).jpg" }, "photo (1).jpg" },
    };
    for (const Case& c : cases) {
        const QString folder = QDir(directory).filePath(QString::fromLatin1(c.label));
        QDir().mkpath(folder);
        for (const QString& name : c.present)
            photofixtures::writeFile(QDir(folder).filePath(name), "x");
        const std::optional<QUrl> copy = QMXShareItemLoader::copyToUniqueName(photo, folder);
        ASSERT_TRUE(copy.has_value()) << c.label;
        EXPECT_EQ(QFileInfo(copy->toLocalFile()).fileName(), QString::fromUtf8(c.expected)) << c.label;
        QFile source(photo);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile copied(copy->toLocalFile());
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), source.readAll()) << c.label;
    }
}

TEST_F(QMXShareItemLoaderTest, texts_join_as_the_share_gives_them)
{
    QMXShareInputItem item;
    item.attributedTitle = QStringLiteral("Title");
    item.attributedContentText = QStringLiteral("Content");
    EXPECT_EQ(QMXShareItemLoader::joinedContextText(std::nullopt, item), QStringLiteral("Title\n\nContent"));
    EXPECT_EQ(QMXShareItemLoader::joinedContextText(QStringLiteral("Before"), item),
        QStringLiteral("Before\n\nTitle\n\nContent"));
    item.attributedTitle = QString();
    EXPECT_EQ(QMXShareItemLoader::joinedContextText(QString(), item), QStringLiteral("Content"));
    EXPECT_EQ(QMXShareItemLoader::joinedContextText(std::nullopt, std::nullopt), QString());

    struct Case {
        QVariantMap results;
        const char* expected;
    };
    const Case cases[] = {
        { { { "title", "T" }, { "URL", "U" }, { "selection", "a\nb" } }, "T\n\nU\n\n> a\n> b" },
        { { { "URL", "U" } }, "U" },
        { { { "title", "T" }, { "selection", "" } }, "T\n\n" },
        { { { "title", 3 }, { "URL", QVariant() } }, "" },
        { {}, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMXShareItemLoader::webText(c.results), QString::fromUtf8(c.expected));
}

TEST_F(QMXShareItemLoaderTest, the_web_page_comes_before_the_earlier_text)
{
    QMXShareInputItem item;
    item.attributedContentText = QStringLiteral("Earlier");
    item.attachments.append(QMXFixedShareItemProvider::forWebPage(
        { { "title", "T" }, { "URL", "https://example.test/a" }, { "selection", "a\nb" } }));
    run(QMXShareItemLoader::create(item, context, temporary.path()));
    ASSERT_TRUE(waitForHandOver());
    EXPECT_EQ(handedText, QStringLiteral("T\n\nhttps://example.test/a\n\n> a\n> b\n\nEarlier"));
    EXPECT_TRUE(handedAttachments.isEmpty());
}

TEST_F(QMXShareItemLoaderTest, attachments_are_handed_over_by_date_with_previews)
{
    QMXShareCommandLine commandLine;
    const QList<QDate> dates { QDate(2024, 5, 3), QDate(2024, 5, 1), QDate(2024, 5, 2) };
    for (int i = 0; i < dates.size(); ++i) {
        const QString path = sources.filePath(QStringLiteral("p%1.jpg").arg(i));
        ASSERT_TRUE(photofixtures::writePicture(path, photofixtures::capturedAt(QDateTime(dates[i], QTime(12, 0)))));
        commandLine.arguments.append(path);
    }
    run(QMXShareItemLoader::create(QMXShareInputItemFromCommandLine(commandLine), context, temporary.path()));
    ASSERT_TRUE(waitForHandOver());
    ASSERT_EQ(handedAttachments.size(), 3);
    QList<QDate> handedDates;
    context->performAndWait([&] {
        for (const QMXQuickEntryAttachment& attachment : handedAttachments)
            handedDates.append(attachment.attachment->date().date());
    });
    EXPECT_EQ(handedDates, (QList<QDate> { QDate(2024, 5, 1), QDate(2024, 5, 2), QDate(2024, 5, 3) }));
    for (const QMXQuickEntryAttachment& attachment : handedAttachments) {
        EXPECT_FALSE(attachment.previewImage.isNull());
        EXPECT_LE(std::max(attachment.previewImage.width(), attachment.previewImage.height()), 50);
    }
    EXPECT_EQ(attachmentCount(), 3) << "saved in the store before the hand-over";
    EXPECT_FALSE(unsavedChanges());
}

TEST_F(QMXShareItemLoaderTest, undated_attachments_sort_last_and_equal_dates_keep_their_order)
{
    QList<QMXQuickEntryAttachment> attachments;
    const QList<std::optional<QDate>> dates { QDate(2024, 5, 3), std::nullopt, QDate(2024, 5, 1), QDate(2024, 5, 1),
        std::nullopt };
    context->performAndWait([&] {
        for (int i = 0; i < dates.size(); ++i) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(context.get());
            photo->setIdentifier(QString::number(i));
            photo->setDate(dates[i] ? QDateTime(*dates[i], QTime(8, 0)) : QDateTime());
            attachments.append(QMXQuickEntryAttachment(photo));
        }
        QStringList order;
        for (const QMXQuickEntryAttachment& attachment : QMXShareItemLoader::sortedByDate(attachments))
            order.append(attachment.attachment->identifier());
        EXPECT_EQ(order, (QStringList { "2", "3", "0", "1", "4" }));
    });
}

TEST_F(QMXShareItemLoaderTest, the_hand_over_waits_for_a_text_file_loaded_late)
{
    QMXShareInputItem item;
    item.attributedTitle = QStringLiteral("Title");
    auto textFile = std::make_shared<HeldProvider>(types::UTF8PlainText, QVariant(QByteArray("From the file")));
    item.attachments.append(textFile);
    run(QMXShareItemLoader::create(item, context, temporary.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return textFile->requested().contains(types::Text); }, 5000));
    EXPECT_EQ(handOvers, 0) << "no hand-over before the text file is in";
    textFile->deliver();
    ASSERT_TRUE(waitForHandOver());
    // A pass hands over once: an early hand-over would have carried the
    // title alone.
    EXPECT_EQ(handedText, QStringLiteral("From the file"));
    EXPECT_EQ(handOvers, 1);
}

TEST_F(QMXShareItemLoaderTest, rtf_and_undecodable_text_files)
{
    struct Case {
        QString type;
        QByteArray data;
        std::optional<QString> text;
    };
    const Case cases[] = {
        { types::RTF, QByteArray(R"({\rtf1\ansi Styled\par text})"), QStringLiteral("Styled\ntext") },
        { types::UTF8PlainText, QByteArray("\xff\xfe\xfa"), std::nullopt },
    };
    for (const Case& c : cases) {
        handOvers = 0;
        QMXShareInputItem item;
        item.attributedTitle = QStringLiteral("Replaced");
        item.attachments.append(
            std::make_shared<QMXFixedShareItemProvider>(QList<std::pair<QString, QVariant>> { { c.type, c.data } }));
        run(QMXShareItemLoader::create(item, context, temporary.path()));
        ASSERT_TRUE(waitForHandOver());
        EXPECT_EQ(handedText, c.text);
    }
}

TEST_F(QMXShareItemLoaderTest, attachments_of_a_pass_that_ends_after_a_cancel_are_deleted)
{
    const QString path = sources.filePath(QStringLiteral("late.jpg"));
    ASSERT_TRUE(
        photofixtures::writePicture(path, photofixtures::capturedAt(QDateTime(QDate(2024, 5, 1), QTime(9, 0)))));
    QMXShareInputItem item;
    auto late = std::make_shared<HeldProvider>(types::FileURL, QVariant(QUrl::fromLocalFile(path)));
    item.attachments.append(late);
    const std::shared_ptr<QMXShareItemLoader> loader = QMXShareItemLoader::create(item, context, temporary.path());
    run(loader);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !late->requested().isEmpty(); }, 5000));
    // The sheet is closed first; the item arrives afterwards.
    loader->deleteAttachments();
    late->deliver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return attachmentCount() == 0 && !unsavedChanges(); }, 5000));
    // A closed sheet shows no sign of the late item's end: give it the time
    // a hand-over would take.
    testsupport::letTimePass(std::chrono::milliseconds(100));
    EXPECT_EQ(handOvers, 0) << "nothing is handed to a closed sheet";
    EXPECT_EQ(attachmentCount(), 0);
    EXPECT_TRUE(loader->quickEntryAttachments().isEmpty());
}

TEST_F(QMXShareItemLoaderTest, data_that_names_a_file_is_never_read_as_that_file)
{
    const QString secret = sources.filePath(QStringLiteral("secret.jpg"));
    ASSERT_TRUE(
        photofixtures::writePicture(secret, photofixtures::capturedAt(QDateTime(QDate(2024, 5, 1), QTime(9, 0)))));
    const QByteArray named = QUrl::fromLocalFile(secret).toString().toUtf8();
    QMXShareInputItem item;
    // Shared as data under the image type and as data under the URL type.
    item.attachments.append(std::make_shared<QMXFixedShareItemProvider>(
        QList<std::pair<QString, QVariant>> { { types::JPEG, QVariant(named) } }));
    item.attachments.append(std::make_shared<QMXFixedShareItemProvider>(
        QList<std::pair<QString, QVariant>> { { types::URL, QVariant(named) } }));
    run(QMXShareItemLoader::create(item, context, temporary.path()));
    ASSERT_TRUE(waitForHandOver());
    EXPECT_TRUE(handedAttachments.isEmpty()) << "the text is no picture";
    QFile original(secret);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray secretBytes = original.readAll();
    for (const QFileInfo& info : temporary.entryInfoList(QDir::Files)) {
        QFile file(info.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.readAll(), secretBytes) << info.fileName().toStdString();
    }
}

TEST_F(QMXShareItemLoaderTest, a_provider_is_loaded_under_its_first_listed_type_only)
{
    const QString path = sources.filePath(QStringLiteral("both.jpg"));
    ASSERT_TRUE(
        photofixtures::writePicture(path, photofixtures::capturedAt(QDateTime(QDate(2024, 5, 1), QTime(9, 0)))));
    auto provider = std::make_shared<HeldProvider>(types::FileURL, QVariant(QUrl::fromLocalFile(path)));
    std::optional<std::optional<QUrl>> result;
    QMXShareItemLoader::loadItem(QMXShareItemLoader::loadedTypes(), provider, temporary.path(),
        [&result](std::optional<QUrl> url) { result = url; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !provider->requested().isEmpty(); }, 5000));
    provider->deliver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(provider->requested(), QStringList { types::FileURL });
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(QFileInfo((*result)->toLocalFile()).fileName(), QStringLiteral("both.jpg"));

    // A web link is no file: nothing is copied.
    std::optional<std::optional<QUrl>> link;
    QMXShareItemLoader::loadItem(QMXShareItemLoader::loadedTypes(),
        QMXFixedShareItemProvider::forLink(QUrl(QStringLiteral("https://example.test/"))), temporary.path(),
        [&link](std::optional<QUrl> url) { link = url; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.has_value(); }, 5000));
    EXPECT_FALSE(link->has_value());
}

TEST_F(QMXShareItemLoaderTest, a_command_line_becomes_one_input_item)
{
    const QString photo = sources.filePath(QStringLiteral("a.jpg"));
    photofixtures::writeFile(photo, "x");
    QMXShareCommandLine commandLine;
    commandLine.arguments = { photo, QUrl::fromLocalFile(photo).toString(), QStringLiteral("https://example.test/page"),
        sources.filePath(QStringLiteral("missing.jpg")) };
    commandLine.standardInputText = QStringLiteral("Typed");
    const QMXShareInputItem item = QMXShareInputItemFromCommandLine(commandLine);
    ASSERT_EQ(item.attachments.size(), 3);
    EXPECT_TRUE(item.attachments[0]->hasItemConformingToTypeIdentifier(types::FileURL));
    EXPECT_TRUE(item.attachments[0]->hasItemConformingToTypeIdentifier(types::Image));
    EXPECT_TRUE(item.attachments[2]->hasItemConformingToTypeIdentifier(types::URL));
    EXPECT_FALSE(item.attachments[2]->hasItemConformingToTypeIdentifier(types::FileURL));
    EXPECT_EQ(item.attributedContentText, QStringLiteral("Typed\nhttps://example.test/page"));
}

} // namespace

// A text file far longer than an entry holds is read only as far as an
// entry's text reaches and comes in cut there, a character at the cut
// never split and never taken for bad text.
TEST_F(QMXShareItemLoaderTest, a_long_text_file_is_read_only_as_far_as_an_entry_holds)
{
    const qsizetype limit = QMEditorEditingDelegate::maximumTextLength;
    struct Case {
        const char* label;
        QByteArray unit; // repeated
        qsizetype unitsEach;
    };
    const Case cases[] = {
        { "ASCII", "a", 1 },
        { "two-byte characters", "\xC3\xA9", 1 },
        { "three-byte characters", "\xE2\x82\xAC", 1 },
        { "pairs", "\xF0\x9F\x98\x80", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An odd start shifts where the cut falls inside a character.
        const QByteArray bytes = "x" + c.unit.repeated(int(2 * limit / c.unitsEach) + 7);
        const QString path = QDir(temporary.path()).filePath(QStringLiteral("long.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        const std::shared_ptr<QMXShareItemProvider> provider = QMXFixedShareItemProvider::forFile(path);
        std::atomic<qint64> readBytes = -1;
        provider->loadItemForTypeIdentifier(
            types::Text, [&](const QVariant& item) { readBytes = item.toByteArray().size(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return readBytes.load() >= 0; }, 10000));
        EXPECT_LE(readBytes.load(), QMUTF8BytesForUnits(limit));

        handOvers = 0;
        QMXShareInputItem item;
        item.attachments.append(provider);
        run(QMXShareItemLoader::create(item, context, temporary.path()));
        ASSERT_TRUE(waitForHandOver());
        ASSERT_TRUE(handedText.has_value());
        const QString expected = QMTextPrefixOfUnits(QString::fromUtf8(bytes), limit);
        EXPECT_EQ(handedText->size(), expected.size());
        EXPECT_LE(handedText->size(), limit);
        EXPECT_GE(handedText->size(), limit - 1);
        EXPECT_TRUE(*handedText == expected);
    }
}
