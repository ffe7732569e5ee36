// What a pasteboard item holds, image, audio, video, PDF or text, and its image as entry image
// data.
#include "QMXKit/Pasteboard/QMXPasteboardItemReading.h"

#include "QMXKit/Pasteboard/QMXPasteboardImageRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardReading.h"

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/uniformtypes/TypeIdentifiers.h"

namespace {

// Answers whether a pasteboard item holds a given kind of content by looking in two places: the
// file its URL names and the types the item itself offers. The two helpers at the top do one
// lookup each, and the image, audio, video and PDF checks build on them. Fetching image bytes is
// separate: it tries one source after another and moves on when a source yields nothing. No state
// is kept between calls, so each question reads the item again.
bool fileConformsTo(const platform::PasteboardItem& item, const QString& type)
{
    const std::optional<QUrl> file = item.fileURL();
    if (!file)
        return false;
    const std::optional<QString> fileType = platform::typeOfFile(file->toLocalFile());
    return fileType && platform::typeConformsTo(*fileType, type);
}

bool offersConforming(const platform::PasteboardItem& item, const QString& type)
{
    for (const QString& offered : item.types())
        if (platform::typeConformsTo(offered, type))
            return true;
    return false;
}

} // namespace

bool QMXPasteboardItemReading::hasRetrievableImage(const platform::Pasteboard& pasteboard)
{
    for (const platform::PasteboardItem& item : pasteboard.items())
        if (hasRetrievableImage(item))
            return true;
    return false;
}

bool QMXPasteboardItemReading::hasRetrievableImage(const platform::PasteboardItem& item)
{
    if (fileConformsTo(item, UTTypeImage))
        return true;
    // The file URL type is skipped because a file of any kind offers it, and the file itself was
    // judged above. Only the general image type is widened by conformance: an item offering just
    // public.png passes through UTTypeImage, while other listed types rest on hasType alone.
    for (const QString& type : QMXPasteboardImageRetriever::retrievableImageDataTypes())
        if (type != UTTypeFileURL
            && (item.hasType(type) || (type == UTTypeImage && offersConforming(item, UTTypeImage))))
            return true;
    return false;
}

bool QMXPasteboardItemReading::hasRetrievableAudio(const platform::PasteboardItem& item)
{
    return offersConforming(item, UTTypeAudio) || fileConformsTo(item, UTTypeAudio);
}

bool QMXPasteboardItemReading::hasRetrievableVideo(const platform::PasteboardItem& item)
{
    return offersConforming(item, UTTypeMovie) || fileConformsTo(item, UTTypeMovie);
}

bool QMXPasteboardItemReading::hasRetrievablePDF(const platform::PasteboardItem& item)
{
    // Text types stand ahead of PDF in the list, so an item that offers both is not taken for a
    // PDF by its data and can still pass only by its file.
    if (item.availableType({ UTTypeText, platform::TypeIdentifier::UTF8PlainText, UTTypePDF }) == UTTypePDF)
        return true;
    return fileConformsTo(item, UTTypePDF);
}

bool QMXPasteboardItemReading::hasRetrievableText(const platform::PasteboardItem& item)
{
    return item.hasType(platform::TypeIdentifier::UTF8PlainText);
}

bool QMXPasteboardItemReading::hasRetrievableRichText(const platform::PasteboardItem& item)
{
    if (item.hasType(qmArchivedAttributedString()) || item.hasType(UTTypeFlatRTFD))
        return true;
    const std::optional<QUrl> file = item.fileURL();
    // The package is really read here, so a folder with neither text nor attachments answers no.
    return file && QMRTFDText::fromPackageURL(*file).has_value();
}

std::optional<QByteArray> QMXPasteboardItemReading::processedImageFromDataForType(
    const platform::PasteboardItem& item, const QString& type)
{
    const QByteArray data = item.dataForType(type);
    if (data.isEmpty())
        return std::nullopt;
    return QMPhotoProcessor::entryImageDataForImageData(data);
}

std::optional<QByteArray> QMXPasteboardItemReading::retrieveProcessedImageData(const platform::PasteboardItem& item)
{
    if (const std::optional<QUrl> file = item.fileURL())
        if (std::optional<QByteArray> data = QMPhotoProcessor::entryImageDataForImageFile(*file))
            return data;
    if (item.hasType(UTTypeJPEG))
        if (std::optional<QByteArray> data = processedImageFromDataForType(item, UTTypeJPEG))
            return data;
    // Follows the item's own order of types. A type whose bytes are empty or cannot be processed
    // does not end the search; the next image type gets its turn.
    for (const QString& type : item.types())
        if (platform::typeConformsTo(type, UTTypeImage))
            if (std::optional<QByteArray> data = processedImageFromDataForType(item, type))
                return data;
    return std::nullopt;
}
