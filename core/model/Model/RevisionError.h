#pragma once
// The error of entry revisions.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

class QMCOREMODEL_TESTING_EXPORT RevisionError {
public:
    enum class Kind {
        network, // code 0, carries a message
        noRevisions, // code 1
    };

    static RevisionError network(const QString& message) { return RevisionError(Kind::network, message); }
    static RevisionError noRevisions() { return RevisionError(Kind::noRevisions, {}); }

    Kind kind() const { return m_kind; }
    // The message of a network error; empty for the other case.
    const QString& message() const { return m_message; }

    // A network error's own message, unchanged; for noRevisions the localised
    // "No Revisions Found".
    QString errorDescription() const;
    QString localizedDescription() const { return errorDescription(); }

    // As a QMError of RevisionErrorDomain with the case's code and the
    // description under QMLocalizedDescriptionKey.
    QMError toError() const;

    bool operator==(const RevisionError& other) const = default;

private:
    RevisionError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    QString m_message;
};

inline const QMErrorDomainOf<RevisionError::Kind> RevisionErrorDomain = QStringLiteral("RevisionError");
