#pragma once
// The view of a horizontal rule in the editor's text: a 2-point bar across
// the column, in the middle of the rule's box.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXEmbeddedContentView.h"

class QMXKIT_TESTING_EXPORT QMXEditorHorizonalRuleLineView : public QMXEmbeddedContentView {
    Q_OBJECT
public:
    explicit QMXEditorHorizonalRuleLineView(const QRect& frame = QRect(0, 0, 20, 20));

    // The rule takes the width it is offered and a box 5 points high.
    void updateStyle() override;

protected:
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    void paintEvent(QPaintEvent* event) override;
};
