#pragma once
// One widget host per session: the first copy claims its name on the
// session bus; a later one (the desktop entry's "Add Widget…" action)
// hands its request to the running copy and ends.
//
//   bus name   com.fernwright.quillmark.Widgets
//   object     /com/fernwright/quillmark/Widgets
//   interface  com.fernwright.quillmark.Widgets
//   AddWidget()   opens the gallery

#include <QObject>
#include <QString>

#include <functional>

class QMWidgetsBusService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.fernwright.quillmark.Widgets")

public:
    static inline const QString busName = QStringLiteral("com.fernwright.quillmark.Widgets");
    static inline const QString objectPath = QStringLiteral("/com/fernwright/quillmark/Widgets");

    explicit QMWidgetsBusService(std::function<void()> addWidget, QObject* parent = nullptr);

    // Claims the name; false when another copy holds it (or there is no bus).
    bool registerOnSessionBus();
    // Whether another copy holds the name.
    static bool runningCopyExists();
    // Asks the copy that holds the name to open its gallery.
    static bool askRunningCopyToAddWidget();

public slots:
    Q_SCRIPTABLE void AddWidget();

private:
    std::function<void()> m_addWidget;
};
