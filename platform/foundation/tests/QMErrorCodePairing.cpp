// Compiled, not run: each QM_PAIRING_* case pairs an error domain with a code; only the right pairings build.
#include "platform/foundation/QMError.h"

namespace {

// An unscoped enum turns into int by itself, so only a check on the type can keep its codes out of
// another domain.
enum FirstCode : int { FirstBroken = 1, FirstGone = 2 };
// The domain's type carries the enum of its codes, which lets the compiler check a pairing.
inline const QMErrorDomainOf<FirstCode> FirstDomain = QStringLiteral("FirstDomain");

enum class SecondCode : int { missing = 0 };
inline const QMErrorDomainOf<SecondCode> SecondDomain = QStringLiteral("SecondDomain");

// A lower layer's codes added to FirstDomain.
enum AddedCode : int { AddedRefused = 30 };

} // namespace

// This stands outside the unnamed namespace because a specialization must belong to the template's
// own namespace. It joins one pair of enums, so AddedCode gains no other domain.
template <> inline constexpr bool QMErrorCodeBelongsTo<AddedCode, FirstCode> = true;

// One macro picks one branch. QM_PAIRING_RIGHT must build, and the other named cases are there to
// be refused by the compiler.
int main()
{
#if defined(QM_PAIRING_RIGHT)
    const QMError first(FirstDomain, FirstBroken);
    const QMError second { SecondDomain, SecondCode::missing, { { QMLocalizedDescriptionKey, QStringLiteral("x") } } };
    const QMError added = QMError::withDescription(FirstDomain, AddedRefused, QStringLiteral("refused"));
    const QMError posix(QMPOSIXErrorDomain, QMPOSIXErrorCode(2));
    const QMError record = QMError::fromRecord(QStringLiteral("Peer"), 7);
    // A typed domain still reads as a plain QString.
    const QString& text = FirstDomain;
    return first.is(FirstDomain, FirstBroken) && second.is(SecondDomain, SecondCode::missing)
            && added.is(FirstDomain, AddedRefused) && posix.is(QMPOSIXErrorDomain, QMPOSIXErrorCode(2))
            && record.code() == 7 && text == first.domain()
        ? 0
        : 1;
#elif defined(QM_PAIRING_OTHER_DOMAINS_CODE)
    return QMError(FirstDomain, SecondCode::missing).code();
#elif defined(QM_PAIRING_OTHER_DOMAINS_PLAIN_CODE)
    // FirstGone would pass as an int, so its enum type must be what is refused.
    return QMError(QMCocoaErrorDomain, FirstGone).code();
#elif defined(QM_PAIRING_NUMBER)
    // 1 is the value of FirstBroken, yet a bare number does not name a code.
    return QMError(FirstDomain, 1).code();
#elif defined(QM_PAIRING_DESCRIPTION_NUMBER)
    return QMError::withDescription(SecondDomain, 0, QStringLiteral("x")).code();
#elif defined(QM_PAIRING_IS_OTHER_DOMAINS_CODE)
    return QMError(FirstDomain, FirstBroken).is(QMCocoaErrorDomain, FirstBroken) ? 0 : 1;
#elif defined(QM_PAIRING_IS_NUMBER)
    return QMError(FirstDomain, FirstBroken).is(FirstDomain, 1) ? 0 : 1;
#elif defined(QM_PAIRING_ADDED_CODE_ELSEWHERE)
    // AddedRefused was joined to FirstCode, not to SecondCode.
    return QMError(SecondDomain, AddedRefused).code();
#elif defined(QM_PAIRING_RECORD_OF_TYPED_DOMAIN)
    // fromRecord is for domains known only as text, so a typed one is refused although it converts
    // to QString.
    return QMError::fromRecord(FirstDomain, 1).code();
#elif defined(QM_PAIRING_TEXT_DOMAIN)
    return QMError(QStringLiteral("FirstDomain"), 1, {}).code();
#elif defined(QM_PAIRING_IS_TEXT_DOMAIN)
    return QMError(FirstDomain, FirstBroken).is(QStringLiteral("FirstDomain"), 1) ? 0 : 1;
#else
#error "name a QM_PAIRING_ case"
#endif
}
