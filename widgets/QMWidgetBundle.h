#pragma once
// The widgets framework's own bundle (identifier "com.fernwright.QMWidgets"):
// the images and the texts drawn inside the widgets' views.

#include <QString>

namespace platform {
class Bundle;
}

// Null when the bundle's folder is missing (a broken installation).
platform::Bundle* QMWidgetBundle();
// The path of a resource of the bundle; empty when there is none.
QString QMWidgetResourcePath(const QString& name, const QString& extension);
// The translation of `key` in the bundle's default table; the key itself
// when there is none.
QString QMWidgetsLocalizedString(const QString& key);
// A count with its noun: `one` ("%lld Place") for exactly one, else
// `other` ("%lld Places"), each translated, with "%lld" replaced by the
// count as the system locale writes numbers.
QString QMWidgetsLocalizedCount(qint64 count, const QString& one, const QString& other);
