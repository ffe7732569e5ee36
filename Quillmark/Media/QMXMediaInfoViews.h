#pragma once
// The two small views over a media grid cell: the information strip along
// the top (the kind's icon, the duration and, for audio, the recording's
// clock times) and the date badge in the bottom-right corner (day of the
// month over month and year).
//
// Main thread only.

#include <QColor>
#include <QDateTime>
#include <QTimeZone>
#include <QWidget>

class QLabel;
class QMAttachment;

class QMXMediaInfoView : public QWidget {
    Q_OBJECT
public:
    static QMXMediaInfoView* loadFromXib(QWidget* parent = nullptr);

    QLabel* mediaTypeImageView() const { return m_mediaTypeImageView; }
    QLabel* mediaDurationLabel() const { return m_mediaDurationLabel; }
    QLabel* audioTimeLabel() const { return m_audioTimeLabel; }
    QWidget* mediaInfoStackView() const { return m_mediaInfoStackView; }

    // Photos and PDFs hide the strip; videos show icon and duration; audio
    // adds its start and end time.
    void setAttachment(QMAttachment* attachment);

    // Positional hours, minutes and seconds, zero units padded ("0:01:05").
    static QString formattedDuration(double seconds);
    // "9:05 AM-9:35 AM CET" in `zone` (the system zone by default).
    static QString audioClockTimes(const QDateTime& start, double seconds, const QTimeZone& zone);

private:
    explicit QMXMediaInfoView(QWidget* parent);

    QWidget* m_mediaInfoStackView;
    QLabel* m_mediaTypeImageView;
    QLabel* m_mediaDurationLabel;
    QLabel* m_audioTimeLabel;
};

class QMXMediaDateView : public QWidget {
    Q_OBJECT
public:
    static QMXMediaDateView* loadFromXib(QWidget* parent = nullptr);

    QLabel* dateNumberField() const { return m_dateNumberField; }
    QLabel* monthYearField() const { return m_monthYearField; }
    QColor defaultColor() const { return m_defaultColor; }
    QColor highlightColor() const { return m_highlightColor; }
    // Kept with the alpha of the default colour; the text keeps its colour.
    void setHighlightColor(const QColor& color);
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Day of the month, and month and year upper-cased, in `zone`.
    void setDateValue(const QDateTime& date, const QTimeZone& zone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit QMXMediaDateView(QWidget* parent);

    QLabel* m_dateNumberField;
    QLabel* m_monthYearField;
    QColor m_defaultColor;
    QColor m_highlightColor;
    bool m_highlighted = false;
};
