#pragma once
// An entry's metadata as a line, or wrapped lines, of small rounded chips:
// the journal's name (optional), "Published" (opens the publish address), a
// separator dot and the tag-editor button (optional), then one chip per tag,
// sorted by name as the user's language sorts. The view only displays and
// reports: a tag chip click goes to the delegate and to the tags popup menu.
//
// Chips are placed by layout constraints only, rebuilt in one pass after any
// change (requestConstraintPass; layoutNow runs it at once). Wrapping, each
// row start is pinned to the leading edge under the row above; the other
// chips follow their predecessor at priorities that fall along the list, so
// the break always comes where the row starts say.
//
// An owner that shows only a few rows sets a row limit: the view then makes
// chips only for the tags that fit those rows and ends with a "+N" chip for
// the rest, so an entry with a thousand tags costs what a full row costs
// (the fit is measured from the titles, once per tag).
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Pickers/QMXRoundedTagsPopupMenu.h"
#include "QMXKit/Pickers/QMXRoundedTagsViewModel.h"

#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/Responder.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMXRoundedTagsView;

// Both optional: a missing one is not called, and without a click handler
// (and without a popup menu) the tag chips are disabled.
struct QMXRoundedTagsViewDelegate {
    std::function<void(QMXRoundedTagsView* view)> roundedTagsViewChangedHeight;
    std::function<void(QMXRoundedTagsView* view, QMXFlatButton* chip)> roundedTagsViewTagClicked;
};

class QMXKIT_EXPORT QMXRoundedTagsView : public QWidget, public platform::Responder {
    Q_OBJECT
public:
    explicit QMXRoundedTagsView(QWidget* parent = nullptr);
    ~QMXRoundedTagsView() override;

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QFont textFont() const { return m_textFont; }
    void setTextFont(const QFont& font);
    double horizontalTextInset() const { return m_horizontalTextInset; }
    void setHorizontalTextInset(double inset);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    uint spacing() const { return m_spacing; }
    void setSpacing(uint spacing);
    QColor blendingColor() const { return m_blendingColor; }
    void setBlendingColor(const QColor& color);
    double blendingFraction() const { return m_blendingFraction; }
    void setBlendingFraction(double fraction);
    QColor tagBackgroundColor() const { return m_tagBackgroundColor; }
    // An invalid colour stands for the default blue.
    void setTagBackgroundColor(const QColor& color);
    bool displayJournal() const { return m_displayJournal; }
    void setDisplayJournal(bool display);
    bool tagEditorEnabled() const { return m_tagEditorEnabled; }
    void setTagEditorEnabled(bool enabled);
    QSet<QString> tagNames() const { return m_tagNames; }
    void setTagNames(const QSet<QString>& names);
    QString journalName() const { return m_journalName; }
    void setJournalName(const QString& name);
    QUrl publishURL() const { return m_publishURL; }
    void setPublishURL(const QUrl& url);
    const QMXRoundedTagsViewDelegate& delegate() const { return m_delegate; }
    void setDelegate(const QMXRoundedTagsViewDelegate& delegate);
    QMXRoundedTagsPopupMenu* tagsPopupMenu() const { return m_tagsPopupMenu; }
    void setTagsPopupMenu(QMXRoundedTagsPopupMenu* menu);
    QMXRoundedTagsViewModel* viewModel() const { return m_viewModel; }
    // The view follows the model's four values from now on.
    void setViewModel(QMXRoundedTagsViewModel* model);

    // At most `rows` rows of `width`; 0 rows (the default) gives every tag a chip.
    void setRowLimit(uint rows, double width);
    uint rowLimit() const { return m_rowLimit; }
    // The "+N" chip of the tags beyond the row limit, or null when all show.
    QMXFlatButton* overflowButton() const { return m_overflowShown ? m_overflowButton.data() : nullptr; }

    // 1 is the emphasised (selected row) style: a stronger blend.
    void setBackgroundStyle(int style);

    void forceNewLayout() { requestConstraintPass(); }
    void resetAllLayout();
    // Runs a pending constraint pass now and places the chips.
    void layoutNow();

    QMXFlatButton* journalButton() const { return m_journalButton; }
    QMXFlatButton* publishedButton() const { return m_publishedButton; }
    QMXMultiStateButton* tagEditorButton() const { return m_tagEditorButton; }
    QLabel* tagEditorDotView() const { return m_tagEditorEnabled ? m_dotView.data() : nullptr; }
    QList<QWidget*> orderedViews() const;
    QList<QMXFlatButton*> tagViews() const { return m_tagViews; }
    bool isJournalVisible() const { return m_displayJournal && !m_journalName.isEmpty(); }
    bool isPublishedVisible() const { return m_publishURL.isValid() && !m_publishURL.isEmpty(); }
    uint currentNumberOfRows() const { return m_currentNumberOfRows; }
    double preferredWidth() const { return m_preferredWidth; }
    float endOfTagListPriority() const { return m_endOfTagListPriority; }
    QList<QWidget*> firstViewForEachRow() const { return m_firstViewForEachRow; }

