#pragma once
// What the journal window's tests on an X server share: real clicks and
// typing through xdotool, and the shared store the window opens.

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "QMCore/DataModel/QMDataModel.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace journalwindowtest {

inline bool clickAt(const QPoint& global)
{
    return platform::uitest::runTool(QStringLiteral("xdotool"),
                                     { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                       QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1") })
        .ok();
}

inline bool clickOn(QWidget* widget)
{
    return clickAt(widget->mapToGlobal(widget->rect().center()));
}

inline bool typeText(const QString& text, int delayMs = 30)
{
    return platform::uitest::runTool(QStringLiteral("xdotool"),
                                     { QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs),
                                       QStringLiteral("--"), text })
        .ok();
}

// A key combination as xdotool names it ("ctrl+End"), held modifiers let go.
inline bool pressKeys(const QString& keys)
{
    return platform::uitest::runTool(QStringLiteral("xdotool"),
                                     { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys })
        .ok();
}

// The process's shared store, made for the test and let go after it.
struct SharedStore {
    SharedStore()
    {
        kittest::skipKitDataModelBackgroundWork();
        const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(true);
        EXPECT_TRUE(prepared.ok());
    }
    ~SharedStore() { kittest::releaseKitDataModel(); }
    QMManagedObjectContext& context() { return QMDataModel::sharedDataModel()->mainContext(); }
};

} // namespace journalwindowtest
