// The identifiers of the four widgets and their exact raw values.
#include "core/model/Model/QMWidgetKind.h"

// Maps widget kinds to their identifier strings and back. The reverse lookup tests each listed
// kind through rawValue(), so a new kind needs both a case here and an entry in
// QMWidgetKindAllCases.
QString rawValue(QMWidgetKind kind)
{
    switch (kind) {
    case QMWidgetKind::dailyPrompt:
        return QStringLiteral("com.fernwright.quillmark.widget.dailyPrompt");
    case QMWidgetKind::onThisDay:
        return QStringLiteral("com.fernwright.quillmark.widget.onThisDay");
    case QMWidgetKind::streak:
        return QStringLiteral("com.fernwright.quillmark.widget.streak");
    case QMWidgetKind::today:
        return QStringLiteral("com.fernwright.quillmark.widget.today");
    }
    return {};
}

std::optional<QMWidgetKind> QMWidgetKindFromRawValue(const QString& value)
{
    for (const QMWidgetKind kind : QMWidgetKindAllCases) {
        if (rawValue(kind) == value)
            return kind;
    }
    // An empty string ends here too, since no listed kind has an empty identifier.
    return std::nullopt;
}
