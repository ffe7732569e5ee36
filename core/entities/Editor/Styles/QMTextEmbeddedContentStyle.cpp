// Embedded content layout styles: zero insets, mutable copies, and equality and hash by value.
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include "core/model/Store/QMHasher.h"

const QMEdgeInsets& QMEdgeInsets::zero()
{
    // A function-local static is built on the first call, so the reference can be used even while
    // globals of other files are being initialized.
    static const QMEdgeInsets value = QMEdgeInsetsMake();
    return value;
}

QMEdgeInsets QMEdgeInsetsMake()
{
    return QMEdgeInsets { 0, 0, 0, 0 };
}

QMTextEmbeddedContentStyle::QMTextEmbeddedContentStyle()
    : m_insets(QMEdgeInsetsMake())
    , m_size(0, 0)
{
}

QMTextEmbeddedContentStyle::QMTextEmbeddedContentStyle(const QSizeF& size, const QMEdgeInsets& insets)
    : QMTextEmbeddedContentStyle()
{
    m_size = size;
    m_insets = insets;
}

std::shared_ptr<QMMutableTextEmbeddedContentStyle> QMTextEmbeddedContentStyle::typedMutableCopy() const
{
    auto copy = std::make_shared<QMMutableTextEmbeddedContentStyle>();
    copy->setSize(m_size);
    copy->setInsets(m_insets);
    return copy;
}

// The parameter is the base class and no type is checked, so a mutable style can equal an
// immutable one with the same numbers.
bool QMTextEmbeddedContentStyle::isEqual(const QMTextEmbeddedContentStyle* other) const
{
    if (!other)
        return false;
    // Plain double comparisons (QSizeF's operator== is fuzzy).
    return m_size.width() == other->m_size.width() && m_size.height() == other->m_size.height()
        && m_insets == other->m_insets;
}

size_t QMTextEmbeddedContentStyle::hash() const
{
    QMHasher hasher;
    // Takes in the same six values isEqual() compares. The exact comparison there matters here:
    // sizes that were only nearly equal would count as equal yet hash differently.
    hasher.combineDouble(m_size.width());
    hasher.combineDouble(m_size.height());
    hasher.combineDouble(m_insets.top);
    hasher.combineDouble(m_insets.left);
    hasher.combineDouble(m_insets.right);
    hasher.combineDouble(m_insets.bottom);
    return static_cast<size_t>(hasher.finish());
}
