#pragma once
// The Today widget: kind "com.fernwright.quillmark.widget.today", the
// medium and small families in that order, no options for the user.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetConfiguration.h"
#include "widgets/Today/TodayProvider.h"

class QMWIDGETS_EXPORT TodayWidget {
public:
    // A widget without a store: the empty state.
    TodayWidget();
    explicit TodayWidget(QMWidgetContextProvider contextProvider, TodayProvider::BuilderSetup builderSetup = {});

    const QString& kind() const { return m_kind; }
    QMWidgetConfiguration body() const;

    static QString displayName();
    static QString widgetDescription();

private:
    QMWidgetContextProvider m_contextProvider;
    TodayProvider::BuilderSetup m_builderSetup;
    QString m_kind;
};
