#pragma once
// The kit's texts: the English text is the key, looked up in the kit
// bundle's string table, and is its own fallback. The comment is for
// translators only.

#include <QString>

QString QMXKitLocalizedString(const QString& key, const QString& comment = {});
