// Line buttons of the rich editor: construction, type identifiers, and equality and hash without
// the handler.
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"

#include "core/model/Store/QMHasher.h"

#include <utility>

namespace {

bool imagesEqual(const std::shared_ptr<const QImage>& a, const std::shared_ptr<const QImage>& b)
{
    // Two absent images are equal, and an absent one never equals a present one. Past this check
    // both pointers can be dereferenced.
    if (!a || !b)
        return !a && !b;
    // The pointer test comes first so that a shared image skips QImage's comparison of the
    // contents.
    return a == b || *a == *b;
}

void combineImage(QMHasher& hasher, const std::shared_ptr<const QImage>& image)
{
    // The flag keeps the place of an absent image: if only the first is present the hasher gets
    // true, width, height, false; if only the second is, it gets false, true, width, height.
    if (!image) {
        hasher.combineBool(false);
        return;
    }
    hasher.combineBool(true);
    // Equal images must hash alike: only their size takes part.
    hasher.combineInt(image->width());
    hasher.combineInt(image->height());
}

} // namespace

QMTextButtonStyle::QMTextButtonStyle(bool isSelected, std::shared_ptr<const QImage> selectedImage,
    std::shared_ptr<const QImage> unselectedImage, const QString& type, Handler handler)
    : m_isSelected(isSelected)
    , m_selectedImage(std::move(selectedImage))
    , m_unselectedImage(std::move(unselectedImage))
    , m_handler(std::move(handler))
    , m_type(type)
{
}

QString QMTextButtonStyle::makeTypeIdentifier(const QString& filePath, const QString& functionName, qint64 line)
{
    return QStringLiteral("QMTextButtonStyleType-") + filePath + QLatin1Char('.') + functionName + QLatin1Char('.')
        + QString::number(line);
}

bool QMTextButtonStyle::isEqual(const QMTextButtonStyle* other) const
{
    if (!other)
        return false;
    // std::function has no equality, so the handler cannot take part. Buttons that differ only in
    // their handler are equal here; a different type is what keeps them apart.
    return m_isSelected == other->m_isSelected && imagesEqual(m_selectedImage, other->m_selectedImage)
        && imagesEqual(m_unselectedImage, other->m_unselectedImage) && m_type == other->m_type;
}

size_t QMTextButtonStyle::hash() const
{
    QMHasher hasher;
    hasher.combineBool(m_isSelected);
    combineImage(hasher, m_selectedImage);
    combineImage(hasher, m_unselectedImage);
    hasher.combineString(m_type);
    return static_cast<size_t>(hasher.finish());
}
