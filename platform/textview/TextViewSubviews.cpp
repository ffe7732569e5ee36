// TextView: live child widgets standing in the text, at document frames or
// over characters they follow through edits, layout and scrolling.

#include "platform/textview/TextView.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"

#include <algorithm>
#include <cmath>

namespace platform {

void TextView::addDocumentSubview(QWidget* view, QRectF frame)
{
    if (!view)
        return;
    auto found = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Subview& s) { return s.view == view; });
    if (found == m_subviews.end()) {
        m_subviews.push_back(Subview { view, frame, TextRange::NotFound, false });
        view->setParent(viewport());
    } else {
        found->frame = frame;
        found->followsCharacter = false;
        found->characterIndex = TextRange::NotFound;
    }
    view->show();
    placeSubviews(false);
}

void TextView::setDocumentFrameOfSubview(QWidget* view, QRectF frame)
{
    addDocumentSubview(view, frame);
}

void TextView::attachSubviewToCharacter(QWidget* view, qsizetype characterIndex)
{
    if (!view)
        return;
    auto found = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Subview& s) { return s.view == view; });
    if (found == m_subviews.end()) {
        m_subviews.push_back(Subview { view, QRectF(), characterIndex, true });
        view->setParent(viewport());
    } else {
        found->followsCharacter = true;
        found->characterIndex = characterIndex;
    }
    if (geometryStale())
        updateGeometryNow();
    else
        placeSubviews(true);
}

qsizetype TextView::characterIndexOfSubview(const QWidget* view) const
{
    const auto found
        = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Subview& s) { return s.view == view; });
    return found != m_subviews.end() && found->followsCharacter ? found->characterIndex : TextRange::NotFound;
}

QRectF TextView::documentFrameOfSubview(const QWidget* view) const
{
    const auto found
        = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Subview& s) { return s.view == view; });
    return found != m_subviews.end() ? found->frame : QRectF();
}

void TextView::removeDocumentSubview(QWidget* view)
{
    const auto found
        = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Subview& s) { return s.view == view; });
    if (found == m_subviews.end())
        return;
    m_subviews.erase(found);
    if (view) {
        view->hide();
        view->setParent(nullptr);
    }
    viewport()->update();
}

QList<QWidget*> TextView::documentSubviews() const
{
    QList<QWidget*> views;
    for (const Subview& subview : m_subviews) {
        if (subview.view)
            views << subview.view.data();
    }
    return views;
}

QRectF TextView::frameForSubviewAtCharacter(QWidget* view, qsizetype characterIndex)
{
    Q_UNUSED(view);
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage || characterIndex < 0 || characterIndex >= storage->length())
        return QRectF();
    QRectF rect = manager->attachmentRectForGlyphAtIndex(characterIndex);
    if (rect.isNull())
        rect = manager->lineFragmentRectForGlyphAtIndex(characterIndex);
    return rect.isNull() ? rect : convertRectFromTextContainer(rect);
}

void TextView::pruneSubviews()
{
    m_subviews.erase(std::remove_if(m_subviews.begin(), m_subviews.end(), [](const Subview& s) { return !s.view; }),
        m_subviews.end());
}

void TextView::placeSubviews(bool recomputeFrames)
{
    pruneSubviews();
    const QPointF offset = contentOffset();
    for (Subview& subview : m_subviews) {
        if (subview.followsCharacter) {
            if (recomputeFrames)
                subview.frame = subview.characterIndex == TextRange::NotFound
                    ? QRectF()
                    : frameForSubviewAtCharacter(subview.view, subview.characterIndex);
            if (subview.frame.isNull()) {
                subview.view->hide();
                continue;
            }
        }
        const QRectF frame = subview.frame.translated(-offset);
        subview.view->setGeometry(QRect(QPoint(int(std::lround(frame.x())), int(std::lround(frame.y()))),
            QSize(int(std::lround(frame.width())), int(std::lround(frame.height())))));
        if (subview.view->isHidden())
            subview.view->show();
    }
}

void TextView::moveSubviewAnchors(unsigned editMask, TextRange newCharRange, qsizetype delta)
{
    if (!(editMask & EditedCharacters))
        return;
    const qsizetype oldEnd = newCharRange.end() - delta;
    for (Subview& subview : m_subviews) {
        if (!subview.followsCharacter || subview.characterIndex == TextRange::NotFound || !subview.view)
            continue;
        qsizetype& index = subview.characterIndex;
        if (index < newCharRange.location)
            continue;
        if (index >= oldEnd) {
            index += delta;
            continue;
        }
        // Its character went with the replaced text.
        index = TextRange::NotFound;
        QPointer<QWidget> view = subview.view;
        QPointer<TextView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, view] {
                if (self && view)
                    emit self->subviewLostCharacter(view);
            },
            Qt::QueuedConnection);
    }
}

} // namespace platform
