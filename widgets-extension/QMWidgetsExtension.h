#pragma once
// The widget bundle the host runs: the four widgets, Daily Prompt, On This
// Day, Streak and Today in that order, each reading the shared store
// through one context provider: the bundle's store access
// (QMWidgetStoreAccess), which opens the existing store off the main thread
// and gives its main context.

#include "widgets/QMWidgetConfiguration.h"

#include <QList>

#include <memory>

class QMWidgetStoreAccess;

class QMWidgetsExtension {
public:
    // Widgets on the shared store, through storeAccess().
    QMWidgetsExtension();
    // Widgets on another store (tests).
    explicit QMWidgetsExtension(QMWidgetContextProvider contextProvider);

    // The four configurations, in the bundle's order.
    QList<QMWidgetConfiguration> body() const;
    const QMWidgetContextProvider& contextProvider() const { return m_contextProvider; }
    // How the widgets reach the shared store; null for widgets on another store.
    QMWidgetStoreAccess* storeAccess() const { return m_storeAccess.get(); }

private:
    std::shared_ptr<QMWidgetStoreAccess> m_storeAccess;
    QMWidgetContextProvider m_contextProvider;
};
