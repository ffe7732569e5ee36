#pragma once
// The Daily Prompt widget: kind "com.fernwright.quillmark.widget.dailyPrompt",
// the small, medium and large families when the user's languages include
// English (the prompts are English; the C and POSIX locales count as
// English) and none otherwise, no options for the user.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetConfiguration.h"

#include <QStringList>

class QMWIDGETS_EXPORT DailyPromptWidget {
public:
    // A widget without a store: the request to open the application.
    DailyPromptWidget();
    explicit DailyPromptWidget(QMWidgetContextProvider contextProvider);

    const QString& kind() const { return m_kind; }
    QMWidgetConfiguration body() const;
    // The families for the user's preferred languages.
    static QList<QMWidgetFamily> supportedFamilies(const QStringList& preferredLanguages);

    static QString displayName();
    static QString widgetDescription();

private:
    QMWidgetContextProvider m_contextProvider;
    QString m_kind;
};
