// The sheets after a legacy import: the summary's sentences, Show Errors
// handing over to the errors sheet, the errors table, the disclosure, and
// the damaged entries (with their photos) copied into a new folder.

#include "Quillmark/Migration/tests/ImportTestFixture.h"

#include "Quillmark/Migration/QMXDataMigrationErrorsSheetController.h"
#include "Quillmark/Migration/QMXDataMigrationFinishedSheetController.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace importuitest;

namespace {

QMError failure(const QString& text)
{
    return QMError::fromRecord(QStringLiteral("test"), 1, { { QMLocalizedDescriptionKey, text } });
}

class MigrationResults : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        package = QDir(folder).filePath(QStringLiteral("Old.quillmark"));
        QDir().mkpath(package + QStringLiteral("/entries"));
        QDir().mkpath(package + QStringLiteral("/photos"));
        QMXDataMigrationErrorsSheetController::setRevealer([this](const QUrl& shown, const QUrl& root) {
            revealed.append({ shown, root });
        });
    }
    void TearDown() override
    {
        QMXDataMigrationErrorsSheetController::setRevealer({});
        ImportFixture::TearDown();
    }
    QUrl entryFile(const QString& id, const QByteArray& bytes)
    {
        return QUrl::fromLocalFile(writeFile(QStringLiteral("Old.quillmark/entries/%1.qmentry").arg(id), bytes));
    }
    static QStringList namesIn(const QString& path)
    {
        return QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QString package;
    QList<std::pair<QUrl, QUrl>> revealed;
};

TEST_F(MigrationResults, the_summary_says_what_came_in_and_what_did_not)
{
    const struct {
        const char* name;
        qint64 entries, photos, duplicates;
        int errors;
        QString text;
    } cases[] = {
        { "clean", 12, 3, 0, 0, "12 entries and 3 photos have been imported." },
        { "all_three", 12, 3, 2, 1,
            "12 entries and 3 photos have been imported. 2 additional duplicate entries were detected and not "
            "imported. "
            "1 entry had errors and could not be imported." },
        { "one_of_each", 1, 1, 1, 1,
            "1 entry and 1 photo have been imported. 1 additional duplicate entry was "
            "detected and not imported. 1 entry had errors and could not be imported." },
        { "errors_only", 0, 0, 0, 4,
            "0 entries and 0 photos have been imported. 4 entries had errors and could not "
            "be imported." },
    };
    for (const auto& c : cases) {
        QMXDataMigrationFinishedSheetController sheet(window.get());
        sheet.importedEntriesCount = c.entries;
        sheet.importedPhotosCount = c.photos;
        sheet.ignoredDuplicateCount = c.duplicates;
        for (int i = 0; i < c.errors; ++i)
            sheet.entryErrors.insert(QUrl::fromLocalFile(QStringLiteral("/x/%1.qmentry").arg(i)), failure("bad"));
        ASSERT_TRUE(sheet.beginSheet(window.get()));
        settle();
        EXPECT_EQ(sheet.importFinishedLabel()->text(), c.text) << c.name;
        EXPECT_EQ(sheet.showErrorsButton()->isVisibleTo(&sheet), c.errors > 0) << c.name;
        sheet.clickedOK();
        settle();
    }
}

TEST_F(MigrationResults, show_errors_ends_the_summary_with_1_and_opens_the_errors_sheet)
{
    auto* finished = new QMXDataMigrationFinishedSheetController(window.get());
    finished->importedEntriesCount = 1;
    finished->entryErrors.insert(entryFile(QStringLiteral("E1"), "x"), failure("unreadable"));
    QList<platform::ModalResponse> ended;
    ASSERT_TRUE(finished->beginSheet(window.get(), [&](platform::ModalResponse code) { ended.append(code); }));
    settle();
    QTest::mouseClick(finished->showErrorsButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ended, (QList<platform::ModalResponse> { platform::ModalResponseOK }));
    auto* errors
        = qobject_cast<QMXDataMigrationErrorsSheetController*>(platform::SheetPresenter::attachedSheet(window.get()));
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(errors->errorsByURL().size(), 1);
    EXPECT_EQ(errors->headerTextField()->text(), QStringLiteral("1 entries could not be imported"));
    errors->clickedDontSave();
    settle();
    EXPECT_EQ(platform::SheetPresenter::attachedSheet(window.get()), nullptr);
    delete finished;
}

TEST_F(MigrationResults, the_table_lists_failed_entries_by_file_name_with_their_errors)
{
    QMXDataMigrationErrorsSheetController sheet(window.get());
    QHash<QUrl, QMError> errors;
    errors.insert(entryFile(QStringLiteral("C3"), "c"), failure("third"));
    errors.insert(entryFile(QStringLiteral("A1"), "a"), failure("first"));
    errors.insert(entryFile(QStringLiteral("B2"), "b"), failure("second"));
    sheet.setErrorsByURL(errors);
    ASSERT_EQ(sheet.table()->rowCount(), 3);
    const char* rows[][2] = { { "A1", "first" }, { "B2", "second" }, { "C3", "third" } };
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(sheet.table()->item(row, 0)->text(), QString::fromUtf8(rows[row][0]));
        EXPECT_EQ(sheet.table()->item(row, 1)->text(), QString::fromUtf8(rows[row][1]));
    }
    EXPECT_EQ(sheet.headerTextField()->text(), QStringLiteral("3 entries could not be imported"));
}

