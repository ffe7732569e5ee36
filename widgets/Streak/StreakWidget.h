#pragma once
// The Streak widget: kind "com.fernwright.quillmark.widget.streak", the
// medium and small families in that order, no options for the user.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetConfiguration.h"

class QMWIDGETS_EXPORT StreakWidget {
public:
    // A widget without a store: a streak of 0 and no days.
    StreakWidget();
    explicit StreakWidget(QMWidgetContextProvider contextProvider);

    const QString& kind() const { return m_kind; }
    const QList<QMWidgetFamily>& supportedFamilies() const { return m_supportedFamilies; }
    const QMWidgetContextProvider& contextProvider() const { return m_contextProvider; }

    QMWidgetConfiguration body() const;

    static QString displayName();
    static QString widgetDescription();

private:
    QMWidgetContextProvider m_contextProvider;
    QString m_kind;
    QList<QMWidgetFamily> m_supportedFamilies { QMWidgetFamily::systemMedium, QMWidgetFamily::systemSmall };
};
