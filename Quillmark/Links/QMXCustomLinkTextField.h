#pragma once
// A read-only text field whose attributed text can carry links that open
// on a single click: a character range whose "QMXLinkAttributeName"
// attribute holds a QUrl (any other value is not a link). The program's
// own URLs go to the URL dispatcher, others to the desktop's default
// handler. Links look however their attributes make them; the click is
// then handled as on any field. It always takes the keyboard focus.
//
// Main thread only.

#include "platform/text/AttributedString.h"

#include <QFrame>
#include <QTextDocument>
#include <QUrl>

#include <functional>

inline const QString QMXLinkAttributeName = QStringLiteral("QMXLinkAttributeName");

class QMXCustomLinkTextField : public QFrame {
    Q_OBJECT
public:
    explicit QMXCustomLinkTextField(QWidget* parent = nullptr);

    const platform::AttributedString& attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const platform::AttributedString& text);

    // The character under a point of the field; -1 outside the text.
    qsizetype characterIndexAt(const QPoint& point) const;
    // The link at a point; empty where there is none.
    QUrl linkAt(const QPoint& point) const;

    // Where the links go; the defaults are the program's dispatcher and the
    // desktop's handler (tests put fakes in).
    static void setOpeners(std::function<void(const QUrl&)> programURL, std::function<void(const QUrl&)> otherURL);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildDocument();

    platform::AttributedString m_text;
    QTextDocument m_document;
};
