#pragma once
// The section headers of card lists: QMXMultipleEntryHeaderView, a strip
// with one bold title (the year sections of several selected entries), and
// QMXOnThisDayHeaderView, a strip with a bold title, the year in plain text
// and a journal-coloured dot at the trailing end. Pure views: the host sets
// their texts (and the year, colour and dot) whenever it hands one out.

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

class PlainColorView;
class QLabel;

class QMXMultipleEntryHeaderView : public QWidget {
    Q_OBJECT
public:
    static QString headerIdentifier() { return QStringLiteral("Section Header"); }
    static constexpr int sideInset = 13;

    explicit QMXMultipleEntryHeaderView(QWidget* parent = nullptr);

    PlainColorView* backgroundView() const { return m_backgroundView; }
    QLabel* label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlainColorView* m_backgroundView = nullptr;
    QLabel* m_label = nullptr;
};

class QMXOnThisDayHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideInset = 13;
    static constexpr int dotSize = 14;

    explicit QMXOnThisDayHeaderView(QWidget* parent = nullptr);

    // A 14 by 14 point disc of the colour with a white inner ring and a soft
    // shadow; none without a colour.
    static std::optional<QPixmap> journalColorDot(const std::optional<QColor>& color, qreal devicePixelRatio = 2);

    PlainColorView* backgroundView() const { return m_backgroundView; }
    QLabel* label() const { return m_label; }
    QLabel* yearLabel() const { return m_yearLabel; }
    QLabel* circleView() const { return m_circleView; }

    std::optional<int> year() const { return m_year; }
    void setYear(std::optional<int> year) { m_year = year; }
    std::optional<QColor> color() const { return m_color; }
    void setColor(std::optional<QColor> color) { m_color = color; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layoutParts();

    PlainColorView* m_backgroundView = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_yearLabel = nullptr;
    QLabel* m_circleView = nullptr;
    std::optional<int> m_year;
    std::optional<QColor> m_color;
};
