// The photo, audio and video moments: strict fields, updating or creating their attachments, clones
// and coding.
#include "core/sync/WebRecords/Moments/QMWebMomentKinds.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Types/QMMIMETypes.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"

#include <limits>

namespace {

// Moves photo, audio and video facts between local attachments, moments and JSON. Building from an
// attachment and reading from JSON both fill the same optional fields; update then writes them to
// an attachment, and createAttachment supplies a new one to write to. Each kind handles its own
// fields and leaves the shared ones to the base through initWithAttachment, updateBase,
// decodeBase, encodeBase and baseEqual. The helpers at the top translate between the two sides:
// null text to absent, and 64-bit wire dimensions to the 32-bit ones attachments store.
std::optional<QString> kindOptionalText(const QString& value)
{
    // Tests for null, not for empty: a title of "" stays a present, empty value, while a null one
    // becomes absent.
    if (value.isNull())
        return std::nullopt;
    return value;
}

template <typename T> std::optional<qint64> kindOptionalWide(const std::optional<T>& value)
{
    if (!value)
        return std::nullopt;
    return static_cast<qint64>(*value);
}

// A pixel dimension as the attachment stores it; one beyond its range is no
// dimension at all rather than a wrapped one.
std::optional<qint32> kindOptionalNarrow(const std::optional<qint64>& value)
{
    // With a limit of 2147483647, a width of 3000000000 comes back absent, so update clears the
    // stored width; a width of 1920 passes unchanged.
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

// Numbers compare by value: 2 and 2.0 are the same duration.
bool kindSameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    // Two absent numbers are the same, but absent and 0.0 are not, so a duration of zero is kept
    // apart from no duration.
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace

// ---- Image ----------------------------------------------------------------

QMWebImage::QMWebImage(QMPhoto& photo)
{
    isSketch = photo.isSketch();
    filename = kindOptionalText(photo.filename());
    width = kindOptionalWide(photo.width());
    height = kindOptionalWide(photo.height());
    initWithAttachment(photo);
}

void QMWebImage::update(QMAttachment* attachment)
{
    // The cast gives null both for a null attachment and for one of another class, so this one
    // test covers both before anything is written.
    auto* photo = dynamic_cast<QMPhoto*>(attachment);
    if (!photo)
        return;
    using Helpers = QMManagedObjectHelpers;
    Helpers::updateIfNotEqual(*photo, &QMPhoto::width, &QMPhoto::setWidth, kindOptionalNarrow(width));
    Helpers::updateIfNotEqual(*photo, &QMPhoto::height, &QMPhoto::setHeight, kindOptionalNarrow(height));
    // An absent flag is applied as false. The comparison is between optionals, so a photo that
    // reports no flag differs from false and gets an explicit false written.
    const bool sketch = isSketch.value_or(false);
    if (photo->isSketch() != std::optional<bool>(sketch))
        photo->setIsSketch(sketch);
    Helpers::updateIfNotEqual(*photo, &QMPhoto::filename, &QMPhoto::setFilename, filename.value_or(QString()));
    updateBase(*photo);
}

QMAttachment* QMWebImage::createAttachment(platform::ManagedObjectContext& context) const
{
    // The new photo gets nothing from the moment here; update has to be called on it to fill in
    // the fields.
    return QMPhoto::insertInManagedObjectContext(&context);
}

std::shared_ptr<QMWebMoment> QMWebImage::clone() const
{
    // The base class keeps its copying protected, so the copy is made as the concrete kind and its
    // own fields are not sliced off.
    return std::make_shared<QMWebImage>(*this);
}

void QMWebImage::decodeJSON(QMJSONKeyedDecoder& container)
{
    // The results of these reads are not checked: a failure is recorded by the decoder, and
    // wrapperReadKind looks for it once the whole moment has been read.
    container.decode("width", width);
    container.decode("height", height);
    container.decode("filename", filename);
    // A sketch flag comes as a boolean, or from older writers as 0 or 1.
    isSketch.reset();
    const std::optional<QMJSONValueDecoder> member = container.valueDecoderIfPresent("isSketch");
    // A missing member and a JSON null both leave the flag absent.
    if (member && !member->isNull()) {
        std::optional<QMJSONCodingError> notBool;
        bool flag = false;
        std::optional<QMJSONCodingError> notInteger;
        qint64 number = 0;
        // Both attempts run on isolated decoders, so a failed guess does not fail the moment. The
        // value true is taken by the first attempt and 1 by the second. A 2 is an integer but
        // neither 0 nor 1, so it reaches the last branch, where the strict read on the real
        // container reports the type error.
        if (member->isolated(&notBool).decode(flag))
            isSketch = flag;
        else if (member->isolated(&notInteger).decode(number) && (number == 0 || number == 1))
            isSketch = number == 1;
        else
            container.decode("isSketch", isSketch);
    }
    decodeBase(container);
}

void QMWebImage::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("width", width);
    container.encode("height", height);
    container.encode("isSketch", isSketch);
    container.encode("filename", filename);
    encodeBase(container);
}

bool QMWebImage::isEqual(const QMWebMoment& other) const
{
    // Another kind casts to null and ends the chain at once, so the fields are compared only
    // between two images.
    const auto* image = dynamic_cast<const QMWebImage*>(&other);
    return image && width == image->width && height == image->height && isSketch == image->isSketch
        && filename == image->filename && baseEqual(other);
}

// ---- Audio ----------------------------------------------------------------

QMWebAudio::QMWebAudio(QMAudio& audio)
{
    transcription = kindOptionalText(audio.transcription());
    title = kindOptionalText(audio.title());
    audioChannels = kindOptionalText(audio.audioChannels());
    recordingDevice = kindOptionalText(audio.recordingDevice());
    format = kindOptionalText(audio.format());
    sampleRate = kindOptionalText(audio.sampleRate());
    timeZoneName = kindOptionalText(audio.timeZoneName());
    duration = audio.duration();
    location = QMWebLocation::fromLocation(audio.location());
    initWithAttachment(audio);
}

void QMWebAudio::update(QMAttachment* attachment)
{
    auto* audio = dynamic_cast<QMAudio*>(attachment);
    if (!audio)
        return;
    using Helpers = QMManagedObjectHelpers;
    // An absent text is passed on as a null string, the reverse of what kindOptionalText does when
    // the moment is built.
    Helpers::updateIfNotEqual(
        *audio, &QMAudio::transcription, &QMAudio::setTranscription, transcription.value_or(QString()));
    Helpers::updateIfNotEqual(*audio, &QMAudio::title, &QMAudio::setTitle, title.value_or(QString()));
    Helpers::updateIfNotEqual(
        *audio, &QMAudio::audioChannels, &QMAudio::setAudioChannels, audioChannels.value_or(QString()));
    Helpers::updateIfNotEqual(
        *audio, &QMAudio::recordingDevice, &QMAudio::setRecordingDevice, recordingDevice.value_or(QString()));
    Helpers::updateIfNotEqual(*audio, &QMAudio::format, &QMAudio::setFormat, format.value_or(QString()));
    Helpers::updateIfNotEqual(*audio, &QMAudio::sampleRate, &QMAudio::setSampleRate, sampleRate.value_or(QString()));
    Helpers::updateIfNotEqual(
        *audio, &QMAudio::timeZoneName, &QMAudio::setTimeZoneName, timeZoneName.value_or(QString()));
    if (!kindSameNumber(audio->duration(), duration))
        audio->setDuration(duration);
    // A place the moment describes unchanged stays as it is; otherwise the
    // attachment's setter still keeps a stored location of equal values.
    if (location) {
        if (!location->describes(audio->location())) {
            // The detached place is held in a local because the setter takes a raw pointer
            // obtained from it.
            QMDetachedObject place = location->entryLocation();
            audio->setLocation(static_cast<QMLocation*>(place.get()));
        }
    } else if (audio->location()) {
        audio->setLocation(nullptr);
    }
    updateBase(*audio);
}

QMAttachment* QMWebAudio::createAttachment(platform::ManagedObjectContext& context) const
{
    return QMAudio::insertInManagedObjectContext(&context);
}

std::shared_ptr<QMWebMoment> QMWebAudio::clone() const
{
    return std::make_shared<QMWebAudio>(*this);
}

void QMWebAudio::decodeJSON(QMJSONKeyedDecoder& container)
{
    // Walks the jsonFields table, so a field added there is both read and written; isEqual and
    // update list their fields by hand and need the same addition.
    QMJSONDecodeFields(container, *this);
    decodeBase(container);
}

void QMWebAudio::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, *this);
    encodeBase(container);
}

