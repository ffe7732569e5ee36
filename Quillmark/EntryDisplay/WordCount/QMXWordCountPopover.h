#pragma once
// The two lines the entry metadata panel shows over its word count on
// hover: the entry's words and characters, each a pluralised phrase with
// the number written with the locale's grouping separators. One shared
// view serves the whole program; the panel points it at its entry.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

class QLabel;
class QMEntry;

class QMXWordCountPopover : public QWidget {
    Q_OBJECT
public:
    // The shared view, made on first use and kept for the process.
    static QMXWordCountPopover* view();

    explicit QMXWordCountPopover(QWidget* parent = nullptr);

    QMEntry* entry() const { return m_entry; }
    // Recounts when the view is in a window; otherwise on its next showing.
    void setEntry(QMEntry* entry);

    QLabel* wordCountTextfield() const { return m_wordCountTextfield; }
    QLabel* characterCountTextField() const { return m_characterCountTextField; }

    // "1,234 Words": the core's pluralised phrase for the count, else the
    // plain plural "%@ Words".
    static QString wordCountText(qint64 count);
    static QString characterCountText(qint64 count);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCounts();

    QMEntry* m_entry = nullptr;
    // The counts last asked for: counts that come after another entry's
    // were asked for are dropped.
    quint64 m_countRequest = 0;
    QLabel* m_wordCountTextfield = nullptr;
    QLabel* m_characterCountTextField = nullptr;
};
