#pragma once
// The region a layout manager lays text into: a rectangle of `size` (in
// layout units, 1 unit = 1 point) whose lines keep `lineFragmentPadding`
// free at both ends. A container belongs to at most one layout manager;
// changing its size or padding tells that layout manager
// (textContainerChangedGeometry), which lays the text out again.
//
// The width/height tracking flags are for the view that shows the
// container: they say whether the container follows the view's size.

#include "platform_text_export.h"
#include <QSizeF>

#include <limits>

namespace platform {

class LayoutManager;
class TextContainerView;

class PLATFORM_TEXT_EXPORT TextContainer {
public:
    // The largest finite size: a container that never runs out of room.
    static constexpr double LargestSize = std::numeric_limits<double>::max();

    explicit TextContainer(QSizeF size = QSizeF(LargestSize, LargestSize))
        : m_size(size)
    {
    }
    virtual ~TextContainer() = default;
    TextContainer(const TextContainer&) = delete;
    TextContainer& operator=(const TextContainer&) = delete;

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    double lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(double padding);

    bool widthTracksTextView() const { return m_widthTracksTextView; }
    void setWidthTracksTextView(bool tracks) { m_widthTracksTextView = tracks; }
    bool heightTracksTextView() const { return m_heightTracksTextView; }
    void setHeightTracksTextView(bool tracks) { m_heightTracksTextView = tracks; }

    // False for a container that shapes its lines itself; kept for
    // subclasses that answer so (the layout here treats every container as
    // a rectangle).
    virtual bool isSimpleRectangularTextContainer() const { return true; }

    LayoutManager* layoutManager() const { return m_layoutManager; }

    // The view showing this container (not owned), told of edits and of
    // invalid layout (TextContainerView.h); null when none. A view that goes
    // away sets it back to null.
    TextContainerView* textView() const { return m_textView; }
    void setTextView(TextContainerView* view) { m_textView = view; }

private:
    friend class LayoutManager;
    QSizeF m_size;
    double m_lineFragmentPadding = 5;
    bool m_widthTracksTextView = false;
    bool m_heightTracksTextView = false;
    LayoutManager* m_layoutManager = nullptr;
    TextContainerView* m_textView = nullptr;
};

} // namespace platform