bool QMWebAudio::isEqual(const QMWebMoment& other) const
{
    const auto* audio = dynamic_cast<const QMWebAudio*>(&other);
    return audio && transcription == audio->transcription && title == audio->title
        && audioChannels == audio->audioChannels && recordingDevice == audio->recordingDevice && format == audio->format
        && sampleRate == audio->sampleRate && timeZoneName == audio->timeZoneName
        && kindSameNumber(duration, audio->duration) && location == audio->location && baseEqual(other);
}

// ---- Video ----------------------------------------------------------------

QMWebVideo::QMWebVideo(QMVideo& video)
{
    // The base fields are filled first so that the content type set below, derived from the file
    // extension, is the one that stays.
    initWithAttachment(video);
    setSize(video.size());
    // A video without a duration is described as 0.0, not as absent, so applying this moment
    // elsewhere writes a zero duration.
    duration = video.duration().value_or(0.0);
    // An extension with no known MIME type falls back to QuickTime.
    contentType = mimeTypeFromExtension(video.fileExtension()).value_or(QStringLiteral("video/quicktime"));
}

void QMWebVideo::setSize(const QSizeF& size)
{
    // 1919.6 becomes 1919. A side that does not convert becomes 0, so both dimensions are present
    // after this call.
    width = QMWebTruncatedDimension(size.width());
    height = QMWebTruncatedDimension(size.height());
}

