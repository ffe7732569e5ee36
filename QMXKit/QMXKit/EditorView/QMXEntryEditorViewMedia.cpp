// QMXEntryEditorView: the views the layout places over embedded content
// and the controls of task and code-block lines.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/EditorControls/QMXEditorHorizonalRuleLineView.h"
#include "QMXKit/EditorControls/QMXRichTextControlButton.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "QMCore/Body/QMEmbeddedURL.h"

// The rich layout asks the editor view for its line controls through this.
class QMXEntryEditorView::LayoutDelegateBridge final : public QMRichLayoutDelegate {
public:
    explicit LayoutDelegateBridge(QMXEntryEditorView& view) : m_view(&view) { }

    bool respondsToCreateRichCheckboxButton() const override { return true; }
    std::shared_ptr<QMRichTextCheckbox> createRichCheckboxButton() override
    {
        return m_view ? m_view->createRichCheckboxButton() : nullptr;
    }

private:
    QPointer<QMXEntryEditorView> m_view;
};

void QMXEntryEditorView::installLayoutDelegate()
{
    m_layoutDelegateBridge = std::make_shared<LayoutDelegateBridge>(*this);
    m_layoutManager->setRichLayoutDelegate(std::weak_ptr<QMRichLayoutDelegate>(m_layoutDelegateBridge));
}

std::shared_ptr<QMRichTextCheckbox> QMXEntryEditorView::createRichCheckboxButton()
{
    auto button = QMXRichTextControlButton::makeShared<QMXCheckBoxButton>();
    button->setEditorView(this);
    return button;
}

QMEmbeddedContentHandlerRef QMXEntryEditorView::createHandlerForMomentType(const QMEmbeddedURLType& type)
{
    if (type == QMEmbeddedURLTypeHorizontalRuleLine) {
        auto* made = new QMXEditorHorizonalRuleLineView(QRect(0, 0, 20, 20));
        made->setContainerView(m_textView->documentSurface());
        QPointer<QObject> guard(made);
        return QMEmbeddedContentHandlerRef(made, [guard](QMEmbeddedContentHandler* handler) {
            if (guard)
                delete static_cast<QMXEditorHorizonalRuleLineView*>(handler);
        });
    }
    return nullptr;
}
