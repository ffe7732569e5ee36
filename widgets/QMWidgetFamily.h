#pragma once
// The sizes a widget comes in, and what each measures in points before the
// host scales it to the system font (QMWidgetStyle.h).

#include "qmwidgets_export.h"
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

enum class QMWidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge };

// "systemSmall", "systemMedium", "systemLarge", "systemExtraLarge".
QMWIDGETS_EXPORT QString QMWidgetFamilyName(QMWidgetFamily family);
QMWIDGETS_EXPORT std::optional<QMWidgetFamily> QMWidgetFamilyFromName(const QString& name);

// 170 × 170, 364 × 170, 364 × 382 and 748 × 382 points.
QMWIDGETS_EXPORT QSizeF QMWidgetFamilyDisplaySize(QMWidgetFamily family);

// The families a widget that names none is offered in.
QMWIDGETS_EXPORT const QList<QMWidgetFamily>& QMDefaultWidgetFamilies();
