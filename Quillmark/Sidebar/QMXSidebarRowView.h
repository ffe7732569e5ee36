#pragma once
// The row of a journal, All Entries or Trash in the sidebar: it knows its
// journal (none for All Entries and Trash) and draws the source-list
// selection highlight behind its cell; other rows draw no highlight even
// while selected.

#include <QColor>
#include <QRect>

class QMJournal;
class QPainter;
class QPalette;

class QMXSidebarRowView {
public:
    enum class HighlightStyle { none, sourceList };

    explicit QMXSidebarRowView(QMJournal* journal = nullptr)
        : m_rowJournal(journal)
    {
    }

    QMJournal* rowJournal() const { return m_rowJournal; }
    HighlightStyle selectionHighlightStyle() const { return m_style; }
    void setSelectionHighlightStyle(HighlightStyle style) { m_style = style; }

    // The fill of a selected row: while the table has the focus the
    // palette's highlight, moved until its highlighted text reads on it at
    // 5:1 (many themes pair a mid blue with white at under 4.5:1); else the
    // inactive mid-light.
    static QColor selectionFill(const QPalette& palette, bool emphasized);

    // `emphasized`: the table has the keyboard focus.
    void drawBackground(
        QPainter& painter, const QRect& rowRect, const QPalette& palette, bool selected, bool emphasized) const;

private:
    QMJournal* m_rowJournal;
    HighlightStyle m_style = HighlightStyle::none;
};
