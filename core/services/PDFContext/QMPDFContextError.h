#pragma once
// The error values every PDF operation reports, and the status type that
// carries one of them or success.
//
// asError() turns one into a platform error of QMPDFContextErrorDomain (code =
// the case's position) for callers that show, log or pass on QMError values:
// its description is the user's text of the case (userDescription), and the
// case with its payload (description) travels as its underlying error, for
// the log.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMCORESERVICES_EXPORT QMPDFContextError {
public:
    enum class Kind {
        appendEntry, // an entry cannot be rendered (render-loop guard, unequal content widths)
        dataConsumer, // no output could be made for the document
        cgContext, // no drawing context could be made for the document
        unknown, // a content item failed with an error of another type (wrapped)
        multipleErrors, // several appended items failed
        limitsReached, // queued content was dropped at the page limits
        limitsBreached, // a new page was needed beyond the hard limit
        noContentToDraw, // the content item has no drawing of its own
        cancelled, // the context's progress was cancelled
        noDataModel, // the director has no object-store context
    };

    static QMPDFContextError appendEntry(const QString& message) { return { Kind::appendEntry, message }; }
    static QMPDFContextError dataConsumer(const QString& message) { return { Kind::dataConsumer, message }; }
    static QMPDFContextError cgContext(const QString& message) { return { Kind::cgContext, message }; }
    static QMPDFContextError unknown(const QMError& error);
    static QMPDFContextError multipleErrors(const QList<QMPDFContextError>& errors);
    static QMPDFContextError limitsReached() { return { Kind::limitsReached, {} }; }
    static QMPDFContextError limitsBreached() { return { Kind::limitsBreached, {} }; }
    static QMPDFContextError noContentToDraw() { return { Kind::noContentToDraw, {} }; }
    static QMPDFContextError cancelled() { return { Kind::cancelled, {} }; }
    static QMPDFContextError noDataModel() { return { Kind::noDataModel, {} }; }

    Kind kind() const { return m_kind; }
    // The text of appendEntry, dataConsumer and cgContext; empty otherwise.
    const QString& message() const { return m_message; }
    // The wrapped error of `unknown`.
    const std::optional<QMError>& wrappedError() const { return m_wrapped; }
    // The errors of multipleErrors; empty otherwise.
    const QList<QMPDFContextError>& errors() const;

    // Same case required; string cases compare their strings, multipleErrors
    // its lists pairwise; `unknown` equals nothing, not even itself.
    bool operator==(const QMPDFContextError& other) const;

    QMError asError() const;
    // What failed, in the user's words (no internal names or payloads).
    QString userDescription() const;
    // For log lines: the case name with its payload.
    QString description() const;

private:
    QMPDFContextError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    QString m_message;
    std::optional<QMError> m_wrapped;
    std::shared_ptr<const QList<QMPDFContextError>> m_errors;
};

inline const QMErrorDomainOf<QMPDFContextError::Kind> QMPDFContextErrorDomain
    = QStringLiteral("QMPDFContextErrorDomain");

// Success, or one QMPDFContextError.
class [[nodiscard]] QMPDFStatus {
public:
    QMPDFStatus() = default;
    QMPDFStatus(QMPDFContextError error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const QMPDFContextError& error() const { return *m_error; }
    // None on success.
    const std::optional<QMPDFContextError>& optionalError() const { return m_error; }

private:
    std::optional<QMPDFContextError> m_error;
};
