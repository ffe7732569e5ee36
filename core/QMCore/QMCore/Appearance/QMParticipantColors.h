#pragma once
// The profile colours of shared-journal members and of the signed-in user.
// Records store a colour by name ("SharedJournalColor1" … "SharedJournalColor10");
// these functions map names to values and back. The table is built once per
// process on first use and is read-only afterwards, so every function may be
// called from any thread. Its walking order (participantHexColors,
// randomParticipantColorName) is unspecified: callers must not rely on it.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The colour of the named row; nothing for a name not in the table (exact,
// case-sensitive match).
std::optional<QColor> participantColor(const QString& name);
// The colour of "SharedJournalColor1".
QColor defaultParticipantColor();

// The row's value: six upper-case hex digits RRGGBB without "#"; nothing for
// a name not in the table.
std::optional<QString> participantHexColor(const QString& name);
// "A66059".
QString defaultParticipantHexColor();

// The name of the row whose value equals `hexColor` exactly (no "#" removed,
// no case folded); nothing when no row does.
std::optional<QString> participantColorName(const QString& hexColor);

// The ten values, each once, in the table's walking order.
QStringList participantHexColors();

// "SharedJournalColor1".
QString defaultParticipantColorName();
// One of the ten names, each with probability 1/10, drawn from the operating
// system's secure random source.
QString randomParticipantColorName();
