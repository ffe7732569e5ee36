#pragma once
// The sizes a widget comes in, and what each measures in points before the
// host scales it to the system font (QMWidgetStyle.h).

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

enum class QMWidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge };

// "systemSmall", "systemMedium", "systemLarge", "systemExtraLarge".
QString QMWidgetFamilyName(QMWidgetFamily family);
std::optional<QMWidgetFamily> QMWidgetFamilyFromName(const QString& name);

// 170 × 170, 364 × 170, 364 × 382 and 748 × 382 points.
QSizeF QMWidgetFamilyDisplaySize(QMWidgetFamily family);

// The families a widget that names none is offered in.
const QList<QMWidgetFamily>& QMDefaultWidgetFamilies();
