// Reading and writing the photo pipeline's camera metadata through Exiv2, limited to the tags of
// its table; in its own library, loaded on first use.
#include "platform/images/exif/ExifCodec.h"

#include "platform/images/ImageMetadataKeys.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>

namespace platform::exifcodec {

namespace {

namespace keys = imagekeys;

// How a tag's value appears in the dictionary.
enum class ExifValueKind { Text, Integer, Real, IntegerList, Degrees };

// One row ties a dictionary entry to an exiv2 tag. It holds the addresses of the key strings, not
// copies, so building the table does not depend on those strings having been constructed first.
struct ExifTagMapping {
    const QString* group; // nullptr: the top level
    const QString* name;
    const char* exivKey;
    ExifValueKind kind;
};

// Both directions run over this table: dictionaryFromExifData for reading and writeJPEGMetadata
// for writing. A new row therefore makes a tag readable and writable at once, and its kind must
// suit the type exiv2 gives the tag.
const ExifTagMapping kExifTagMappings[] = {
    { nullptr, &keys::Orientation, "Exif.Image.Orientation", ExifValueKind::Integer },
    { &keys::TIFF, &keys::DateTime, "Exif.Image.DateTime", ExifValueKind::Text },
    { &keys::TIFF, &keys::Make, "Exif.Image.Make", ExifValueKind::Text },
    { &keys::TIFF, &keys::Model, "Exif.Image.Model", ExifValueKind::Text },
    { &keys::Exif, &keys::DateTimeOriginal, "Exif.Photo.DateTimeOriginal", ExifValueKind::Text },
    { &keys::Exif, &keys::DateTimeDigitized, "Exif.Photo.DateTimeDigitized", ExifValueKind::Text },
    { &keys::Exif, &keys::SubsecTimeOriginal, "Exif.Photo.SubSecTimeOriginal", ExifValueKind::Text },
    { &keys::Exif, &keys::ExposureProgram, "Exif.Photo.ExposureProgram", ExifValueKind::Integer },
    { &keys::Exif, &keys::ExposureTime, "Exif.Photo.ExposureTime", ExifValueKind::Real },
    { &keys::Exif, &keys::FNumber, "Exif.Photo.FNumber", ExifValueKind::Real },
    { &keys::Exif, &keys::FocalLength, "Exif.Photo.FocalLength", ExifValueKind::Real },
    { &keys::Exif, &keys::LensMake, "Exif.Photo.LensMake", ExifValueKind::Text },
    { &keys::Exif, &keys::LensModel, "Exif.Photo.LensModel", ExifValueKind::Text },
    { &keys::Exif, &keys::ISOSpeedRatings, "Exif.Photo.ISOSpeedRatings", ExifValueKind::IntegerList },
    { &keys::Exif, &keys::ExposureBiasValue, "Exif.Photo.ExposureBiasValue", ExifValueKind::Real },
    { &keys::GPS, &keys::Latitude, "Exif.GPSInfo.GPSLatitude", ExifValueKind::Degrees },
    { &keys::GPS, &keys::LatitudeRef, "Exif.GPSInfo.GPSLatitudeRef", ExifValueKind::Text },
    { &keys::GPS, &keys::Longitude, "Exif.GPSInfo.GPSLongitude", ExifValueKind::Degrees },
    { &keys::GPS, &keys::LongitudeRef, "Exif.GPSInfo.GPSLongitudeRef", ExifValueKind::Text },
    { &keys::GPS, &keys::Altitude, "Exif.GPSInfo.GPSAltitude", ExifValueKind::Real },
    { &keys::GPS, &keys::AltitudeRef, "Exif.GPSInfo.GPSAltitudeRef", ExifValueKind::Integer },
    { &keys::GPS, &keys::DateStamp, "Exif.GPSInfo.GPSDateStamp", ExifValueKind::Text },
    { &keys::GPS, &keys::ImgDirection, "Exif.GPSInfo.GPSImgDirection", ExifValueKind::Real },
    { &keys::GPS, &keys::ImgDirectionRef, "Exif.GPSInfo.GPSImgDirectionRef", ExifValueKind::Text },
    { &keys::GPS, &keys::Speed, "Exif.GPSInfo.GPSSpeed", ExifValueKind::Real },
    { &keys::GPS, &keys::SpeedRef, "Exif.GPSInfo.GPSSpeedRef", ExifValueKind::Text },
    { &keys::GPS, &keys::HPositioningError, "Exif.GPSInfo.GPSHPositioningError", ExifValueKind::Real },
};

// The log level is a process-wide setting of exiv2, so setting it once is enough. Each entry point
// calls this before it parses anything.
void muteExivLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// A zero denominator gives 0 instead of a division by zero: 28/10 reads as 2.8, 0/0 as 0. The
// index must be below the datum's count.
double exifRationalValue(const Exiv2::Exifdatum& datum, long index)
{
    const Exiv2::Rational value = datum.toRational(index);
    return value.second == 0 ? 0.0 : double(value.first) / double(value.second);
}

// An invalid QVariant means that there is no value, and the caller then leaves the key out.
QVariant exifDatumValue(const Exiv2::Exifdatum& datum, ExifValueKind kind)
{
    if (datum.count() == 0)
        return {};
    switch (kind) {
    case ExifValueKind::Text: {
        QString text = QString::fromStdString(datum.toString());
        // Text fields may be padded with zero characters, which would otherwise stay in the
        // QString and spoil comparisons.
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }
    case ExifValueKind::Integer:
        return qlonglong(datum.toLong(0));
    case ExifValueKind::Real:
        return exifRationalValue(datum, 0);
    case ExifValueKind::IntegerList: {
        QVariantList values;
        for (long i = 0; i < long(datum.count()); ++i)
            values.append(qlonglong(datum.toLong(i)));
        return values;
    }
    case ExifValueKind::Degrees: {
        // Degrees, minutes and seconds are divided by 1, 60 and 3600: 48, 51, 30 gives 48 + 0.85 +
        // 0.00833, about 48.8583. Missing parts count as zero, and parts after the third are
        // ignored. The result has no sign; the hemisphere is in the matching Ref entry.
        double degrees = 0;
        double unit = 1;
        for (long i = 0; i < long(datum.count()) && i < 3; ++i, unit *= 60)
            degrees += exifRationalValue(datum, i) / unit;
        return degrees;
    }
    }
    return {};
}

QVariantMap dictionaryFromExifData(const Exiv2::ExifData& exif)
{
    QVariantMap result;
    for (const ExifTagMapping& mapping : kExifTagMappings) {
        const auto found = exif.findKey(Exiv2::ExifKey(mapping.exivKey));
        if (found == exif.end())
            continue;
        const QVariant value = exifDatumValue(*found, mapping.kind);
        if (!value.isValid())
            continue;
        if (!mapping.group) {
            result.insert(*mapping.name, value);
            continue;
        }
        // value() returns a copy, so the extended group has to be inserted again or the new entry
        // would be lost. A group first appears with its first value, which is why empty groups are
        // never present.
        QVariantMap group = result.value(*mapping.group).toMap();
        group.insert(*mapping.name, value);
        result.insert(*mapping.group, group);
    }
    return result;
}

// A rational text "n/d" close to `value`; the denominator keeps six decimals
// of a coordinate and stays within 32 bits.
std::string exifRationalText(double value, bool allowNegative)
{
    // Unsigned tags cannot hold a sign, so only the magnitude is written: -12.5 becomes 12.5. For
    // an altitude, the side of sea level is carried by AltitudeRef.
    if (!allowNegative)
        value = std::fabs(value);
    // Whole numbers are written exactly, so 50 becomes "50/1". The bound of 2e9 stays below the
    // largest signed 32-bit value, 2147483647.
    if (value == std::floor(value) && std::fabs(value) < 2e9)
        return std::to_string(qlonglong(value)) + "/1";
    // The denominator shrinks until the numerator fits: 2.8 becomes "2800000/1000000", while
    // 2500.5 would need 2500500000 and becomes "250050000/100000". Larger values thus lose
    // decimals rather than overflow.
    long long denominator = 1000000;
    while (std::fabs(value) * double(denominator) > 2e9 && denominator > 1)
        denominator /= 10;
    return std::to_string(std::llround(value * double(denominator))) + "/" + std::to_string(denominator);
}

// The value text exiv2 reads for `value` as a tag of `kind`.
std::optional<std::string> exifValueText(const QVariant& value, ExifValueKind kind, Exiv2::TypeId type)
{
    // Only signed rational tags, such as the exposure bias, keep a minus sign.
    const bool isSigned = type == Exiv2::signedRational;
    switch (kind) {
    case ExifValueKind::Text:
        return value.toString().toStdString();
    case ExifValueKind::Integer: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // A value that is no integer gives no text, which makes writeJPEGMetadata fail with the
        // tag's name.
        return ok ? std::optional(std::to_string(number)) : std::nullopt;
    }
    case ExifValueKind::Real: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? std::optional(exifRationalText(number, isSigned)) : std::nullopt;
    }
    case ExifValueKind::IntegerList: {
        // A single number is accepted as a list of one, so 400 and a list holding 400 both give
        // "400".
        const QVariantList list = value.canConvert<QVariantList>() ? value.toList() : QVariantList { value };
        std::string text;
        for (const QVariant& item : list) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(item.toLongLong());
        }
        // An empty list has no text form and counts as a value that cannot be written.
        return text.empty() ? std::nullopt : std::optional(text);
    }
    case ExifValueKind::Degrees: {
        bool ok = false;
        // The sign is dropped here and is not turned into a reference; the caller supplies "S" or
        // "W" in the Ref entry.
        const double degrees = std::fabs(value.toDouble(&ok));
        if (!ok)
            return std::nullopt;
        // Whole degrees and minutes, the seconds as a fine rational.
        const double whole = std::floor(degrees);
        // For 10.5078125 the fraction times 60 is 30.46875, so 30 minutes; the remaining 0.46875
        // times 60 is 28.125 seconds. The text is "10/1 30/1 28125000/1000000", which
        // exifDatumValue turns back into the same degrees.
        const double minutes = std::floor((degrees - whole) * 60);
        const double seconds = ((degrees - whole) * 60 - minutes) * 60;
        return exifRationalText(whole, false) + " " + exifRationalText(minutes, false) + " "
            + exifRationalText(seconds, false);
    }
    }
    return std::nullopt;
}

} // namespace

