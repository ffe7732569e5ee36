#pragma once
// A one-line label that paints attributed text (fonts and colours of its
// runs), cut with "…" where it does not fit.

#include "platform/text/AttributedString.h"

#include <QWidget>

class QMXAttributedLabel : public QWidget {
    Q_OBJECT
public:
    explicit QMXAttributedLabel(QWidget* parent = nullptr);

    const platform::AttributedString& attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const platform::AttributedString& text);
    QString stringValue() const { return m_text.string(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::AttributedString m_text;
};
