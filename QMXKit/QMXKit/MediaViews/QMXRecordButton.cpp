// The video recorder's record button in its three looks: ready, recording and starting.
#include "QMXKit/MediaViews/QMXRecordButton.h"

#include "QMXKit/Controls/QMSharedControls.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

// The three pictures, drawn: a red dot, two bars, nothing.
QIcon recordButtonPicture(QMXRecordButton::State state)
{
    // Drawn on a 64 pixel canvas, larger than the 44 pixel icon size set in the constructor. The
    // translucent disc and its white ring are common to all states; the switch adds only what goes
    // inside.
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 3));
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawEllipse(QRectF(3, 3, 58, 58));
    // The ring's pen must be off here, or the red shapes would get a white outline too.
    painter.setPen(Qt::NoPen);
    switch (state) {
    case QMXRecordButton::State::Paused:
        painter.setBrush(QColor(0xe0, 0x1b, 0x24));
        painter.drawEllipse(QRectF(14, 14, 36, 36));
        break;
    case QMXRecordButton::State::Recording:
        painter.setBrush(QColor(0xe0, 0x1b, 0x24));
        // The bars run from 20 to 29 and from 35 to 44, which leaves a gap of 6 centred on the
        // canvas middle at 32.
        painter.drawRoundedRect(QRectF(20, 18, 9, 28), 2, 2);
        painter.drawRoundedRect(QRectF(35, 18, 9, 28), 2, 2);
        break;
    // Nothing is added, so the disc stays empty behind the spinner.
    case QMXRecordButton::State::Starting:
        break;
    }
    painter.end();
    return QIcon(picture);
}

} // namespace

QMXRecordButton::QMXRecordButton(QWidget* parent)
    : QToolButton(parent)
    , m_progressIndicator(new QMActivityIndicator(this))
{
    setAutoRaise(true);
    setIconSize(QSize(44, 44));
    // The picture is set directly because `m_state` already starts as Paused; going through
    // setButtonState is not needed for the first look.
    setIcon(recordButtonPicture(State::Paused));
    setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Record"), QStringLiteral("Accessibility label for video recording button.")));
    setToolTip(accessibleName());
}

QString QMXRecordButton::pictureName(State state)
{
    switch (state) {
    case State::Paused:
        return QStringLiteral("video-recorder-record");
    case State::Recording:
        return QStringLiteral("video-recorder-pause");
    case State::Starting:
        return QStringLiteral("video-recorder-empty");
    }
    return {};
}

void QMXRecordButton::setButtonState(State state)
{
    // The old state has to be tested before it is overwritten below. Setting Starting twice stops
    // the spinner and enables the button here, then the switch starts and disables it again. A
    // change between Paused and Recording leaves the enabled state as it was.
    if (m_state == State::Starting) {
        m_progressIndicator->setAnimating(false);
        setEnabled(true);
    }
    m_state = state;
    // An icon of that name in the current theme wins; the drawn picture is the fallback.
    setIcon(QIcon::fromTheme(pictureName(state), recordButtonPicture(state)));
    switch (state) {
    case State::Paused:
        setAccessibleName(QMXKitLocalizedString(
            QStringLiteral("Record"), QStringLiteral("Accessibility label for video recording button.")));
        break;
    case State::Recording:
        setAccessibleName(QMXKitLocalizedString(QStringLiteral("Pause"),
            QStringLiteral("Accessibility label for video recording button while recording.")));
        break;
    case State::Starting:
        setAccessibleName(QMXKitLocalizedString(QStringLiteral("Starting"),
            QStringLiteral("Accessibility label for video recording button while starting a recording.")));
        m_progressIndicator->setAnimating(true);
        setEnabled(false);
        break;
    }
    // Runs after the switch so that the tooltip repeats the name just chosen for the new state.
    setToolTip(accessibleName());
}

void QMXRecordButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    const QSize spinner = m_progressIndicator->sizeHint();
    // The spinner is a plain child outside any layout, so it is centred by hand on every resize.
    m_progressIndicator->setGeometry(
        QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
}
