#pragma once
// A small popup grid of emoji, opened from the format popover. A click on
// one reports it (emojiChosen) and closes the picker; Escape or a click
// outside closes it without a choice. Its buttons never take the keyboard
// from the editor.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QFont>
#include <QFrame>
#include <QList>

class QToolButton;

class QMXKIT_TESTING_EXPORT QMXEmojiPicker : public QFrame {
    Q_OBJECT
public:
    explicit QMXEmojiPicker(QWidget* parent = nullptr);

    // The emoji offered, in the grid's order (rows of eight).
    static QStringList offeredEmoji();
    // The button of `emoji`; null when it is not offered.
    QToolButton* buttonForEmoji(const QString& emoji) const;
    // Shows the picker just below `anchor` (kept on its screen).
    void popupBelow(QWidget* anchor);
    // `base` drawing emoji in colour where a colour emoji font is installed
    // (else the system's fallback): text fonts that have a few emoji
    // outlines would otherwise mix black and coloured ones.
    static QFont emojiFont(const QFont& base);

signals:
    void emojiChosen(const QString& emoji);

private:
    QList<QToolButton*> m_buttons;
};
