// Picking media files to attach: the accepted kinds and the "Choose Photo" open dialog.
#include "QMXKit/MediaViews/QMXAttachmentFilePicker.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

namespace {

// Supplies what a dialog for picking attachments needs: the accepted types, the matching file-name
// patterns and the configured dialog. Picture formats are asked of Qt's image readers on each
// call, so both lists follow the installed image plugins, while sound, film and PDF kinds come
// from one fixed list shared by the two functions. The dialog takes its filter from the pattern
// list.
const QStringList& mediaExtensions()
{
    static const QStringList extensions { QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("mp4"),
        QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("mp3"),
        QStringLiteral("pdf") };
    return extensions;
}

} // namespace

QStringList QMXAttachmentFilePicker::permissableFileTypes()
{
    QStringList types;
    // Several MIME types can map to one identifier and some may map to none, so repeats and blanks
    // are dropped here.
    for (const QByteArray& mime : QImageReader::supportedMimeTypes()) {
        const std::optional<QString> type = platform::typeForMimeType(QString::fromLatin1(mime));
        if (type && !types.contains(*type))
            types.append(*type);
    }
    return types + mediaExtensions();
}

QStringList QMXAttachmentFilePicker::permissableFilePatterns()
{
    // Formats are lower-cased before the duplicate test, so "PNG" and "png" would give a single
    // "*.png".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    }
    for (const QString& extension : mediaExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    return patterns;
}

QFileDialog* QMXAttachmentFilePicker::photoPickerPanel(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent,
        QMXKitLocalizedString(
            QStringLiteral("Choose Photo"), QStringLiteral("Title of file picker for choosing a photo.")),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    // Qt reads the patterns from the parentheses, separated by spaces, as in "Photos (*.png
    // *.mov)".
    dialog->setNameFilter(QMXKitLocalizedString(QStringLiteral("Photos, Videos, Audio and PDFs")) + QStringLiteral(" (")
        + permissableFilePatterns().join(QLatin1Char(' ')) + QLatin1Char(')'));
    return dialog;
}
