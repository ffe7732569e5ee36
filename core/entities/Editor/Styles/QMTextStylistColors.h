#pragma once
// The named colours of the editor's text (the core's colour assets for
// body text, completed tasks, headers, list markers and quotes), each in a light and a
// dark appearance.

#include "qmcoreentities_export.h"
#include <QColor>
#include <QString>

#include <optional>

// "body", "completedTask", "header1" … "header6", "listItem", "quoteText"; nothing for
// another name.
QMCOREENTITIES_TESTING_EXPORT std::optional<QColor> QMEditorNamedColor(const QString& name, bool darkMode);
// The colour of quoted text in the current appearance.
QMCOREENTITIES_TESTING_EXPORT QColor qm_quoteTextColor(bool darkMode);