TEST_F(MigrationResults, the_disclosure_shuts_the_details_to_10_and_opens_them_again)
{
    QMXDataMigrationErrorsSheetController sheet(window.get());
    const int expanded = int(sheet.expandedErrorsBoxHeight());
    EXPECT_GT(expanded, 10);
    EXPECT_EQ(sheet.errorsBox()->title(), QStringLiteral("Hide Details"));
    QTest::mouseClick(sheet.errorDisclosureButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.errorsBox()->height(), 10);
    EXPECT_EQ(sheet.errorsBox()->maximumHeight(), 10);
    EXPECT_EQ(sheet.errorsBox()->title(), QStringLiteral("Show Details"));
    QTest::mouseClick(sheet.errorDisclosureButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.errorsBox()->maximumHeight(), expanded);
    EXPECT_EQ(sheet.errorsBox()->title(), QStringLiteral("Hide Details"));
}

TEST_F(MigrationResults, damaged_entries_and_their_photos_are_copied_into_a_new_numbered_folder)
{
    writeFile(QStringLiteral("Old.quillmark/photos/WITHPHOTO.jpg"), "jpeg bytes");
    QHash<QUrl, QMError> errors;
    errors.insert(entryFile(QStringLiteral("WITHPHOTO"), "<plist>one</plist>"), failure("one"));
    errors.insert(entryFile(QStringLiteral("NOPHOTO"), "<plist>two</plist>"), failure("two"));
    // A failed entry whose file is gone contributes nothing.
    errors.insert(QUrl::fromLocalFile(package + QStringLiteral("/entries/GONE.qmentry")), failure("three"));
    QMXDataMigrationErrorsSheetController sheet(window.get());
    sheet.setErrorsByURL(errors);
    EXPECT_EQ(
        sheet.photoURLs(), (QList<QUrl> { QUrl::fromLocalFile(package + QStringLiteral("/photos/WITHPHOTO.jpg")) }));

    const QString target = QDir(folder).filePath(QStringLiteral("Saved"));
    QDir().mkpath(target);
    const QUrl first = sheet.saveFilesToNewDirectoryInsideURL(QUrl::fromLocalFile(target));
    EXPECT_EQ(first.toLocalFile(), target + QStringLiteral("/Damaged entries"));
    EXPECT_EQ(namesIn(first.toLocalFile()),
        (QStringList { "NOPHOTO.qmentry.txt", "WITHPHOTO.jpg", "WITHPHOTO.qmentry.txt" }));
    EXPECT_EQ(
        bytesOf(first.toLocalFile() + QStringLiteral("/WITHPHOTO.qmentry.txt")), QByteArray("<plist>one</plist>"));
    EXPECT_EQ(bytesOf(first.toLocalFile() + QStringLiteral("/WITHPHOTO.jpg")), QByteArray("jpeg bytes"));

    const QUrl second = sheet.saveFilesToNewDirectoryInsideURL(QUrl::fromLocalFile(target));
    EXPECT_EQ(second.toLocalFile(), target + QStringLiteral("/Damaged entries (1)"));
    EXPECT_EQ(namesIn(second.toLocalFile()).size(), 3);

    // With only the numbered one left, the plain name is free again.
    QDir(first.toLocalFile()).removeRecursively();
    EXPECT_EQ(sheet.saveFilesToNewDirectoryInsideURL(QUrl::fromLocalFile(target)).toLocalFile(),
        target + QStringLiteral("/Damaged entries"));
}

TEST_F(MigrationResults, save_writes_reveals_and_ends_with_1_and_dont_save_ends_with_0)
{
    QHash<QUrl, QMError> errors;
    errors.insert(entryFile(QStringLiteral("E1"), "x"), failure("bad"));
    const QString target = QDir(folder).filePath(QStringLiteral("Chosen"));
    QDir().mkpath(target);
    const struct {
        const char* name;
        std::function<void(QMXDataMigrationErrorsSheetController&)> act;
        platform::ModalResponse code;
        int reveals;
    } cases[] = {
        { "save", [&](auto& sheet) { sheet.saveConfirmedWithURL(QUrl::fromLocalFile(target)); }, 1, 1 },
        { "empty_choice", [](auto& sheet) { sheet.saveConfirmedWithURL(QUrl()); }, 1, 0 },
        { "dont_save", [](auto& sheet) { QTest::mouseClick(sheet.dontSaveButton(), Qt::LeftButton); }, 0, 0 },
    };
    for (const auto& c : cases) {
        revealed.clear();
        QMXDataMigrationErrorsSheetController sheet(window.get());
        sheet.setErrorsByURL(errors);
        QList<platform::ModalResponse> ended;
        ASSERT_TRUE(sheet.beginSheet(window.get(), [&](platform::ModalResponse code) { ended.append(code); }));
        settle();
        c.act(sheet);
        settle();
        EXPECT_EQ(ended, (QList<platform::ModalResponse> { c.code })) << c.name;
        ASSERT_EQ(revealed.size(), c.reveals) << c.name;
        if (c.reveals) {
            EXPECT_EQ(revealed.first().first.toLocalFile(), target + QStringLiteral("/Damaged entries"));
            EXPECT_EQ(revealed.first().second.toLocalFile(), target);
        }
    }
}

TEST_F(MigrationResults, save_asks_for_a_folder_over_the_sheet_and_a_cancelled_panel_keeps_it)
{
    QMXDataMigrationErrorsSheetController sheet(window.get());
    QList<platform::ModalResponse> ended;
    ASSERT_TRUE(sheet.beginSheet(window.get(), [&](platform::ModalResponse code) { ended.append(code); }));
    settle();
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    settle();
    auto* panel = qobject_cast<QFileDialog*>(platform::SheetPresenter::attachedSheet(&sheet));
    ASSERT_NE(panel, nullptr);
    // The desktop's own chooser, asked for a folder.
    EXPECT_FALSE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Select"));
    panel->reject();
    settle();
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(sheet.isSheetOpen());
}

} // namespace
