// The HEIF reader over libheif, in its own library loaded on first use.
#include "platform/images/heif/HeifCodec.h"

#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace platform::heifcodec {

namespace {

// Answers four questions about HEIF bytes through libheif: whether the type is readable, how large
// the primary picture is, what its pixels are and which Exif block it carries. The last three each
// open the bytes afresh through openHeifPrimary and drop the context on return, so calls share no
// state. Failure shows as nullopt, a null image or an empty array, without a reason. The functions
// leave the library through one constant table of pointers, and the deleters free libheif's C
// objects on early returns too.
struct HeifContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// The context must outlive the handle; both are kept together.
struct HeifPrimary {
    // Members are destroyed in reverse order of declaration, so the handle goes first; swapping
    // these two lines would break that.
    std::unique_ptr<heif_context, HeifContextDeleter> context;
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle;
};

// The result points into `bytes`, so the caller must keep them alive and unchanged while it uses
// it. Empty or unreadable input and a file without a primary image all give nullopt.
std::optional<HeifPrimary> openHeifPrimary(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    HeifPrimary primary;
    primary.context.reset(heif_context_alloc());
    if (!primary.context)
        return std::nullopt;
    // The bytes outlive every use of the context within these functions.
    heif_error error = heif_context_read_from_memory_without_copy(
        primary.context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(primary.context.get(), &handle);
    if (error.code != heif_error_Ok || !handle)
        return std::nullopt;
    primary.handle.reset(handle);
    return primary;
}

} // namespace

std::optional<QSize> pixelSize(const QByteArray& bytes)
{
    const std::optional<HeifPrimary> primary = openHeifPrimary(bytes);
    if (!primary)
        return std::nullopt;
    // Only the handle is asked, so the size costs no pixel decoding.
    return QSize(
        heif_image_handle_get_width(primary->handle.get()), heif_image_handle_get_height(primary->handle.get()));
}

QImage decode(const QByteArray& bytes)
{
    const std::optional<HeifPrimary> primary = openHeifPrimary(bytes);
    if (!primary)
        return {};
    heif_image* decoded = nullptr;
    // Interleaved RGBA yields a single plane of four bytes a pixel, the layout that
    // Format_RGBA8888 names below; change the two together.
    const heif_error error = heif_decode_image(
        primary->handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok || !decoded)
        return {};
    std::unique_ptr<heif_image, HeifImageDeleter> image(decoded);
    // Rows may be padded, so QImage gets libheif's stride instead of width * 4.
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    // copy() detaches from libheif's buffer before it is released.
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}

QByteArray exifBlock(const QByteArray& bytes)
{
    const std::optional<HeifPrimary> primary = openHeifPrimary(bytes);
    if (!primary)
        return {};
    const int count = heif_image_handle_get_number_of_metadata_blocks(primary->handle.get(), "Exif");
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(primary->handle.get(), "Exif", ids.data(), count);
    const size_t size = heif_image_handle_get_metadata_size(primary->handle.get(), ids[0]);
    // The first four bytes are the offset field, so a block this short holds no Exif data.
    if (size <= 4)
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(primary->handle.get(), ids[0], block.data()).code != heif_error_Ok)
        return {};
    // A big-endian offset from the end of this field to the TIFF header.
    const auto* raw = reinterpret_cast<const unsigned char*>(block.constData());
    const quint32 offset = (quint32(raw[0]) << 24) | (quint32(raw[1]) << 16) | (quint32(raw[2]) << 8) | raw[3];
    // With offset 6 and a block of 100 bytes, 10 < 100 passes and the 90 bytes from index 10 are
    // returned; offset 96 reaches 100 and gives an empty result.
    if (qsizetype(offset) + 4 >= block.size())
        return {};
    return block.mid(4 + qsizetype(offset));
}

bool isSupportedFileType(const QByteArray& bytes)
{
    // At most 64 bytes are examined and "maybe" counts as supported, so true does not promise that
    // decode succeeds.
    const int length = int(qMin<qsizetype>(bytes.size(), 64));
    const heif_filetype_result result
        = heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()), length);
    return result == heif_filetype_yes_supported || result == heif_filetype_maybe;
}

} // namespace platform::heifcodec

namespace {

// Filled by position: the order must follow the fields of HeifFunctions.
const platform::HeifFunctions exportedHeifFunctions = {
    &platform::heifcodec::isSupportedFileType,
    &platform::heifcodec::pixelSize,
    &platform::heifcodec::decode,
    &platform::heifcodec::exifBlock,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const platform::HeifFunctions* qm_platform_heif_functions()
{
    return &exportedHeifFunctions;
}
