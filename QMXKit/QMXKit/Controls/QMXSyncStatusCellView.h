#pragma once
// A status row: an icon and a one-line text, as the sidebar shows the sync
// status. Whoever drives it sets both; a row without an icon hides it.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QIcon>
#include <QWidget>

class QLabel;

class QMXKIT_EXPORT QMXSyncStatusCellView : public QWidget {
    Q_OBJECT
public:
    explicit QMXSyncStatusCellView(QWidget* parent = nullptr);

    QLabel* imageView() const { return m_image; }
    QLabel* textField() const { return m_text; }
    // A null icon hides the image view.
    void setIcon(const QIcon& icon);
    QIcon icon() const { return m_icon; }
    // An icon column `side` wide, kept while the icon is hidden, so that the
    // text starts in one place with or without it (a list's names column);
    // the icon is drawn `side` square there. 0 (the default): no column,
    // and the icon as tall as the text.
    void setIconColumn(int side);
    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawIcon();

    QLabel* m_image;
    QLabel* m_text;
    QIcon m_icon;
    int m_iconColumn = 0;
};
