#pragma once
// The notice above an entry whose stored text this version cannot read:
// the editor shows it from its plain text and takes no edits, and the
// notice says why, so keys that change nothing are never left unexplained.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QFrame>
#include <QString>

class QLabel;

// The notice's words.
QMXKIT_TESTING_EXPORT QString QMXUnreadableEntryNoticeText();

class QMXKIT_TESTING_EXPORT QMXUnreadableEntryNotice : public QFrame {
    Q_OBJECT
public:
    explicit QMXUnreadableEntryNotice(QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
};
