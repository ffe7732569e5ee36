#pragma once
// The widget bundle the host runs: the four widgets, Daily Prompt, On This
// Day, Streak and Today in that order, each reading the shared store
// through one context provider that opens the existing store (never
// creating or migrating it) and gives its main context.

#include "widgets/QMWidgetConfiguration.h"

#include <QList>


namespace platform {
class ManagedObjectContext;
}

class QMWidgetsExtension {
public:
    // Widgets on the shared store (createContext).
    QMWidgetsExtension();
    // Widgets on another store (tests).
    explicit QMWidgetsExtension(QMWidgetContextProvider contextProvider);

    // The four configurations, in the bundle's order.
    QList<QMWidgetConfiguration> body() const;
    const QMWidgetContextProvider& contextProvider() const { return m_contextProvider; }

    // The shared data model's main context once the store is prepared (a
    // prepared model answers at once); none, with a warning, while it cannot
    // be. Concurrent first requests share one preparation.
    static platform::ManagedObjectContext* createContext();

private:
    QMWidgetContextProvider m_contextProvider;
};