// Exceptions end inside this function and become an empty dictionary, so callers across the
// function table need no exiv2 handling. The same holds for the other readers.
QVariantMap readImageMetadata(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return {};
    muteExivLogging();
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!image.get())
            return {};
        // Opening only identifies the container; the Exif data stays empty until this call.
        image->readMetadata();
        return dictionaryFromExifData(image->exifData());
    } catch (const Exiv2::AnyError&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<int> readImageRating(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return std::nullopt;
    muteExivLogging();
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        const auto found = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
        if (found == xmp.end() || found->count() == 0)
            return std::nullopt;
        // Ratings are whole numbers; some tools write "5.0".
        const double rating = QString::fromStdString(found->toString()).toDouble();
        // Values outside -1 to 5 count as no rating. The cast below drops a fraction, so "5.0"
        // gives 5 and "4.5" gives 4.
        if (rating < -1 || rating > 5)
            return std::nullopt;
        return int(rating);
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The block has no image container around it, so it goes directly to the Exif parser instead of
// ImageFactory.
QVariantMap readExifBlock(const QByteArray& tiffBlock)
{
    if (tiffBlock.isEmpty())
        return {};
    muteExivLogging();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(
            exif, reinterpret_cast<const Exiv2::byte*>(tiffBlock.constData()), uint32_t(tiffBlock.size()));
        return dictionaryFromExifData(exif);
    } catch (const Exiv2::AnyError&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

// Builds a fresh set of tags from `metadata`, then rewrites the JPEG in memory and returns the
// result as new bytes. One value that cannot be converted stops the whole write, so the caller
// never gets a partly tagged picture.
QMResult<QByteArray> writeJPEGMetadata(const QByteArray& jpeg, const QVariantMap& metadata)
{
    muteExivLogging();
    const auto failure = [](const QString& why) {
        return QMError::withDescription(
            QMCocoaErrorDomain, QMFileWriteUnknownError, QStringLiteral("Cannot write image metadata: ") + why);
    };
    try {
        auto image
            = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
        // This catches images of another known type, such as a PNG. Bytes of no known type make
        // open() throw and are reported by the handlers below.
        if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg)
            return failure(QStringLiteral("not a JPEG"));
        // The set starts empty and the old metadata is not read, so tags missing from `metadata`
        // do not survive.
        Exiv2::ExifData exif;
        for (const ExifTagMapping& mapping : kExifTagMappings) {
            // Rows without a group look in the top level itself. A missing group gives an empty
            // map, and its rows are skipped.
            const QVariantMap group = mapping.group ? metadata.value(*mapping.group).toMap() : metadata;
            const auto found = group.constFind(*mapping.name);
            if (found == group.constEnd() || !found->isValid())
                continue;
            const Exiv2::ExifKey key(mapping.exivKey);
            // The type exiv2 prescribes for the tag decides both whether a sign is kept and how
            // the text is parsed below.
            const Exiv2::TypeId type = key.defaultTypeId();
            const std::optional<std::string> text = exifValueText(*found, mapping.kind, type);
            if (!text)
                return failure(*mapping.name);
            // release() hands the value from exiv2's own pointer type to the unique_ptr. add()
            // below stores a clone, so this one is freed at the end of each round.
            std::unique_ptr<Exiv2::Value> value(Exiv2::Value::create(type).release());
            if (value->read(*text) != 0)
                return failure(*mapping.name);
            exif.add(key, value.get());
        }
        // Clearing has to come before setExifData, or it would remove the new tags too. It also
        // drops other metadata such as XMP and the comment.
        image->clearMetadata();
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // The position after writing is not at the start, so without this seek the read could miss
        // the beginning of the file.
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf buffer = io.read(long(io.size()));
        // The bytes are copied into the result, because `buffer` frees its memory on return.
        return QByteArray(reinterpret_cast<const char*>(buffer.pData_), qsizetype(buffer.size_));
    } catch (const Exiv2::AnyError& error) {
        return failure(QString::fromStdString(error.what()));
    } catch (const std::exception& error) {
        return failure(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace platform::exifcodec

#pragma GCC diagnostic pop

namespace {

// The entries are matched by position, so their order must follow the fields of ExifFunctions. The
// first two have the same signature, and swapping them would still compile.
const platform::ExifFunctions exportedExifFunctions = {
    &platform::exifcodec::readImageMetadata,
    &platform::exifcodec::readExifBlock,
    &platform::exifcodec::readImageRating,
    &platform::exifcodec::writeJPEGMetadata,
};

} // namespace

// C linkage keeps the name unmangled and default visibility exports it; both are needed for the
// dlsym lookup in ExifMetadata.cpp, which uses this exact name. The table is static, so the
// pointer stays valid while the library is loaded.
extern "C" __attribute__((visibility("default"))) const platform::ExifFunctions* qm_platform_exif_functions()
{
    return &exportedExifFunctions;
}
