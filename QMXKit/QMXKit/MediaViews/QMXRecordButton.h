#pragma once
// The video recorder's record button, in one of three looks: ready to
// record, recording (the pause mark) and starting (empty, a small spinner
// in its centre, disabled while the capture starts). Only leaving
// "starting" enables it again; the recorder decides otherwise.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QToolButton>

class QMActivityIndicator;

class QMXKIT_TESTING_EXPORT QMXRecordButton : public QToolButton {
    Q_OBJECT
public:
    enum class State { Paused, Recording, Starting };

    explicit QMXRecordButton(QWidget* parent = nullptr);

    State buttonState() const { return m_state; }
    void setButtonState(State state);
    QMActivityIndicator* progressIndicator() const { return m_progressIndicator; }
    // The picture's name for a state: "video-recorder-record",
    // "video-recorder-pause", "video-recorder-empty".
    static QString pictureName(State state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    State m_state = State::Paused;
    QMActivityIndicator* m_progressIndicator;
};
