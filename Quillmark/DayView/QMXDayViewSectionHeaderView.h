#pragma once
// The header over a day's entries: "3 Entries" on the left, and on the
// right either "New Entry" (a day without entries) or an arrow showing
// whether the entries are shown. A click anywhere on it makes an entry for
// the day or shows and hides the entries; the page decides both through the
// delegate.
//
// Main thread only.

#include "platform/ui/Responder.h"

#include <QPointer>
#include <QWidget>

class PlainColorView;
class QLabel;
class QMXFlatButton;

class QMXDayViewSectionHeaderDelegate {
public:
    virtual ~QMXDayViewSectionHeaderDelegate() = default;
    virtual void sectionHeaderToggleEntries() = 0;
    virtual void sectionHeaderCreateEntry() = 0;
    virtual bool sectionHeaderShowsEntries() = 0;
};

class QMXDayViewSectionHeaderView : public QWidget, public platform::Responder {
    Q_OBJECT
public:
    explicit QMXDayViewSectionHeaderView(QWidget* parent = nullptr);

    int entryCount() const { return m_entryCount; }
    void setEntryCount(int count) { m_entryCount = count; }
    // Not owned; the page clears it before it goes.
    QMXDayViewSectionHeaderDelegate* delegate() const { return m_delegate; }
    void setDelegate(QMXDayViewSectionHeaderDelegate* delegate) { m_delegate = delegate; }

    void updateCountLabel();
    void updateAccessory();
    // The click: a new entry below one entry, else show or hide them.
    void buttonTapped();

    PlainColorView* backgroundView() const { return m_backgroundView; }
    QLabel* label() const { return m_label; }
    QLabel* newEntryLabel() const { return m_newEntryLabel; }
    QLabel* showHideImageView() const { return m_showHideImageView; }
    QMXFlatButton* showHideToggleButton() const { return m_showHideToggleButton; }
    // "today-arrow-up", "today-arrow-down", or empty while hidden.
    QString accessoryImageName() const { return m_accessoryImageName; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlainColorView* m_backgroundView = nullptr;
    QLabel* m_label = nullptr;
    QMXFlatButton* m_showHideToggleButton = nullptr;
    QLabel* m_showHideImageView = nullptr;
    QLabel* m_newEntryLabel = nullptr;
    int m_entryCount = 0;
    QMXDayViewSectionHeaderDelegate* m_delegate = nullptr;
    QString m_accessoryImageName;
};
