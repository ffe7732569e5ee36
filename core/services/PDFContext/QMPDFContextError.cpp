// The PDF errors: unknown and multiple errors, descriptions for logs and users, and conversion to
// platform errors.
#include "core/services/PDFContext/QMPDFContextError.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QStringList>

// Builds the error values that carry more than a message, compares them and puts them into words
// for two readers. The two factories start from an empty message and then fill in their payload, a
// wrapped error or a list. description() spells out the payload and userDescription() replaces it
// with one localized sentence, both recursing into a list of errors. asError() combines the two
// texts. Since m_wrapped and m_errors are set by one factory each, code that reads them must allow
// for their absence.
QMPDFContextError QMPDFContextError::unknown(const QMError& error)
{
    QMPDFContextError result(Kind::unknown, {});
    result.m_wrapped = error;
    return result;
}

// The list is held as a shared constant, so copies of the error share one list and cannot change
// it for each other.
QMPDFContextError QMPDFContextError::multipleErrors(const QList<QMPDFContextError>& errors)
{
    QMPDFContextError result(Kind::multipleErrors, {});
    result.m_errors = std::make_shared<const QList<QMPDFContextError>>(errors);
    return result;
}

// Returns a reference in either case, so the empty list has to be static to outlive the call.
const QList<QMPDFContextError>& QMPDFContextError::errors() const
{
    static const QList<QMPDFContextError> none;
    return m_errors ? *m_errors : none;
}

bool QMPDFContextError::operator==(const QMPDFContextError& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    // For these kinds the message is part of the value: two cgContext errors with different texts
    // are unequal.
    case Kind::appendEntry:
    case Kind::dataConsumer:
    case Kind::cgContext:
        return m_message == other.m_message;
    case Kind::unknown:
        return false;
    case Kind::multipleErrors:
        return errors() == other.errors();
    // The remaining kinds carry no payload, so the same kind is enough.
    default:
        return true;
    }
}

namespace {

// The switch has no default, which lets a compiler warn when a new Kind lacks a name here.
QString kindName(QMPDFContextError::Kind kind)
{
    using Kind = QMPDFContextError::Kind;
    switch (kind) {
    case Kind::appendEntry:
        return QStringLiteral("appendEntry");
    case Kind::dataConsumer:
        return QStringLiteral("dataConsumer");
    case Kind::cgContext:
        return QStringLiteral("cgContext");
    case Kind::unknown:
        return QStringLiteral("unknown");
    case Kind::multipleErrors:
        return QStringLiteral("multipleErrors");
    case Kind::limitsReached:
        return QStringLiteral("limitsReached");
    case Kind::limitsBreached:
        return QStringLiteral("limitsBreached");
    case Kind::noContentToDraw:
        return QStringLiteral("noContentToDraw");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    case Kind::noDataModel:
        return QStringLiteral("noDataModel");
    }
    return {};
}

} // namespace

QString QMPDFContextError::description() const
{
    switch (m_kind) {
    case Kind::appendEntry:
    case Kind::dataConsumer:
    case Kind::cgContext:
        // Both values go into one arg() call, so a message that itself contains "%1" or "%2" is
        // printed unchanged.
        return QStringLiteral("%1(\"%2\")").arg(kindName(m_kind), m_message);
    case Kind::unknown:
        return QStringLiteral("unknown(%1)").arg(m_wrapped ? m_wrapped->description() : QString());
    case Kind::multipleErrors: {
        // Nested errors are written out in full, for example multipleErrors([appendEntry("x"),
        // cancelled]).
        QStringList parts;
        for (const QMPDFContextError& error : errors())
            parts.append(error.description());
        return QStringLiteral("multipleErrors([%1])").arg(parts.join(QStringLiteral(", ")));
    }
    default:
        return kindName(m_kind);
    }
}

// Several kinds share a sentence, so the text cannot be used to tell the kinds apart; the message
// and the wrapped error do not appear in it.
QString QMPDFContextError::userDescription() const
{
    const QString comment = QStringLiteral("Why a PDF could not be made");
    switch (m_kind) {
    case Kind::dataConsumer:
        return QMCoreLocalizedString(QStringLiteral("The PDF file could not be written."), comment);
    case Kind::cgContext:
    case Kind::noContentToDraw:
    case Kind::unknown:
        return QMCoreLocalizedString(QStringLiteral("The PDF could not be drawn."), comment);
    case Kind::appendEntry:
        return QMCoreLocalizedString(QStringLiteral("An entry could not be laid out on the PDF's pages."), comment);
    case Kind::limitsReached:
    case Kind::limitsBreached:
        return QMCoreLocalizedString(QStringLiteral("The PDF would have more pages than it may hold."), comment);
    case Kind::cancelled:
        return QMCoreLocalizedString(QStringLiteral("The PDF was cancelled."), comment);
    case Kind::noDataModel:
        return QMCoreLocalizedString(QStringLiteral("The journal could not be read for the PDF."), comment);
    case Kind::multipleErrors:
        // The first failure that is no cancellation says what went wrong.
        for (const QMPDFContextError& inner : errors())
            if (inner.kind() != Kind::cancelled)
                return inner.userDescription();
        // Reached when the list is empty or holds nothing but cancellations. [cancelled,
        // dataConsumer] has already returned the sentence about writing the file, while
        // [cancelled, cancelled] says here that the PDF was cancelled.
        return errors().isEmpty() ? QMCoreLocalizedString(QStringLiteral("The PDF could not be drawn."), comment)
                                  : errors().first().userDescription();
    }
    return {};
}

// Without a wrapped error, the underlying error has the same domain and code as the outer one and
// differs only in its text. The members of multipleErrors therefore travel as part of that text,
// not as errors of their own.
QMError QMPDFContextError::asError() const
{
    QMError error = QMError::withDescription(QMPDFContextErrorDomain, m_kind, userDescription());
    // What logs need travels underneath: the wrapped error, else the case with its payload.
    if (m_wrapped)
        error.setUnderlyingError(*m_wrapped);
    else
        error.setUnderlyingError(QMError::withDescription(QMPDFContextErrorDomain, m_kind, description()));
    return error;
}
