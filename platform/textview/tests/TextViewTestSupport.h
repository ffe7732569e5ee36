#pragma once
// Fixtures of the text view tests: a shown view of a fixed size in DejaVu
// Sans (installed by the set-up), a delegate that records what it is told,
// and event helpers.

#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/textview/TextView.h"
#include "platform/textview/TextViewDelegate.h"

#include <QApplication>
#include <QFont>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace textviewtest {

inline QFont testFont(double points = 14)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    return font;
}

inline platform::TextAttributes testAttributes(double points = 14)
{
    return { { platform::AttributeName::font, testFont(points) } };
}

// A view shown at `size`, its text in the test font, focused.
inline std::unique_ptr<platform::TextView> makeView(const QString& text = {}, QSize size = QSize(400, 300))
{
    auto view = std::make_unique<platform::TextView>();
    view->setFrameShape(QFrame::NoFrame);
    view->setTypingAttributes(testAttributes());
    view->setSpellCheckingLanguage(QStringLiteral("xx_NONE")); // no dictionary unless a test picks one
    view->resize(size);
    view->show();
    view->setString(text);
    view->setSelectedRange(platform::TextRange(0, 0));
    view->activateWindow();
    view->setFocus();
    QApplication::processEvents();
    view->ensureLayout();
    return view;
}

// Records the delegate calls; refuses changes while `refuse` is set.
class RecordingDelegate : public platform::TextViewDelegate {
public:
    struct Change {
        platform::TextRange range;
        std::optional<QString> replacement;
    };
    std::vector<Change> asked;
    int changes = 0;
    int selectionChanges = 0;
    bool refuse = false;
    std::vector<QString> commands;
    bool takeCommands = false;
    std::vector<QVariant> links;

    bool textViewShouldChangeTextInRange(
        platform::TextView&, platform::TextRange range, const std::optional<QString>& replacement) override
    {
        asked.push_back({ range, replacement });
        return !refuse;
    }
    void textDidChange(platform::TextView&) override { ++changes; }
    void textViewDidChangeSelection(platform::TextView&, platform::TextRange) override { ++selectionChanges; }
    bool textViewDoCommandBySelector(platform::TextView&, const QString& selector) override
    {
        commands.push_back(selector);
        return takeCommands;
    }
    bool textViewClickedOnLink(platform::TextView&, const QVariant& link, qsizetype) override
    {
        links.push_back(link);
        return true;
    }
};

// The viewport point at the centre of character `index`.
inline QPoint centreOfCharacter(platform::TextView& view, qsizetype index)
{
    const QRectF rect = view.boundingRectForCharacterRange(platform::TextRange(index, 1));
    return view.viewportPointFromDocument(rect.center()).toPoint();
}

// The viewport point just inside the leading edge of character `index`.
inline QPoint leadingEdgeOfCharacter(platform::TextView& view, qsizetype index)
{
    const QRectF rect = view.boundingRectForCharacterRange(platform::TextRange(index, 1));
    return view.viewportPointFromDocument(QPointF(rect.left() + 1, rect.center().y())).toPoint();
}

} // namespace textviewtest
