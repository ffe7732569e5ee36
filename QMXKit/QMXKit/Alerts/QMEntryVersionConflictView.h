#pragma once
// The entry version-conflict notice the editor shows above an entry when a
// newer version of it, written on another device, was stored while the
// user edits: the header (warning and close button), the line that says
// who edited the other version and when, and the button that takes the
// other version. Close keeps this device's version.
//
// Shown once it reports the screen "entry_entryConflictAlert"; the main
// button reports "entry_entryConflictAlert_updateEntryButtonTapped".

#include "qmxkit_export.h"
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QMEntryVersionConflictHeaderView;

inline const QString QMEntryVersionConflictScreenName = QStringLiteral("entry_entryConflictAlert");
inline const QString QMEntryVersionConflictUpdateButtonTappedIdentifier
    = QStringLiteral("entry_entryConflictAlert_updateEntryButtonTapped");
inline const QString QMEntryVersionConflictConfirmButtonIdentifier = QStringLiteral("restoreConfirmButton");

class QMXKIT_TESTING_EXPORT QMEntryVersionConflictView : public QWidget {
    Q_OBJECT
public:
    struct Choices {
        // Take the other version; keep this device's version. Either may be
        // empty: its button then does nothing but report the tap.
        std::function<void()> restore;
        std::function<void()> dismiss;
    };

    QMEntryVersionConflictView(const std::optional<QString>& previousDeviceName,
        const std::optional<QDateTime>& previousEditDate, Choices choices, QWidget* parent = nullptr);

    QMEntryVersionConflictHeaderView* header() const { return m_header; }
    QLabel* descriptionLabel() const { return m_description; }
    QPushButton* restoreButton() const { return m_restore; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Choices m_choices;
    QMEntryVersionConflictHeaderView* m_header;
    QLabel* m_description;
    QPushButton* m_restore;
    bool m_reportedScreen = false;
};
