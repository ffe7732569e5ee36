// The sync status view: a dot only when the user must act.
#include "QMXKit/Controls/SyncStatusView.h"

#include "core/sync/NetServices/Status/QMSyncStatusAttributedString.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(SyncStatusView, a_dot_only_when_the_user_must_act)
{
    using Status = QMNetServicesStatusValue;
    struct Case {
        const char* name;
        Status status;
        bool dot;
        QString word;
    };
    const QList<Case> cases {
        { "idle", Status::idle(), false, QStringLiteral("On") },
        { "disabled", Status::of(Status::Kind::disabled), false, QStringLiteral("Off") },
        { "a fatal error", Status::error(QMError(QMSyncErrorDomain, int(QMSyncError::masterKeyRequired))), true,
            QStringLiteral("Error") },
        { "nobody signed in", Status::error(QMError(QMSyncErrorDomain, int(QMSyncError::notSignedIn))), false,
            QStringLiteral("Paused") },
    };
    SyncStatusView view(Status::idle());
    view.resize(160, 24);
    for (const Case& c : cases) {
        view.setStatus(c.status);
        EXPECT_EQ(!view.redDotLabel()->isHidden(), c.dot) << c.name;
        EXPECT_EQ(view.wordLabel()->text(), c.word) << c.name;
        // The secondary text of the palette, so that it follows a dark theme.
        EXPECT_EQ(view.wordLabel()->foregroundRole(), QPalette::PlaceholderText) << c.name;
    }
}
