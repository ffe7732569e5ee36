#pragma once
// Recovery choices attached to an error: each a title with a handler that
// tries to recover and answers whether it did. The titles are the error's
// recovery options, in the order they were added; a title added again
// replaces the earlier handler and stands twice among the titles.
//
// Main thread only.

#include "platform/foundation/QMError.h"

#include <QHash>
#include <QStringList>

#include <functional>

class QMMErrorRecoveryAttempter {
public:
    using Handler = std::function<bool(const QMError& error)>;
    using DidRecover = std::function<void(bool recovered)>;

    void addRecoveryOptionWithTitle(const QString& title, Handler handler);
    QStringList recoveryOptionTitles() const { return m_titles; }

    // The handler of the title at `optionIndex` with the error; false
    // without one (an index out of range included).
    bool attemptRecoveryFromError(const QMError& error, qsizetype optionIndex) const;
    // The same, then `didRecover` with the result.
    void attemptRecoveryFromError(const QMError& error, qsizetype optionIndex, const DidRecover& didRecover) const;

private:
    QStringList m_titles;
    QHash<QString, Handler> m_handlers;
};
