#pragma once
// A small clickable button the rich-text editor places on a line (the
// button below a code block). It lives in a line style (QMTextLineStyle) and
// takes part in that style's equality and hash; the handler does not.
//
// Shared by reference and never changed after it is made. The handler runs
// with the control the user clicked (the kit's code-block button).

#include "qmcoreentities_export.h"
#include <QImage>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

class QMRichTextControl;

class QMCOREENTITIES_EXPORT QMTextButtonStyle {
public:
    using Handler = std::function<void(QMRichTextControl& control)>;

    QMTextButtonStyle(bool isSelected, std::shared_ptr<const QImage> selectedImage,
        std::shared_ptr<const QImage> unselectedImage, const QString& type, Handler handler);

    // "QMTextButtonStyleType-" + path + "." + function + "." + line.
    static QString makeTypeIdentifier(const QString& filePath, const QString& functionName, qint64 line);

    bool isSelected() const { return m_isSelected; }
    const std::shared_ptr<const QImage>& selectedImage() const { return m_selectedImage; }
    const std::shared_ptr<const QImage>& unselectedImage() const { return m_unselectedImage; }
    const Handler& handler() const { return m_handler; }
    const QString& type() const { return m_type; }

    // Selection flag, both images (both absent, or the same image or equal
    // images) and type; false for null.
    bool isEqual(const QMTextButtonStyle* other) const;
    size_t hash() const;

private:
    bool m_isSelected = false;
    std::shared_ptr<const QImage> m_selectedImage;
    std::shared_ptr<const QImage> m_unselectedImage;
    Handler m_handler;
    QString m_type;
};
