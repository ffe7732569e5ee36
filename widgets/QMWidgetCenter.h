#pragma once
// Where reload requests for widget timelines go. The session's widget host
// listens for a distributed notification (a D-Bus signal on the session bus)
// that names the kind to rebuild; without a kind it rebuilds every kind.

#include "qmwidgets_export.h"
#include <QString>

#include <memory>

inline const QString QMWidgetReloadTimelinesNotification
    = QStringLiteral("com.fernwright.quillmark.widgets.reloadTimelines");
// User-information key: the kind identifier, e.g.
// "com.fernwright.quillmark.widget.today"; absent for all kinds.
inline const QString QMWidgetReloadKindKey = QStringLiteral("kind");

class QMWIDGETS_EXPORT QMWidgetCenter {
public:
    virtual ~QMWidgetCenter() = default;
    virtual void reloadTimelines(const QString& kind) = 0;
    virtual void reloadAllTimelines() = 0;

    // The session-bus centre; without a bus its requests go nowhere.
    static std::shared_ptr<QMWidgetCenter> sessionBus();
};
