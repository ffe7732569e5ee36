#pragma once
// The error the shortcut actions report, with the text the shortcuts
// application shows for it. Nothing in the core raises it yet.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <optional>

class QMCORESYNC_TESTING_EXPORT QMIntentsError {
public:
    enum class Kind { readOnlyJournalSelected, unknown };

    // The journal chosen is deactivated; its name when known.
    static QMIntentsError readOnlyJournalSelected(std::optional<QString> journalName = std::nullopt)
    {
        return QMIntentsError(Kind::readOnlyJournalSelected, std::move(journalName));
    }
    static QMIntentsError unknown() { return QMIntentsError(Kind::unknown, std::nullopt); }

    Kind kind() const { return m_kind; }
    const std::optional<QString>& journalName() const { return m_journalName; }

    // The localised text; a journal's name is put in as it is.
    QString localizedStringResource() const;
    // As an error value: the domain, the kind's number as code and the text
    // as its description.
    QMError error() const;

private:
    QMIntentsError(Kind kind, std::optional<QString> journalName)
        : m_kind(kind)
        , m_journalName(std::move(journalName))
    {
    }

    Kind m_kind;
    std::optional<QString> m_journalName;
};

inline const QMErrorDomainOf<QMIntentsError::Kind> QMIntentsErrorDomain = QStringLiteral("QMIntentsError");
