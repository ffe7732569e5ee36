#pragma once
// The hover video of a media grid cell: a muted player of the video's file
// that plays while the pointer is over the cell and pauses when it leaves,
// starting again from the beginning whenever it reaches the end. Without a
// video, or for a video without its file, the player is torn down and the
// view hidden, so the thumbnail beneath shows.
//
// Main thread only.

#include "platform/player/Player.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMVideo;

class QMXMediaTimelineVideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit QMXMediaTimelineVideoPlayerView(QWidget* parent = nullptr);
    ~QMXMediaTimelineVideoPlayerView() override;

    QMVideo* videoAttachment() const { return m_videoAttachment; }
    void setVideoAttachment(QMVideo* video);
    platform::Player* player() const { return m_player.get(); }

    // What the pointer does (the grid tracks it over its cells): play over
    // the view, pause outside it.
    void mouseEntered();
    void mouseExited();
    // The player's end: back to the start, playing on while hovered.
    void playerItemDidReachEnd(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tearDownPlayer();

    QMVideo* m_videoAttachment = nullptr;
    std::unique_ptr<platform::Player> m_player;
};
