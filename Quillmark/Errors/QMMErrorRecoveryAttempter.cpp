// Recovery choices on an error: titled handlers in the order added, and attempting one.
#include "Quillmark/Errors/QMMErrorRecoveryAttempter.h"

// The title list gives the order and the hash gives the handler, so a handler is reached by index
// only through its title.
void QMMErrorRecoveryAttempter::addRecoveryOptionWithTitle(const QString& title, Handler handler)
{
    m_titles.append(title);
    // After "Retry" is added with A and then with B, indexes 0 and 1 both run B.
    m_handlers.insert(title, std::move(handler));
}

bool QMMErrorRecoveryAttempter::attemptRecoveryFromError(const QMError& error, qsizetype optionIndex) const
{
    if (optionIndex < 0 || optionIndex >= m_titles.size())
        return false;
    const auto found = m_handlers.constFind(m_titles.at(optionIndex));
    // Calling an empty std::function throws, so a title added with an empty handler counts as not
    // recovered.
    if (found == m_handlers.constEnd() || !*found)
        return false;
    return (*found)(error);
}

void QMMErrorRecoveryAttempter::attemptRecoveryFromError(
    const QMError& error, qsizetype optionIndex, const DidRecover& didRecover) const
{
    // The handler runs before this returns, and `didRecover` hears false for a bad index too.
    const bool recovered = attemptRecoveryFromError(error, optionIndex);
    if (didRecover)
        didRecover(recovered);
}