void QMWebVideo::update(QMAttachment* attachment)
{
    auto* video = dynamic_cast<QMVideo*>(attachment);
    if (!video)
        return;
    using Helpers = QMManagedObjectHelpers;
    Helpers::updateIfNotEqual(*video, &QMVideo::width, &QMVideo::setWidth, kindOptionalNarrow(width));
    Helpers::updateIfNotEqual(*video, &QMVideo::height, &QMVideo::setHeight, kindOptionalNarrow(height));
    // Durations are compared through kindSameNumber, so the setter runs only on a real difference,
    // including one side being absent.
    if (!kindSameNumber(video->duration(), duration))
        video->setDuration(duration);
    updateBase(*video);
}

QMAttachment* QMWebVideo::createAttachment(platform::ManagedObjectContext& context) const
{
    return QMVideo::insertInManagedObjectContext(&context);
}

std::shared_ptr<QMWebMoment> QMWebVideo::clone() const
{
    return std::make_shared<QMWebVideo>(*this);
}

void QMWebVideo::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, *this);
    decodeBase(container);
}

void QMWebVideo::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, *this);
    encodeBase(container);
}

bool QMWebVideo::isEqual(const QMWebMoment& other) const
{
    const auto* video = dynamic_cast<const QMWebVideo*>(&other);
    return video && width == video->width && height == video->height && kindSameNumber(duration, video->duration)
        && baseEqual(other);
}

size_t QMWebVideo::hash() const
{
    QMWebHasher hasher;
    // Starts from the base hash and adds just the fields isEqual compares, so that equal videos
    // hash alike; a field added here must be compared there too.
    hasher.combine(QMWebMoment::hash());
    hasher.add(width);
    hasher.add(height);
    hasher.add(duration);
    return hasher.seed;
}
