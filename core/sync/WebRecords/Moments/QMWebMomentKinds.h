#pragma once
// The photo, audio and video moments. Their own fields are read strictly (a
// wrong JSON type fails the whole moment; an image's "isSketch" also takes
// 0 and 1) and applied by the changed rule, only onto a local attachment of
// the matching class (any other attachment is left untouched, base fields
// included).

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/WebRecords/Entries/QMWebLocation.h"
#include "core/sync/WebRecords/Moments/QMWebMoment.h"

class QMAudio;
class QMPhoto;
class QMVideo;

class QMCORESYNC_TESTING_EXPORT QMWebImage : public QMWebMoment {
public:
    static constexpr const char* jsonTypeName = "QMWebImage";

    QMWebImage() = default;
    explicit QMWebImage(QMPhoto& photo);

    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<bool> isSketch;
    std::optional<QString> filename;

    void update(QMAttachment* attachment) override;
    QMAttachment* createAttachment(platform::ManagedObjectContext& context) const override;
    std::shared_ptr<QMWebMoment> clone() const override;
    void decodeJSON(QMJSONKeyedDecoder& container) override;
    void encodeJSON(QMJSONKeyedEncoder& container) const override;
    bool isEqual(const QMWebMoment& other) const override;
};

class QMCORESYNC_TESTING_EXPORT QMWebAudio : public QMWebMoment {
public:
    static constexpr const char* jsonTypeName = "QMWebAudio";

    QMWebAudio() = default;
    explicit QMWebAudio(QMAudio& audio);

    std::optional<QString> transcription;
    std::optional<QString> title;
    std::optional<QString> audioChannels;
    std::optional<QString> recordingDevice;
    std::optional<QString> format;
    std::optional<QString> sampleRate;
    std::optional<QString> timeZoneName;
    std::optional<double> duration;
    std::optional<QMWebLocation> location;

    void update(QMAttachment* attachment) override;
    QMAttachment* createAttachment(platform::ManagedObjectContext& context) const override;
    std::shared_ptr<QMWebMoment> clone() const override;
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "transcription", &QMWebAudio::transcription },
            QMJSONField { "title", &QMWebAudio::title }, QMJSONField { "audioChannels", &QMWebAudio::audioChannels },
            QMJSONField { "recordingDevice", &QMWebAudio::recordingDevice },
            QMJSONField { "format", &QMWebAudio::format }, QMJSONField { "sampleRate", &QMWebAudio::sampleRate },
            QMJSONField { "timeZoneName", &QMWebAudio::timeZoneName },
            QMJSONField { "duration", &QMWebAudio::duration }, QMJSONField { "location", &QMWebAudio::location });
    }
    void decodeJSON(QMJSONKeyedDecoder& container) override;
    void encodeJSON(QMJSONKeyedEncoder& container) const override;
    bool isEqual(const QMWebMoment& other) const override;
};

class QMCORESYNC_TESTING_EXPORT QMWebVideo : public QMWebMoment {
public:
    static constexpr const char* jsonTypeName = "QMWebVideo";

    QMWebVideo() = default;
    explicit QMWebVideo(QMVideo& video);

    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<double> duration;

    // Each side truncated toward zero into width and height.
    void setSize(const QSizeF& size);

    void update(QMAttachment* attachment) override;
    QMAttachment* createAttachment(platform::ManagedObjectContext& context) const override;
    std::shared_ptr<QMWebMoment> clone() const override;
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "width", &QMWebVideo::width },
            QMJSONField { "height", &QMWebVideo::height }, QMJSONField { "duration", &QMWebVideo::duration });
    }
    void decodeJSON(QMJSONKeyedDecoder& container) override;
    void encodeJSON(QMJSONKeyedEncoder& container) const override;
    bool isEqual(const QMWebMoment& other) const override;
    size_t hash() const override;
};
