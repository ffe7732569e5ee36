// What an audio recording learns from its source file: size, duration,
// date, title and the sound format.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Video/QMMediaCreationDate.h"

#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/av/AVEngine.h"
#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace {

// Fills an audio's fields in two stages. Size, date, title and sound format are set before
// addMetadataFromOriginalAsset returns; the duration is read by loadDurationWithHandler and
// written later on the context's queue. The order decides which source wins: the container's title
// comes before one made from the file name. This limit applies to titles that go through
// addTitleFrom, not to a title taken from the container.
constexpr qsizetype kAudioTitleMaximumCharacters = 50;

// The four-letter codec code the format field has always held ("aac ",
// "lpcm", ".mp3", trimmed), from FFmpeg's codec name.
QString audioFormatCode(const QString& codecName)
{
    // Covers the whole family of raw formats, so "pcm_s16le" and "pcm_f32be" both become "lpcm".
    if (codecName.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("lpcm");
    if (codecName == QLatin1String("mp3"))
        return QStringLiteral(".mp3");
    if (codecName == QLatin1String("adpcm_ima_qt"))
        return QStringLiteral("ima4");
    // Shorter names pass whole and longer ones are cut: "aac" stays "aac", "vorbis" becomes
    // "vorb".
    return codecName.left(4).trimmed();
}

} // namespace

std::optional<QDateTime> QMAudio::creationDateForAudioURL(const QUrl& url)
{
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(url.toLocalFile());
    if (!info || !info->creationTime)
        return std::nullopt;
    return QMDateFromMediaCreationTime(*info->creationTime);
}

void QMAudio::didBeginRecordingFromRecordingDevice(const std::optional<QString>& device)
{
    setDate(QMClock::currentDateLocal());
    const QString host = QMHostName();
    // A null host name is stored as an empty string, so the field is set and not null.
    setCreationDevice(host.isNull() ? QStringLiteral("") : host);
    setRecordingDevice(device ? *device : (host.isNull() ? QStringLiteral("") : host));
}

void QMAudio::addTitleFrom(const QString& text)
{
    // Characters as the reader sees them: an emoji or an accented letter
    // is never cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Starts at the full length, so a text with fewer than 50 characters is kept whole.
    qsizetype end = text.size();
    while (finder.toNextBoundary() != -1) {
        if (++count == kAudioTitleMaximumCharacters) {
            // The position counts UTF-16 units, not characters: for 60 emoji of two units each,
            // the 50th boundary lies at 100 and left(100) keeps 50 of them.
            end = finder.position();
            break;
        }
    }
    setTitle(text.left(end));
}

void QMAudio::addMetadataFromOriginalAsset(const QUrl& assetURL, std::function<void()> completion)
{
    const QUrl storedURL = dataURL();
    if (storedURL.isEmpty())
        return;
    // The size is that of the stored file, not of `assetURL`: after a conversion the two are
    // different files.
    if (const QFileInfo stored(storedURL.toLocalFile()); stored.isFile())
        setFileSizeValue(stored.size());

    if (const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(assetURL.toLocalFile());
        info) {
        // A date already set is kept, whereas the container's title below replaces an existing
        // one.
        if (!date().isValid() && info->creationTime)
            if (const std::optional<QDateTime> created = QMDateFromMediaCreationTime(*info->creationTime))
                setDate(*created);
        if (info->title)
            setTitle(*info->title);
        if (info->hasAudio) {
            // A rate of 44100 gives "44.1 kHz".
            setSampleRate(QString::asprintf("%0.1f kHz", info->sampleRate / 1000.0));
            setAudioChannels(info->channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
            setFormat(audioFormatCode(info->audioCodecName));
        }
    }
    if (format().isEmpty())
        setFormat(QFileInfo(storedURL.path()).suffix());
    // The stored file is named by its digest, which would make a useless title. importAudioData
    // passes the stored URL itself, so audio taken in as bytes gets no title from here.
    if (title().isEmpty() && assetURL != storedURL) {
        const QString fileName = assetURL.fileName();
        const QString baseName = QFileInfo(fileName).completeBaseName();
        if (!fileName.contains(QLatin1String(".tmp")) && !baseName.contains(QLatin1String(".tmp")))
            addTitleFrom(QFileInfo(fileName).completeBaseName());
    }

    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context) {
        if (completion)
            completion();
        return;
    }
    // The duration comes later, from another thread; it is written on the
    // context's queue, and the completion follows it there.
    const auto finish
        = [this, weakContext = context->weakRef(), completion = std::move(completion)](std::optional<double> seconds) {
              // The context may be gone by the time the duration is in; then nothing is written
              // and the completion is not called.
              const auto lock = weakContext.lock();
              if (!lock)
                  return;
              platform::ManagedObjectContext* context = lock.get();
              context->perform([this, context, seconds, completion] {
                  // The audio may have left the context during the read, so the pointer is only
                  // compared with the registered objects before any member is used. The completion
                  // runs either way.
                  if (seconds && context->registeredObjects().contains(this)) {
                      setDurationValue(*seconds);
                      saveIfPossible(*context);
                  }
                  if (completion)
                      completion();
              });
          };
    // A known duration is kept: nullopt skips the write and the save, yet the completion still
    // goes through the context's queue.
    if (durationValue() != 0.0) {
        finish(std::nullopt);
        return;
    }
    // A failed read arrives as 0 and is stored as such, so a later call finds 0 and reads the file
    // again.
    loadDurationWithHandler([finish](double seconds) { finish(seconds); });
}
