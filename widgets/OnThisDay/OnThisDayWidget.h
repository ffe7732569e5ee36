#pragma once
// The On This Day widget: kind "com.fernwright.quillmark.widget.onThisDay",
// offered in every family a host offers by default, no options for the
// user.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetConfiguration.h"

class QMWIDGETS_EXPORT OnThisDayWidget {
public:
    // A widget without a store: no entries.
    OnThisDayWidget();
    explicit OnThisDayWidget(QMWidgetContextProvider contextProvider);

    const QString& kind() const { return m_kind; }
    QMWidgetConfiguration body() const;

    static QString displayName();
    static QString widgetDescription();

private:
    QMWidgetContextProvider m_contextProvider;
    QString m_kind;
};
