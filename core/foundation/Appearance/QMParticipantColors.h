#pragma once
// The profile colours of shared-journal members and of the signed-in user.
// Records store a colour by name ("SharedJournalColor1" … "SharedJournalColor10");
// these functions map names to values and back. The table is built once per
// process on first use and is read-only afterwards, so every function may be
// called from any thread. Its walking order (participantHexColors,
// randomParticipantColorName) is unspecified: callers must not rely on it.

#include "qmcorefoundation_export.h"
#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The colour of the named row; nothing for a name not in the table (exact,
// case-sensitive match).
QMCOREFOUNDATION_EXPORT std::optional<QColor> participantColor(const QString& name);
// The colour of "SharedJournalColor1".
QMCOREFOUNDATION_EXPORT QColor defaultParticipantColor();

// The row's value: six upper-case hex digits RRGGBB without "#"; nothing for
// a name not in the table.
QMCOREFOUNDATION_EXPORT std::optional<QString> participantHexColor(const QString& name);
// "A66059".
QMCOREFOUNDATION_EXPORT QString defaultParticipantHexColor();

// The name of the row whose value equals `hexColor` exactly (no "#" removed,
// no case folded); nothing when no row does.
QMCOREFOUNDATION_EXPORT std::optional<QString> participantColorName(const QString& hexColor);

// The ten values, each once, in the table's walking order.
QMCOREFOUNDATION_EXPORT QStringList participantHexColors();

// "SharedJournalColor1".
QMCOREFOUNDATION_EXPORT QString defaultParticipantColorName();
// One of the ten names, each with probability 1/10, drawn from the operating
// system's secure random source.
QMCOREFOUNDATION_EXPORT QString randomParticipantColorName();
