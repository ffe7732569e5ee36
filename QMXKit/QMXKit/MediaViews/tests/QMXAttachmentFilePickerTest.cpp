// The attachment file picker: the accepted extensions, and a panel taking one file of those kinds.
#include "QMXKit/MediaViews/QMXAttachmentFilePicker.h"

#include <QFileDialog>

#include <gtest/gtest.h>

TEST(QMXAttachmentFilePicker, pictures_then_the_eight_media_extensions)
{
    const QStringList types = QMXAttachmentFilePicker::permissableFileTypes();
    // There must be at least one picture type ahead of the eight, and the mid() below needs a
    // start that is not negative.
    ASSERT_GT(types.size(), 8);
    EXPECT_EQ(types.mid(types.size() - 8), QStringList({ "mov", "m4v", "mp4", "m4a", "wav", "flac", "mp3", "pdf" }));
    EXPECT_TRUE(types.contains(QStringLiteral("public.png")));
    EXPECT_TRUE(types.contains(QStringLiteral("public.jpeg")));
    // Equal first and last positions mean one occurrence. Both would be -1 for a missing type,
    // which the contains() check above rules out.
    EXPECT_EQ(types.indexOf(QStringLiteral("public.png")), types.lastIndexOf(QStringLiteral("public.png")));
}

TEST(QMXAttachmentFilePicker, the_panel_takes_one_file_of_those_kinds_and_no_folder)
{
    // Made without a parent, so the test has to delete the panel itself.
    std::unique_ptr<QFileDialog> dialog(QMXAttachmentFilePicker::photoPickerPanel(nullptr));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose Photo"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile) << "one file unless the caller allows more";
    // Joined into one string, so it does not matter which of the filters holds a pattern.
    const QString filter = dialog->nameFilters().join(QLatin1Char(' '));
    for (const char* pattern : { "*.png", "*.jpg", "*.mov", "*.m4a", "*.flac", "*.pdf" })
        EXPECT_TRUE(filter.contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_FALSE(filter.contains(QStringLiteral("*.txt")));
    // Searched with its brackets, as a bare * is also part of patterns such as *.png.
    EXPECT_FALSE(filter.contains(QStringLiteral("(*)"))) << "not every file";
    dialog->setFileMode(QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
}