    // The blended chip colours (computed once, until a colour changes).
    QColor blendedTagBackgroundColor();
    QColor blendedJournalBackgroundColor();

    // The row starts for a row width (and the preferred width as it goes).
    QList<QWidget*> findFirstViewForEachRow(double width);
    // A chip's width when nothing squeezes it.
    double fittingWidth(QWidget* view) const;
    // The width of a chip with this title in the view's font and insets.
    double chipWidth(const QString& title) const;
    // How many of the sorted names get a chip within the row limit, after
    // the front views; all of them without a limit.
    qsizetype shownTagCount(const QStringList& sortedNames) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void requestConstraintPass();
    void updateConstraintsPass();
    // The pass's steps, in its order.
    void updateChipBackgroundColors();
    void updateChipFontsAndInsets();
    void updateIntergroupConstraints(const QList<QWidget*>& views);
    void updateRowStarts(const QList<QWidget*>& views);
    void updateWidthLimit();
    void markForUpdate(bool* flag);
    void dropBlendedColors();
    QColor blended(const QColor& base) const;
    QMXFlatButton* makeChip();
    void configureChip(QMXFlatButton* chip);
    void updateJournalView();
    void updatePublishedView();
    void updateTagEditor();
    void updateFrontViews();
    void updateTagViews();
    void updateTagChipsEnabled();
    void tagChipClicked(QMXFlatButton* chip);
    platform::LayoutConstraints pairConstraints(QWidget* a, QWidget* b, float priority) const;
    QMXFlatButton* journalChip();
    QMXFlatButton* publishedChip();
    QMXMultiStateButton* tagEditorButtonMade();
    void updateOverflowChip(qsizetype hidden);
    QLabel* dotView();

    QColor m_textColor = Qt::white;
    QFont m_textFont;
    double m_horizontalTextInset = -1;
    double m_cornerRadius = 2;
    bool m_wraps = false;
    double m_rowHeight = 15;
    uint m_spacing = 2;
    QColor m_blendingColor = Qt::black;
    double m_blendingFraction = 0.1;
    QColor m_tagBackgroundColor;
    bool m_displayJournal = false;
    bool m_tagEditorEnabled = false;
    QSet<QString> m_tagNames;
    QString m_journalName;
    QUrl m_publishURL;
    QMXRoundedTagsViewDelegate m_delegate;
    QPointer<QMXRoundedTagsPopupMenu> m_tagsPopupMenu;
    QPointer<QMXRoundedTagsViewModel> m_viewModel;
    QList<QMetaObject::Connection> m_modelConnections;

    double m_preferredWidth = 0;
    uint m_currentNumberOfRows = 0;
    float m_endOfTagListPriority = 500;
    QList<QMXFlatButton*> m_tagViews;
    QList<QWidget*> m_frontViews;
    platform::LayoutConstraints m_frontViewConstraints;
    platform::LayoutConstraints m_tagViewConstraints;
    platform::LayoutConstraints m_intergroupConstraints;
    QList<QWidget*> m_firstViewForEachRow;
    bool m_rowStartsKnown = false;
    platform::LayoutConstraints m_rowStartConstraints;
    platform::LayoutConstraints m_maxWidthConstraints;
    std::optional<QSet<QString>> m_tagNamesForCurrentTagViews;
    std::optional<QColor> m_blendedTagBackgroundColor;
    std::optional<QColor> m_blendedJournalBackgroundColor;
    bool m_needsJournalViewUpdate = false;
    bool m_needsTagEditorUpdate = false;
    bool m_needsFrontViewUpdate = false;
    bool m_needsTagViewUpdate = false;
    bool m_needsTagViewBackgroundColorUpdate = false;
    bool m_passQueued = false;
    uint m_rowLimit = 0;
    double m_rowLimitWidth = 0;
    bool m_overflowShown = false;

    QPointer<QMXFlatButton> m_journalButton;
    QPointer<QMXFlatButton> m_publishedButton;
    QPointer<QMXMultiStateButton> m_tagEditorButton;
    QPointer<QLabel> m_dotView;
    QPointer<QMXFlatButton> m_overflowButton;
};
