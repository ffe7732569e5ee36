// The sync status view: a dot only when the user must act, and its word
// readable in light and dark palettes.
#include "QMXKit/Controls/SyncStatusView.h"

#include "core/sync/NetServices/Status/QMSyncStatusAttributedString.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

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
        { "a fatal error", Status::error(QMError(QMSyncErrorDomain, QMSyncError::masterKeyRequired)), true,
            QStringLiteral("Error") },
        { "nobody signed in", Status::error(QMError(QMSyncErrorDomain, QMSyncError::notSignedIn)), false,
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

// "Paused" in the palette's secondary text, as a window shows it (which
// keeps that colour readable), in the toolkit's own light palette, a light
// and a dark desktop one and the GTK theme's Adwaita-dark: 4.5:1 on the
// rendered pixels.
TEST(SyncStatusView, the_status_word_reads_on_the_window_in_every_palette)
{
    const auto restore = qScopeGuard([saved = QApplication::palette()] { QApplication::setPalette(saved); });
    platform::keepSecondaryTextReadable();
    const struct {
        const char* name;
        QPalette (*palette)();
    } palettes[] = { { "toolkit", &platform::uitest::toolkitDefaultPalette },
        { "light", &platform::uitest::lightDesktopPalette }, { "dark", &platform::uitest::darkDesktopPalette },
        { "adwaita dark", &platform::uitest::adwaitaDarkPalette } };
    for (const auto& look : palettes) {
        SCOPED_TRACE(look.name);
        QApplication::setPalette(look.palette());
        QWidget window;
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        auto* view = new SyncStatusView(
            QMNetServicesStatusValue::error(QMError(QMSyncErrorDomain, QMSyncError::notSignedIn)), &window);
        layout->addWidget(view);
        window.resize(200, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(view->wordLabel()->text(), QStringLiteral("Paused"));
        const QImage picture = platform::uitest::renderedAt(&window, 1, window.palette().color(QPalette::Window));
        const QWidget* word = view->wordLabel();
        const QList<platform::uitest::TextRun> runs
            = platform::uitest::textRunsIn(picture, QRect(word->mapTo(&window, QPoint(0, 0)), word->size()));
        ASSERT_FALSE(runs.isEmpty());
        for (const platform::uitest::TextRun& run : runs)
            EXPECT_GE(run.ratio, 4.5) << platform::uitest::describeRun(run).toStdString();
    }
}
