#pragma once
// Stand-in until the journal summary, multiple-entry, day and on-this-day
// views are built: a quiet centred text in the detail column that says what
// that view will show (nothing selected, several entries, a day, on this
// day), so the column is never blank.
//
// Main thread only.

#include "platform/ui/ViewController.h"

class QLabel;

class DetailAreaPlaceholderViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit DetailAreaPlaceholderViewController(QString title, QObject* parent = nullptr);

    void setDetail(const QString& detail);
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }

protected:
    QWidget* loadView() override;

private:
    QString m_title;
    QString m_detail;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_detailLabel = nullptr;
};
