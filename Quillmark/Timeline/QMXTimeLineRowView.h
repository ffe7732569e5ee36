#pragma once
// The row of a timeline entry: which entry it shows, the entry's creation
// date when the row was last prepared (the timeline compares it with the
// entry's date to see a changed date), and how a selected row is filled.

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>

class QMEntry;
class QMXTimeLineViewController;
class QPainter;
class QPalette;

class QMXTimeLineRowView {
public:
    static QString identifier() { return QStringLiteral("QMX-TL-ROW"); }

    QMEntry* rowEntry() const { return m_rowEntry; }
    void setRowEntry(QMEntry* entry) { m_rowEntry = entry; }
    const QDateTime& rowDate() const { return m_rowDate; }
    void setRowDate(const QDateTime& date) { m_rowDate = date; }
    QMXTimeLineViewController* timelineController() const { return m_timelineController; }
    void setTimelineController(QMXTimeLineViewController* controller);

    struct Appearance {
        bool selected = false;
        // The list has the focus (a focused selection).
        bool emphasized = false;
        bool dark = false;
        bool highContrast = false;
    };
    // The fill of a selected row: the journal's colour when emphasized,
    // 0xF4F4F4 in a light appearance, white at 12 % in a dark one; none
    // where the platform's own highlight is drawn (high contrast, or
    // nothing selected).
    static std::optional<QColor> selectionFill(const Appearance& appearance, const QColor& journalColor);

    // Fills `rect` as selectionFill says, else with the platform's highlight
    // when selected.
    void drawSelectionInRect(
        QPainter& painter, const QRectF& rect, const Appearance& appearance, const QPalette& palette) const;

private:
    QMEntry* m_rowEntry = nullptr;
    QDateTime m_rowDate;
    QPointer<QMXTimeLineViewController> m_timelineController;
};
