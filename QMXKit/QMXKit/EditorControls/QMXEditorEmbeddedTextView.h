#pragma once
// Stand-in until the web-content and external-video views exist: embedded
// content of those kinds (an external video or audio, a rendered code
// block) shows as its link or code text in a framed box, so the entry's
// text around it stays readable and the content is not lost from view.
//
// Main thread only.

#include "QMXKit/Controls/QMXEmbeddedContentView.h"

class QMXLinkTextView;

class QMXEditorEmbeddedTextView : public QMXEmbeddedContentView {
    Q_OBJECT
public:
    explicit QMXEditorEmbeddedTextView(const QRect& frame = QRect(0, 0, 200, 40));

    // What the box shows now.
    QString shownText() const;

    // The box is as high as the text needs, at most 700.
    void updateStyle() override;

protected:
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showContent();

    QMXLinkTextView* m_text;
};
