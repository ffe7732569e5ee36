/*
 * Shows a title and a detail line centred in an otherwise empty view. The texts live in the
 * controller and the labels are made in loadView, so the detail can be set before or after the
 * view exists.
 */
#include "Quillmark/DetailAreaPlaceholderViewController.h"

#include <QLabel>
#include <QVBoxLayout>

DetailAreaPlaceholderViewController::DetailAreaPlaceholderViewController(QString title, QObject* parent)
    : platform::ViewController(parent)
    , m_title(std::move(title))
{
}

QWidget* DetailAreaPlaceholderViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    m_titleLabel = new QLabel(m_title, view);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setForegroundRole(QPalette::PlaceholderText);
    m_detailLabel = new QLabel(m_detail, view);
    m_detailLabel->setAlignment(Qt::AlignCenter);
    m_detailLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_detailLabel);
    layout->addStretch(1);
    return view;
}

void DetailAreaPlaceholderViewController::setDetail(const QString& detail)
{
    m_detail = detail;
    // Before loadView there is no label yet; the stored text is then picked up when the label is
    // created.
    if (m_detailLabel)
        m_detailLabel->setText(detail);
}
