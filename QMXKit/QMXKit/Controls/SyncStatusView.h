#pragma once
// A sync status at a glance: a red dot when the user must act, 8 points of
// space, then the short status word in the sync-status colour, centred
// vertically in a row.
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"

#include <QWidget>

class QLabel;

class QMXKIT_TESTING_EXPORT SyncStatusView : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusView(const QMNetServicesStatusValue& status, QWidget* parent = nullptr);

    const QMNetServicesStatusValue& status() const { return m_status; }
    void setStatus(const QMNetServicesStatusValue& status);

    QLabel* redDotLabel() const { return m_redDot; }
    QLabel* wordLabel() const { return m_word; }

private:
    void refresh();

    QMNetServicesStatusValue m_status;
    QLabel* m_redDot;
    QLabel* m_word;
};
