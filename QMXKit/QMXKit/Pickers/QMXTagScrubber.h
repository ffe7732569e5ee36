#pragma once
// The tag picker's row on the command strip: the lower list's items as
// small rounded labels in a scrolling row, the chosen ones highlighted; a
// click on one reports its index.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>

class QMXKIT_EXPORT QMXTagScrubberItemView : public QLabel {
    Q_OBJECT
public:
    static constexpr int kWidth = 86;
    static constexpr int kHeight = 30;

    explicit QMXTagScrubberItemView(QWidget* parent = nullptr);
    static QMXTagScrubberItemView* viewWithLabel(const QString& label, QWidget* parent = nullptr);

    void setTagSelected(bool selected);
    bool tagSelected() const { return m_tagSelected; }
    QLabel* tagLabel() { return this; }
    // #44C0FF when chosen, else #454545.
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_tagSelected = false;
};

class QMXKIT_EXPORT QMXTagScrubber : public QScrollArea {
    Q_OBJECT
public:
    struct Item {
        QString title;
        bool selected = false;
    };

    explicit QMXTagScrubber(QWidget* parent = nullptr);

    void setItems(const QList<Item>& items);
    QList<QMXTagScrubberItemView*> itemViews() const;
    // A click on the item at the index.
    std::function<void(int index)> itemChosen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_row;
};
