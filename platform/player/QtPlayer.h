#pragma once
// The player over QtMultimedia: a QMediaPlayer with its audio output, and
// a video sink whose frames reach whoever shows them (frameChanged).

#include "platform_player_qt_export.h"
#include "platform/player/Player.h"

#include <QImage>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace platform {

class PLATFORM_PLAYER_QT_EXPORT QtPlayer final : public Player {
    Q_OBJECT
public:
    explicit QtPlayer(const QUrl& url);
    ~QtPlayer() override;

    // Makes every Player::make a QtPlayer.
    static void install();

    QUrl url() const override;
    double rate() const override;
    bool hasError() const override;
    bool isMuted() const override;
    void setMuted(bool muted) override;
    double currentTime() const override;
    double duration() const override;
    void seek(double seconds) override;
    void play() override;
    void pause() override;
    TimeControlStatus timeControlStatus() const override;
    void removeCurrentItem() override;
    std::unique_ptr<PeriodicObserver> addPeriodicTimeObserver(double interval, std::function<void()> block) override;

    // The last frame the player showed; null before the first.
    QImage currentFrame() const { return m_frame; }

signals:
    void frameChanged();

private:
    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    QVideoSink* m_sink;
    QUrl m_url;
    QImage m_frame;
    double m_rate = 0;
};

} // namespace platform
