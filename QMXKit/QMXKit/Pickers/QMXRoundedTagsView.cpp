// An entry's metadata as rounded chips: journal, "Published", the tag-editor button and one chip
// per tag.
#include "QMXKit/Pickers/QMXRoundedTagsView.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Layout/QMXLayoutExtensions.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Pickers/QMXRoundedTagsPopupMenu.h"
#include "QMXKit/Pickers/QMXRoundedTagsViewModel.h"

#include "core/foundation/Appearance/QMImageTint.h"

#include <QApplication>
#include <QCollator>
#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;

namespace {

// The kit's small images, drawn at the device's pixel ratio.
QImage drawnImage(const QSize& size, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    // Without an application object the ratio falls back to 1. The ratio is set on the image
    // before the painter opens, so `draw` works in logical units: at ratio 2 a 7 by 7 image has 14
    // by 14 pixels, yet the bounds passed on stay 7 by 7.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1;
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The dot is 3 units across in a 7-unit image, which leaves 2 clear units on either side;
// fittingWidth counts them as part of the dot's width.
QImage metadataDotImage(const QColor& color)
{
    return drawnImage(QSize(7, 7), [color](QPainter& painter, const QRectF& bounds) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(bounds.center(), 1.5, 1.5);
    });
}

// A rounded square with a plus: add a tag.
QImage tagAddImage(double side)
{
    const int size = int(std::ceil(side));
    return drawnImage(QSize(size, size), [](QPainter& painter, const QRectF& bounds) {
        // Pulled in by half a unit so that the 1-unit outline, which straddles its path, is not
        // cut off at the image's edge.
        const QRectF box = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 2, 2);
        const QPointF centre = box.center();
        const double arm = box.width() * 0.25;
        painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
        painter.drawLine(QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm));
    });
}

QFont defaultTextFont()
{
    // Small and medium weight, in proportion to the desktop's own font.
    QFont font = QApplication::font();
    // pointSizeF is -1 for a font sized in pixels, hence the fallback to 10. A base of 10 gives
    // 8.5 points; a base of 8 would give 6.8 and is raised to 7.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    font.setPointSizeF(std::max(7.0, base * 0.85));
    font.setWeight(QFont::Medium);
    return font;
}

// A font height of 16.2 gives 17 + 2 = 19; 12.4 gives 13 + 2 = 15, which is also the floor.
double defaultRowHeight(const QFont& font)
{
    return std::max(15.0, std::ceil(QFontMetricsF(font).height()) + 2);
}

// The width of a chip showing `title`: the title whole, within its insets.
double titledChipWidth(const QFontMetricsF& metrics, double cornerRadius, double inset, const QString& title)
{
    // An advance of 30.2 with radius 3 and inset 2 gives 31 + 10 + 2 = 43. A negative inset larger
    // than the radius counts as 0 rather than eating into the title. shownTagCount measures chips
    // that do not exist yet with this formula and fittingWidth measures real ones, so both must
    // keep using it or the row limit and the real rows drift apart.
    return std::ceil(metrics.horizontalAdvance(title)) + 2 * std::max(0.0, cornerRadius + inset) + 2;
}

QString overflowTemplate()
{
    return QMXKitLocalizedString(
        QStringLiteral("+%d"), QStringLiteral("Chip after an entry's tag chips: the number of tags not shown."));
}

// "+N": the tags beyond the row limit.
QString overflowTitle(const QString& format, qsizetype hidden)
{
    // The template is copied first because QString::replace changes the string it is called on.
    // The number is written the way the user's locale writes it, digit grouping included.
    return QString(format).replace(QStringLiteral("%d"), QLocale().toString(qint64(hidden)));
}

// Reads as: a's attribute equals (or is at least, by `relation`) b's second attribute plus
// `constant`.
std::shared_ptr<LayoutConstraint> edge(QWidget* a, LayoutAttribute attribute, QWidget* b,
    LayoutAttribute secondAttribute, double constant, float priority, LayoutRelation relation = LayoutRelation::Equal)
{
    return LayoutConstraint::make(a, attribute, relation, b, secondAttribute, 1, constant, priority);
}

std::shared_ptr<LayoutConstraint> fixed(QWidget* a, LayoutAttribute attribute, double constant, float priority)
{
    return LayoutConstraint::make(
        a, attribute, LayoutRelation::Equal, nullptr, LayoutAttribute::NotAnAttribute, 1, constant, priority);
}

} // namespace

QMXRoundedTagsView::QMXRoundedTagsView(QWidget* parent)
    : QWidget(parent)
    , m_textFont(defaultTextFont())
{
    // Taken from the default font here; a later setTextFont leaves the row height as it is, and
    // setRowHeight replaces it.
    m_rowHeight = defaultRowHeight(m_textFont);
    resize(80, 30);
    setAccessibleName(QMXKitLocalizedString(QStringLiteral("Entry details"),
        QStringLiteral("Accessible name of the journal, published and tag chips of an entry.")));
    // Chips reach these handlers by name: the strings must match those given to setAction in
    // updateTagViews and publishedChip. A sender that is not a flat button is ignored.
    registerAction(QStringLiteral("tagClicked:"), [this](const platform::ActionSender& sender) {
        if (auto* chip = qobject_cast<QMXFlatButton*>(sender.object()))
            tagChipClicked(chip);
    });
    registerAction(QStringLiteral("openPublishURL:"), [this](const platform::ActionSender&) {
        // Checked again at click time, and the address is read at that moment, so a changed URL
        // needs no new wiring.
        if (isPublishedVisible())
            QDesktopServices::openUrl(m_publishURL);
    });
    // Marks all the parts as stale and queues the first pass. It runs from the event loop, so
    // settings made right after construction are already in place by then.
    resetAllLayout();
    // The view hugs its chips.
    platform::activateConstraints(QMXConstraintsForFixingToSize(this, QSizeF(0, 0), 100));
}

QMXRoundedTagsView::~QMXRoundedTagsView()
{
    // Cut here, while the members still exist. Qt would drop the connections by itself only in
    // QObject's destructor, after the members that the connected lambda uses are gone.
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
}

// ---- Settings ----

void QMXRoundedTagsView::setTextColor(const QColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    for (QMXFlatButton* chip : m_tagViews)
        chip->setTextColor(color);
    // The published chip has no update flag, so it is recoloured on the spot; the tag and journal
    // chips wait for the pass.
    if (isPublishedVisible())
        updatePublishedView();
    // With unchanged names updateTagViews takes its short path: it recolours the tag chips and
    // rebuilds nothing.
    markForUpdate(&m_needsTagViewUpdate);
    markForUpdate(&m_needsJournalViewUpdate);
}

void QMXRoundedTagsView::setTextFont(const QFont& font)
{
    m_textFont = font;
    // The font enters into the chips' widths, and through them into row breaks and the number of
    // tags shown, so the layout is rebuilt from scratch. The setters below for inset, radius,
    // wrapping, row height and spacing do the same, even when the value is unchanged.
    resetAllLayout();
}

void QMXRoundedTagsView::setHorizontalTextInset(double inset)
{
    m_horizontalTextInset = inset;
    resetAllLayout();
}

void QMXRoundedTagsView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    resetAllLayout();
}

void QMXRoundedTagsView::setWraps(bool wraps)
{
    m_wraps = wraps;
    // Wrapping decides the priorities and the kind of constraints pairConstraints makes, so pairs
    // made in the other mode cannot be kept.
    resetAllLayout();
}

void QMXRoundedTagsView::setRowHeight(double height)
{
    m_rowHeight = height;
    resetAllLayout();
}

void QMXRoundedTagsView::setSpacing(uint spacing)
{
    m_spacing = spacing;
    resetAllLayout();
}

void QMXRoundedTagsView::setBlendingColor(const QColor& color)
{
    if (color == m_blendingColor)
        return;
    m_blendingColor = color;
    dropBlendedColors();
}

void QMXRoundedTagsView::setBlendingFraction(double fraction)
{
    // NaN never equals, so it always counts as a change.
    if (fraction == m_blendingFraction)
        return;
    // A stored NaN does no harm to the colours: blended() then returns the base colour unmixed.
    m_blendingFraction = fraction;
    dropBlendedColors();
}

void QMXRoundedTagsView::setTagBackgroundColor(const QColor& color)
{
    // The default is put in before the comparison, so passing an invalid colour twice changes
    // nothing the second time.
    const QColor stored = color.isValid() ? color : QMXDefaultBlueColor();
    if (stored == m_tagBackgroundColor)
        return;
    m_tagBackgroundColor = stored;
    dropBlendedColors();
}

void QMXRoundedTagsView::setDisplayJournal(bool display)
{
    if (display == m_displayJournal)
        return;
    m_displayJournal = display;
    markForUpdate(&m_needsJournalViewUpdate);
    // Showing or hiding the journal chip changes which views stand before the tags, not just the
    // chip itself.
    markForUpdate(&m_needsFrontViewUpdate);
}

void QMXRoundedTagsView::setTagEditorEnabled(bool enabled)
{
    const bool changed = enabled != m_tagEditorEnabled;
    m_tagEditorEnabled = enabled;
    // Marked even when the value is the same, which redraws the button's images; the row of front
    // views is rebuilt after a real change only.
    markForUpdate(&m_needsTagEditorUpdate);
    if (changed)
        markForUpdate(&m_needsFrontViewUpdate);
}

void QMXRoundedTagsView::setTagNames(const QSet<QString>& names)
{
    // No comparison here: updateTagViews compares the set with the one its chips were made for, so
    // setting equal names costs a pass but keeps the chips.
    m_tagNames = names;
    markForUpdate(&m_needsTagViewUpdate);
}

void QMXRoundedTagsView::setJournalName(const QString& name)
{
    if (name == m_journalName)
        return;
    // Visibility depends on the name, so it has to be read both before and after the assignment.
    const bool wasVisible = isJournalVisible();
    m_journalName = name;
    const bool visible = isJournalVisible();
    // A rename of a chip that stays visible needs a new title alone; its new width is picked up by
    // updateIntergroupConstraints, which measures the views in every pass.
    if (visible)
        markForUpdate(&m_needsJournalViewUpdate);
    if (visible != wasVisible) {
        markForUpdate(&m_needsJournalViewUpdate);
        markForUpdate(&m_needsFrontViewUpdate);
    }
}

void QMXRoundedTagsView::setPublishURL(const QUrl& url)
{
    // Only a change of visibility matters here. Replacing one visible URL with another needs no
    // update, because the click handler reads m_publishURL when it runs.
    const bool was = isPublishedVisible();
    m_publishURL = url;
    const bool now = isPublishedVisible();
    if (was && !now) {
        if (m_publishedButton)
            m_publishedButton->hide();
        markForUpdate(&m_needsFrontViewUpdate);
    } else if (!was && now) {
        updatePublishedView();
        markForUpdate(&m_needsFrontViewUpdate);
    }
}

void QMXRoundedTagsView::setRowLimit(uint rows, double width)
{
    // With no row limit the width has no meaning, so a different width alone is not a change.
    if (rows == m_rowLimit && (rows == 0 || width == m_rowLimitWidth))
        return;
    m_rowLimit = rows;
    m_rowLimitWidth = width;
    // Which tags fit changes with the limit: the chips are chosen again.
    m_tagNamesForCurrentTagViews.reset();
    markForUpdate(&m_needsTagViewUpdate);
}

void QMXRoundedTagsView::setDelegate(const QMXRoundedTagsViewDelegate& delegate)
{
    m_delegate = delegate;
    // Whether tag chips can be clicked depends on the delegate's handler and on the menu, so both
    // setters refresh it.
    updateTagChipsEnabled();
}

void QMXRoundedTagsView::setTagsPopupMenu(QMXRoundedTagsPopupMenu* menu)
{
    m_tagsPopupMenu = menu;
    updateTagChipsEnabled();
}

void QMXRoundedTagsView::setViewModel(QMXRoundedTagsViewModel* model)
{
    // The old model is let go before the new one is connected, or it would go on triggering
    // updates. With no new model, the values last carried over stay on display.
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_viewModel = model;
    if (!model)
        return;
    // Any one change signal carries all four values. That is cheap: the setters drop values that
    // did not change, and an unchanged set of names makes no new chips.
    const auto carry = [this] {
        if (!m_viewModel)
            return;
        setTagNames(m_viewModel->tagNames());
        setJournalName(m_viewModel->journalName());
        setTagBackgroundColor(m_viewModel->color());
        setPublishURL(m_viewModel->publishURL());
    };
    m_modelConnections = {
        connect(model, &QMXRoundedTagsViewModel::tagNamesChanged, this, carry),
        connect(model, &QMXRoundedTagsViewModel::journalNameChanged, this, carry),
        connect(model, &QMXRoundedTagsViewModel::colorChanged, this, carry),
        connect(model, &QMXRoundedTagsViewModel::publishURLChanged, this, carry),
    };
    // Connecting brings no current values with it, so they are fetched once here.
    carry();
}

void QMXRoundedTagsView::setBackgroundStyle(int style)
{
    // Style 1 blends at 0.2; any other number, known or not, at 0.1.
    setBlendingFraction(style == 1 ? 0.2 : 0.1);
}

// ---- Colours ----

QColor QMXRoundedTagsView::blended(const QColor& base) const
{
    // Written as a negated comparison so that NaN ends up here too, along with fractions up to
    // 0.01.
    if (!m_blendingColor.isValid() || !(m_blendingFraction > 0.01))
        return base;
    const double f = std::min(1.0, m_blendingFraction);
    // A linear mix, alpha included: a base red of 0.5 and a blending red of 1.0 at fraction 0.2
    // give 0.5 * 0.8 + 1.0 * 0.2 = 0.6.
    const auto mix = [f](double a, double b) { return a * (1 - f) + b * f; };
    return QColor::fromRgbF(float(mix(base.redF(), m_blendingColor.redF())),
        float(mix(base.greenF(), m_blendingColor.greenF())), float(mix(base.blueF(), m_blendingColor.blueF())),
        float(mix(base.alphaF(), m_blendingColor.alphaF())));
}

QColor QMXRoundedTagsView::blendedTagBackgroundColor()
{
    // Mixed on first use and kept until dropBlendedColors or resetAllLayout empties it. Filling it
    // marks the chips as stale, which can queue another pass from inside a running one; that pass
    // finds the colour already mixed, so the repetition ends there.
    if (!m_blendedTagBackgroundColor) {
        m_blendedTagBackgroundColor
            = blended(m_tagBackgroundColor.isValid() ? m_tagBackgroundColor : QMXDefaultBlueColor());
        markForUpdate(&m_needsTagViewBackgroundColorUpdate);
    }
    return *m_blendedTagBackgroundColor;
}

QColor QMXRoundedTagsView::blendedJournalBackgroundColor()
{
    // The same mix as for the tags, cached apart because filling it marks the journal chip instead
    // of the tag chips.
    if (!m_blendedJournalBackgroundColor) {
        m_blendedJournalBackgroundColor
            = blended(m_tagBackgroundColor.isValid() ? m_tagBackgroundColor : QMXDefaultBlueColor());
        markForUpdate(&m_needsJournalViewUpdate);
    }
    return *m_blendedJournalBackgroundColor;
}

void QMXRoundedTagsView::dropBlendedColors()
{
    // Emptied before the marks, so that the coming pass mixes afresh. The tag editor is marked as
    // well because its off image is tinted with the journal colour.
    m_blendedTagBackgroundColor.reset();
    m_blendedJournalBackgroundColor.reset();
    markForUpdate(&m_needsTagViewBackgroundColorUpdate);
    markForUpdate(&m_needsJournalViewUpdate);
    markForUpdate(&m_needsTagEditorUpdate);
}

// ---- Chips ----

QMXFlatButton* QMXRoundedTagsView::makeChip()
{
    auto* chip = new QMXFlatButton(this);
    configureChip(chip);
    // Chips start out disabled, as plain labels. updateTagChipsEnabled turns tag chips on and
    // updatePublishedView the published one; the journal and "+N" chips stay off.
    chip->setEnabled(false);
    return chip;
}

void QMXRoundedTagsView::configureChip(QMXFlatButton* chip)
{
    chip->setTextColor(m_textColor);
    chip->setCornerRadius(m_cornerRadius);
    chip->setHorizontalTextInset(m_horizontalTextInset);
    chip->setFont(m_textFont);
    // This gives the published chip the tag colour too; updatePublishedView has to run afterwards
    // to put its own back.
    chip->setBackgroundColor(blendedTagBackgroundColor());
    // A disabled chip keeps its colour: it is a label, not a dimmed control.
    chip->setDisabledBackgroundColor(std::nullopt);
}

QMXFlatButton* QMXRoundedTagsView::journalChip()
{
    if (!m_journalButton) {
        m_journalButton = makeChip();
        // Made hidden: updateFrontViews decides when it is shown, and does so together with its
        // constraints.
        m_journalButton->hide();
    }
    return m_journalButton;
}

QMXFlatButton* QMXRoundedTagsView::publishedChip()
{
    if (!m_publishedButton) {
        m_publishedButton = makeChip();
        m_publishedButton->setTarget(this);
        m_publishedButton->setAction(QStringLiteral("openPublishURL:"));
        m_publishedButton->hide();
    }
    return m_publishedButton;
}

QMXMultiStateButton* QMXRoundedTagsView::tagEditorButtonMade()
{
    if (!m_tagEditorButton) {
        m_tagEditorButton = new QMXMultiStateButton(this);
        m_tagEditorButton->setOnImage(tagAddImage(m_rowHeight - 2));
        m_tagEditorButton->setAccessibleName(QMXKitLocalizedString(
            QStringLiteral("Edit Tags"), QStringLiteral("Accessible name of the button that edits an entry's tags.")));
        m_tagEditorButton->hide();
    }
    return m_tagEditorButton;
}

QLabel* QMXRoundedTagsView::dotView()
{
    if (!m_dotView) {
        m_dotView = new QLabel(this);
        m_dotView->setPixmap(QPixmap::fromImage(metadataDotImage(palette().color(QPalette::PlaceholderText))));
        m_dotView->setAlignment(Qt::AlignCenter);
        m_dotView->hide();
    }
    return m_dotView;
}

void QMXRoundedTagsView::updateJournalView()
{
    // Cleared first because blendedJournalBackgroundColor below may raise it again when it has to
    // mix the colour.
    m_needsJournalViewUpdate = false;
    if (!isJournalVisible()) {
        // Does not go through journalChip(), which would create a chip just to hide it.
        if (m_journalButton)
            m_journalButton->hide();
        return;
    }
    QMXFlatButton* chip = journalChip();
    chip->setTitle(m_journalName);
    chip->setAccessibleName(m_journalName);
    chip->setTextColor(m_textColor);
    chip->setBackgroundColor(blendedJournalBackgroundColor());
    chip->setKeyEquivalent(QStringLiteral("J"));
    chip->setKeyEquivalentModifierMask(Qt::ControlModifier | Qt::ShiftModifier);
    chip->setEnabled(false);
}

void QMXRoundedTagsView::updatePublishedView()
{
    QMXFlatButton* chip = publishedChip();
    const QString title = QMXKitLocalizedString(
        QStringLiteral("Published"), QStringLiteral("Published 'tag' in rounded tags metadata view."));
    chip->setTitle(title);
    chip->setAccessibleName(title);
    chip->setTextColor(m_textColor);
    // A fixed colour: this chip follows neither the tag colour nor the blending.
    chip->setBackgroundColor(QMXDefaultBlueColor());
    chip->setEnabled(true);
}

void QMXRoundedTagsView::updateTagEditor()
{
    m_needsTagEditorUpdate = false;
    QMXMultiStateButton* button = tagEditorButtonMade();
    // Drawn again because the side follows the row height: a 15-unit row gives a 13-unit image.
    // The on image is the drawing itself, the off image the same shape tinted.
    const QImage image = tagAddImage(m_rowHeight - 2);
    button->setOnImage(image);
    button->setOffImage(tintedImage(image, blendedJournalBackgroundColor()));
}

void QMXRoundedTagsView::updateFrontViews()
{
    QList<QWidget*> views;
    if (isJournalVisible())
        views.append(journalChip());
    if (isPublishedVisible())
        views.append(publishedChip());
    if (m_tagEditorEnabled) {
        // The dot separates the button from what precedes it, so a button standing alone gets
        // none.
        if (isJournalVisible() || isPublishedVisible())
            views.append(dotView());
        views.append(tagEditorButtonMade());
    }
    // Same views in the same order: their constraints still hold. After resetAllLayout the old
    // list is empty, so the views hidden there differ from it and are shown again below.
    if (views == m_frontViews) {
        m_needsFrontViewUpdate = false;
        return;
    }
    platform::deactivateConstraints(m_frontViewConstraints);
    m_frontViewConstraints.clear();
    for (QWidget* view : views)
        view->show();
    // m_frontViews still holds the previous list here; it may be replaced only after the views
    // that dropped out are hidden.
    for (QWidget* old : m_frontViews) {
        if (!views.contains(old))
            old->hide();
    }
    m_frontViews = views;
    if (m_rowLimit > 0) {
        // The front views take room from the tags.
        m_tagNamesForCurrentTagViews.reset();
        // Set directly, without queuing a pass: this runs inside one, and updateTagViews comes
        // later in it.
        m_needsTagViewUpdate = true;
    }
    // Priorities fall from left to right: with three views the first pair gets 748 and the second
    // 747. When a row cannot hold them all, the later pair is the one to give way.
    float priority = 750;
    for (int i = 0; i < views.size(); ++i) {
        priority -= 1;
        if (i > 0) {
            const auto pair = pairConstraints(views.at(i - 1), views.at(i), priority);
            m_frontViewConstraints.insert(m_frontViewConstraints.end(), pair.begin(), pair.end());
        }
    }
    platform::activateConstraints(m_frontViewConstraints);
    m_needsFrontViewUpdate = false;
}

void QMXRoundedTagsView::updateTagViews()
{
    // The chips already show exactly these names. setRowLimit, resetAllLayout and a change of
    // front views empty the stored set to force the long path.
    if (m_tagNamesForCurrentTagViews && *m_tagNamesForCurrentTagViews == m_tagNames) {
        for (QMXFlatButton* chip : m_tagViews)
            chip->setTextColor(m_textColor);
        m_needsTagViewUpdate = false;
        return;
    }
    m_tagNamesForCurrentTagViews = m_tagNames;
    // A set has no order of its own; sorting by the user's collation gives the chips a stable one.
    QStringList names(m_tagNames.begin(), m_tagNames.end());
    QCollator collator;
    std::sort(names.begin(), names.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    const qsizetype shown = shownTagCount(names);
    const qsizetype hidden = names.size() - shown;
    names.resize(shown);

    // Each chip dropped gives one step of priority back and each chip added takes one. Going from
    // 5 chips to 3 raises the end value by 2, and going back to 5 lowers it by 2, so new pairs
    // continue below those of the chips that were kept.
    float priority = m_endOfTagListPriority;
    QList<QMXFlatButton*> chips;
    for (int i = 0; i < m_tagViews.size(); ++i) {
        QMXFlatButton* chip = m_tagViews.at(i);
        // Chips are reused by position: they take a new title while their place, action and pair
        // constraints stay. Nothing is moved when a name is inserted in the middle.
        if (i < names.size()) {
            chip->setTitle(names.at(i));
            chip->setAccessibleName(names.at(i));
            chip->setTextColor(m_textColor);
            chips.append(chip);
        } else {
            // Hidden at once, because deleteLater leaves the chip on screen until control returns
            // to the event loop.
            chip->hide();
            chip->deleteLater();
            priority += 1;
        }
    }
    platform::LayoutConstraints added;
    // Starts after the reused chips, so the first new chip is tied to the last reused one.
    for (int i = chips.size(); i < names.size(); ++i) {
        QMXFlatButton* chip = makeChip();
        chip->setTitle(names.at(i));
        chip->setAccessibleName(names.at(i));
        chip->setTarget(this);
        chip->setAction(QStringLiteral("tagClicked:"));
        // Qt does not show a child added to an already visible parent by itself.
        chip->show();
        chips.append(chip);
        priority -= 1;
        // The first tag has no neighbour in this group; updateIntergroupConstraints ties it to the
        // front views.
        if (i > 0) {
            const auto pair = pairConstraints(chips.at(i - 1), chip, priority);
            added.insert(added.end(), pair.begin(), pair.end());
        }
    }
    platform::activateConstraints(added);
    m_tagViewConstraints.insert(m_tagViewConstraints.end(), added.begin(), added.end());
    m_endOfTagListPriority = priority;
    m_tagViews = chips;
    // Needs m_tagViews in its final form: makeChip leaves new chips disabled.
    updateTagChipsEnabled();
    updateOverflowChip(hidden);
    m_needsTagViewUpdate = false;
}

void QMXRoundedTagsView::updateOverflowChip(qsizetype hidden)
{
    // Kept as a flag of its own because isVisible() would also be false while the view or a parent
    // of it is hidden, and the chip would then drop out of orderedViews.
    m_overflowShown = hidden > 0;
    if (!m_overflowShown) {
        if (m_overflowButton)
            m_overflowButton->hide();
        return;
    }
    if (!m_overflowButton)
        m_overflowButton = makeChip();
    m_overflowButton->setTitle(overflowTitle(overflowTemplate(), hidden));
    m_overflowButton->setAccessibleName(QMXKitLocalizedString(QStringLiteral("%d more tags"),
        QStringLiteral("Accessible name of the chip that counts an entry's tags not shown."))
                                            .replace(QStringLiteral("%d"), QLocale().toString(qint64(hidden))));
    m_overflowButton->setTextColor(m_textColor);
    m_overflowButton->setBackgroundColor(blendedTagBackgroundColor());
    m_overflowButton->setEnabled(false);
    m_overflowButton->show();
}

qsizetype QMXRoundedTagsView::shownTagCount(const QStringList& sortedNames) const
{
    const qsizetype count = sortedNames.size();
    if (m_rowLimit == 0)
        return count;
    // Rows are filled as findFirstViewForEachRow fills them: a view starts
    // a new row when the row so far and it exceed the width.
    const double s = m_spacing;
    const double width = m_rowLimitWidth;
    // Adds one view to a running layout. x includes the spacing after the last view, so x - s is
    // where that view ends. An overlong view in an empty layout takes `rows` from 0 to 1, so it
    // still counts as a single row.
    const auto place = [&](double fitting, uint& rows, double& x) {
        const double w = fitting + s;
        x += w;
        if (!(width >= x - s)) {
            ++rows;
            x = w;
        } else if (rows == 0) {
            rows = 1;
        }
    };
    uint rows = 0;
    double x = 0;
    for (QWidget* view : m_frontViews)
        place(fittingWidth(view), rows, x);
    const QFontMetricsF metrics(m_textFont);
    const QString format = overflowTemplate();
    // Stays 0 when the front views alone exceed the limit, or when no tag fits beside the counter;
    // then only "+N" is shown.
    qsizetype best = 0;
    // Width 100, spacing 4, one row, three tags of 40 and "+N" of 20: after one tag the counter
    // ends at 64 and fits; after two it would end at 108 and start a second row; the third tag
    // would end at 128, which ends the loop. The result is 1 tag and "+2". Had all the tags
    // fitted, `count` is returned and no counter is needed.
    for (qsizetype k = 0; k <= count && rows <= m_rowLimit; ++k) {
        if (k == count)
            return count;
        // The first k tags, then "+N" for the rest: does it still fit?
        uint withOverflow = rows;
        // Works on copies, so trying the counter does not take room from the tags that follow.
        double overflowX = x;
        place(titledChipWidth(metrics, m_cornerRadius, m_horizontalTextInset, overflowTitle(format, count - k)),
            withOverflow, overflowX);
        if (withOverflow <= m_rowLimit)
            best = k;
        place(titledChipWidth(metrics, m_cornerRadius, m_horizontalTextInset, sortedNames.at(k)), rows, x);
    }
    return best;
}

void QMXRoundedTagsView::updateTagChipsEnabled()
{
    // Without a handler or a menu a click would do nothing, so the chips stay labels.
    const bool enabled = bool(m_delegate.roundedTagsViewTagClicked) || m_tagsPopupMenu;
    for (QMXFlatButton* chip : m_tagViews)
        chip->setEnabled(enabled);
}

void QMXRoundedTagsView::tagChipClicked(QMXFlatButton* chip)
{
    // The handler and the menu are not alternatives: with both set, the handler runs first and the
    // menu then opens.
    if (m_delegate.roundedTagsViewTagClicked)
        m_delegate.roundedTagsViewTagClicked(this, chip);
    if (m_tagsPopupMenu) {
        // The selection must be set before the menu opens, since its handlers read it back. The
        // title serves as the tag's name, so a chip's title has to remain the plain name.
        m_tagsPopupMenu->selectedTagName = chip->title();
        m_tagsPopupMenu->selectedTagView = this;
        m_tagsPopupMenu->update();
        // Opens at the chip's lower left corner. popup() returns at once, so the choice arrives
        // later through the menu's handlers.
        m_tagsPopupMenu->popup(chip->mapToGlobal(QPoint(0, chip->height())));
    }
}

platform::LayoutConstraints QMXRoundedTagsView::pairConstraints(QWidget* a, QWidget* b, float requested) const
{
    // In wrapping mode a pair is a wish, never weaker than 250, that the row starts at 1000 can
    // overrule: where b opens a new row, it leaves a's side and a's bottom line. In a single row
    // nothing may overrule it, so it is required.
    const float priority = m_wraps ? std::max(250.0f, requested) : 1000.0f;
    platform::LayoutConstraints pair {
        edge(b, LayoutAttribute::Leading, a, LayoutAttribute::Trailing, double(m_spacing), priority),
    };
    if (m_wraps) {
        pair.push_back(edge(a, LayoutAttribute::Bottom, b, LayoutAttribute::Bottom, 0, priority));
        // Fixes b alone; the very first view gets its height in updateIntergroupConstraints.
        pair.push_back(fixed(b, LayoutAttribute::Height, m_rowHeight, 1000));
    }
    return pair;
}

// ---- Layout ----

QList<QWidget*> QMXRoundedTagsView::orderedViews() const
{
    // Reading order is front views, tags, counter. Row breaking follows this order, and
    // updateIntergroupConstraints relies on the counter being last.
    QList<QWidget*> views = m_frontViews;
    for (QMXFlatButton* chip : m_tagViews)
        views.append(chip);
    if (m_overflowShown && m_overflowButton)
        views.append(m_overflowButton);
    return views;
}

double QMXRoundedTagsView::chipWidth(const QString& title) const
{
    return titledChipWidth(QFontMetricsF(m_textFont), m_cornerRadius, m_horizontalTextInset, title);
}

double QMXRoundedTagsView::fittingWidth(QWidget* view) const
{
    // Measured from the chip's own font and insets, so these must be up to date before a pass
    // takes widths; updateChipFontsAndInsets sees to that for the tag chips and the counter.
    if (auto* chip = qobject_cast<QMXFlatButton*>(view))
        return titledChipWidth(
            QFontMetricsF(chip->font()), chip->cornerRadius(), chip->horizontalTextInset(), chip->title());
    if (auto* button = qobject_cast<QMXMultiStateButton*>(view))
        return button->sizeHint().width();
    // The logical width: a 14-pixel pixmap at ratio 2 counts as 7.
    if (auto* label = qobject_cast<QLabel*>(view))
        return label->pixmap().deviceIndependentSize().width();
    return view->sizeHint().width();
}

QList<QWidget*> QMXRoundedTagsView::findFirstViewForEachRow(double width)
{
    // Returns the view that opens each row and, as a side effect, sets m_preferredWidth to the
    // width of everything in one row. With width 100, spacing 4 and three views of 40, the second
    // ends at 84 and fits, the third would end at 128 and opens row two; the preferred width is 3
    // * 44 = 132, trailing spacing included.
    const QList<QWidget*> views = orderedViews();
    if (views.isEmpty()) {
        m_preferredWidth = 0;
        return {};
    }
    const double s = m_spacing;
    double x = 0;
    double total = 0;
    QList<QWidget*> starts;
    for (QWidget* view : views) {
        const double w = fittingWidth(view) + s;
        x += w;
        if (!(width >= x - s)) {
            starts.append(view);
            x = w;
        }
        total += w;
    }
    // The first view opens the first row without being recorded in the loop, unless it is itself
    // too wide and was recorded there.
    if (starts.isEmpty() || starts.first() != views.first())
        starts.prepend(views.first());
    m_preferredWidth = total;
    return starts;
}

void QMXRoundedTagsView::markForUpdate(bool* flag)
{
    *flag = true;
    // Setters just raise flags; the work is done in the queued pass.
    requestConstraintPass();
}

void QMXRoundedTagsView::requestConstraintPass()
{
    // Any number of changes in one turn of the event loop share a single pass.
    if (m_passQueued)
        return;
    m_passQueued = true;
    // Bound to this view, so the timer does not fire after the view is gone. The flag is tested
    // again because a direct layoutNow() may have done the work in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (m_passQueued)
            layoutNow();
    });
}

void QMXRoundedTagsView::layoutNow()
{
    // Cleared before the pass, so that a mark raised during it can queue the next one.
    m_passQueued = false;
    updateConstraintsPass();
    platform::layoutConstrainedChildren(this);
}

void QMXRoundedTagsView::resetAllLayout()
{
    // Tag chips are thrown away; the journal, published, editor and counter widgets are hidden and
    // reused.
    for (QMXFlatButton* chip : m_tagViews) {
        chip->hide();
        chip->deleteLater();
    }
    m_tagViews.clear();
    platform::deactivateConstraints(m_tagViewConstraints);
    m_tagViewConstraints.clear();
    if (m_tagEditorButton)
        m_tagEditorButton->hide();
    if (m_journalButton)
        m_journalButton->hide();
    if (m_publishedButton)
        m_publishedButton->hide();
    if (m_overflowButton)
        m_overflowButton->hide();
    m_overflowShown = false;
    // Chips made afresh take the current look.
    for (QMXFlatButton* chip : { m_journalButton.data(), m_publishedButton.data(), m_overflowButton.data() }) {
        if (chip)
            configureChip(chip);
    }
    platform::deactivateConstraints(m_frontViewConstraints);
    m_frontViewConstraints.clear();
    // Emptied so that the next pass sees a difference and rebuilds: the front views here, the tag
    // names and row starts below.
    m_frontViews.clear();
    m_tagNamesForCurrentTagViews.reset();
    platform::deactivateConstraints(m_rowStartConstraints);
    m_rowStartConstraints.clear();
    m_firstViewForEachRow.clear();
    m_rowStartsKnown = false;
    // Must come after the loop above, since configureChip may have filled the cache.
    m_blendedTagBackgroundColor.reset();
    m_blendedJournalBackgroundColor.reset();
    m_needsJournalViewUpdate = true;
    m_needsTagEditorUpdate = true;
    m_needsFrontViewUpdate = true;
    m_needsTagViewUpdate = true;
    m_needsTagViewBackgroundColorUpdate = true;
    requestConstraintPass();
}

void QMXRoundedTagsView::updateConstraintsPass()
{
    // 1. The chips and the constraints between the groups.
    if (m_needsJournalViewUpdate)
        updateJournalView();
    if (m_needsTagEditorUpdate)
        updateTagEditor();
    // Done in every pass, as no flag covers this chip and a reset leaves it in the tag colour.
    if (isPublishedVisible() && m_publishedButton)
        updatePublishedView();
    // Has to precede updateTagViews: it may mark the tags as stale, and shownTagCount reads the
    // new front views to see how much room is left.
    if (m_needsFrontViewUpdate)
        updateFrontViews();
    if (m_needsTagViewBackgroundColorUpdate)
        updateChipBackgroundColors();
    if (m_needsTagViewUpdate)
        updateTagViews();
    updateChipFontsAndInsets();
    // Read once the chips are final; the steps below share this list. updateRowStarts also sets
    // the preferred width that updateWidthLimit then applies.
    const QList<QWidget*> views = orderedViews();
    updateIntergroupConstraints(views);

    // 2. Row starts.
    updateRowStarts(views);

    // 3. Width limit.
    updateWidthLimit();
    updateGeometry();
}

void QMXRoundedTagsView::updateChipBackgroundColors()
{
    const QColor color = blendedTagBackgroundColor();
    for (QMXFlatButton* chip : m_tagViews)
        chip->setBackgroundColor(color);
    if (m_overflowButton)
        m_overflowButton->setBackgroundColor(color);
    // Cleared last, because fetching the colour above may have raised the flag, and the chips have
    // it by now.
    m_needsTagViewBackgroundColorUpdate = false;
}

void QMXRoundedTagsView::updateChipFontsAndInsets()
{
    // The chips' fonts and insets may have changed with a full relayout.
    QList<QMXFlatButton*> sized = m_tagViews;
    if (m_overflowButton)
        sized.append(m_overflowButton);
    for (QMXFlatButton* chip : sized) {
        chip->setFont(m_textFont);
        chip->setCornerRadius(m_cornerRadius);
        chip->setHorizontalTextInset(m_horizontalTextInset);
    }
}

void QMXRoundedTagsView::updateIntergroupConstraints(const QList<QWidget*>& views)
{
    // Rebuilt in every pass, since widths, the first and last view and the end of the tag list can
    // all have changed.
    platform::deactivateConstraints(m_intergroupConstraints);
    m_intergroupConstraints.clear();
    if (!m_frontViews.isEmpty() && !m_tagViews.isEmpty()) {
        // 701 places the link between the groups below the pairs of the front views, which start
        // at 748.
        const auto pair = pairConstraints(m_frontViews.last(), m_tagViews.first(), 701);
        m_intergroupConstraints.insert(m_intergroupConstraints.end(), pair.begin(), pair.end());
    }
    // "+N" follows whatever comes before it, below every tag's own pair.
    if (m_overflowShown && views.size() > 1) {
        // The counter is the last of the ordered views, so the one before it is a tag, or a front
        // view when no tag fits.
        const auto pair = pairConstraints(views.at(views.size() - 2), views.last(), m_endOfTagListPriority - 1);
        m_intergroupConstraints.insert(m_intergroupConstraints.end(), pair.begin(), pair.end());
    }
    // Every chip's own width: what it needs to show its title whole.
    for (QWidget* view : views)
        m_intergroupConstraints.push_back(fixed(view, LayoutAttribute::Width, fittingWidth(view), 1000));
    if (!views.isEmpty()) {
        QWidget* firstView = views.first();
        QWidget* lastView = views.last();
        m_intergroupConstraints.push_back(
            edge(firstView, LayoutAttribute::Leading, this, LayoutAttribute::Leading, 0, 1000));
        if (m_wraps) {
            m_intergroupConstraints.push_back(
                edge(firstView, LayoutAttribute::Top, this, LayoutAttribute::Top, 0, 1000));
            // Ten steps below the end of the tag list, but not under 250: growing to enclose the
            // last row yields to the pairs that place the chips.
            const float lower = std::max(250.0f, m_endOfTagListPriority - 10);
            m_intergroupConstraints.push_back(edge(this, LayoutAttribute::Bottom, lastView, LayoutAttribute::Bottom, 0,
                lower, LayoutRelation::GreaterThanOrEqual));
            // pairConstraints fixes the height of the second view of a pair, which the first view
            // never is.
            m_intergroupConstraints.push_back(fixed(firstView, LayoutAttribute::Height, m_rowHeight, 1000));
        } else {
            // In a single row the last chip's trailing edge is the view's own, and all chips span
            // its full height.
            m_intergroupConstraints.push_back(
                edge(this, LayoutAttribute::Trailing, lastView, LayoutAttribute::Trailing, 0, 1000));
            for (QWidget* view : views) {
                m_intergroupConstraints.push_back(
                    edge(view, LayoutAttribute::Top, this, LayoutAttribute::Top, 0, 1000));
                m_intergroupConstraints.push_back(
                    edge(this, LayoutAttribute::Bottom, view, LayoutAttribute::Bottom, 0, 1000));
            }
        }
        platform::activateConstraints(m_intergroupConstraints);
    }
}

void QMXRoundedTagsView::updateRowStarts(const QList<QWidget*>& views)
{
    const auto tellDelegate = [this] {
        updateGeometry();
        if (m_delegate.roundedTagsViewChangedHeight)
            m_delegate.roundedTagsViewChangedHeight(this);
    };
    if (!m_wraps) {
        platform::deactivateConstraints(m_rowStartConstraints);
        m_rowStartConstraints.clear();
        m_firstViewForEachRow = views.isEmpty() ? QList<QWidget*>() : QList<QWidget*> { views.first() };
        m_currentNumberOfRows = views.isEmpty() ? 0 : 1;
        // Called for its side effect: at this width nothing breaks, and m_preferredWidth gets the
        // length of the row.
        findFirstViewForEachRow(1e9);
    } else {
        const QList<QWidget*> starts = findFirstViewForEachRow(width());
        m_currentNumberOfRows = uint(starts.size());
        if (starts.isEmpty()) {
            if (!m_firstViewForEachRow.isEmpty()) {
                platform::deactivateConstraints(m_rowStartConstraints);
                m_rowStartConstraints.clear();
                m_firstViewForEachRow.clear();
            }
            // Outside the test above, so the delegate hears of an empty view in each pass that
            // finds one, not just the first.
            tellDelegate();
        } else if (!m_rowStartsKnown || starts != m_firstViewForEachRow) {
            // Rebuilt when a different view opens a row. With the same starts the constraints
            // still hold, and the delegate is not told.
            platform::deactivateConstraints(m_rowStartConstraints);
            m_rowStartConstraints.clear();
            // Row 0 is already held by the first view's own constraints. For starts A and D, D
            // goes to the view's leading edge with its top at A's bottom plus the spacing; at 1000
            // this outranks D's pair with its neighbour.
            for (int i = 1; i < starts.size(); ++i) {
                QWidget* view = starts.at(i);
                m_rowStartConstraints.push_back(
                    edge(view, LayoutAttribute::Leading, this, LayoutAttribute::Leading, 0, 1000));
                m_rowStartConstraints.push_back(edge(
                    view, LayoutAttribute::Top, starts.at(i - 1), LayoutAttribute::Bottom, double(m_spacing), 1000));
            }
            platform::activateConstraints(m_rowStartConstraints);
            m_firstViewForEachRow = starts;
            m_rowStartsKnown = true;
            tellDelegate();
        }
    }
}

void QMXRoundedTagsView::updateWidthLimit()
{
    if (m_wraps) {
        if (m_maxWidthConstraints.empty()) {
            // The view may not well exceed the one-row width (750) and weakly wants to reach it
            // (250), so a narrower space makes it wrap instead of pushing outwards.
            m_maxWidthConstraints = {
                LayoutConstraint::make(this, LayoutAttribute::Width, LayoutRelation::LessThanOrEqual, nullptr,
                    LayoutAttribute::NotAnAttribute, 1, m_preferredWidth, 750),
                fixed(this, LayoutAttribute::Width, m_preferredWidth, 250),
            };
            platform::activateConstraints(m_maxWidthConstraints);
        }
        for (const auto& constraint : m_maxWidthConstraints)
            constraint->setConstant(m_preferredWidth);
    } else if (!m_maxWidthConstraints.empty()) {
        // In a single row the required chain of chips and the pinned trailing edge already settle
        // the width.
        platform::deactivateConstraints(m_maxWidthConstraints);
        m_maxWidthConstraints.clear();
    }
}

void QMXRoundedTagsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_wraps)
        return;
    // A trial run: a pass is queued only if the new width moves a row break. The preferred width
    // that the run overwrites is put back below, so it changes together with its constraints in a
    // pass.
    const QList<QWidget*> known = m_firstViewForEachRow;
    const double preferred = m_preferredWidth;
    if (findFirstViewForEachRow(event->size().width()) != known)
        requestConstraintPass();
    m_preferredWidth = preferred;
}

QSize QMXRoundedTagsView::sizeHint() const
{
    const uint rows = m_currentNumberOfRows;
    // Also protects the subtraction below: rows is unsigned, and 0 - 1 would wrap to a huge count.
    if (rows == 0)
        return QSize(0, 0);
    // Three rows of 15 with spacing 4 give 45 + 8 = 53. The row count is that of the last pass, so
    // changes still waiting are not included.
    const double height = m_wraps ? rows * m_rowHeight + (rows - 1) * double(m_spacing) : m_rowHeight;
    return QSize(int(std::ceil(m_preferredWidth)), int(std::ceil(height)));
}

QSize QMXRoundedTagsView::minimumSizeHint() const
{
    // When wrapping, the view may be squeezed to any width but keeps the height of its current
    // rows; a single row needs its full length.
    return m_wraps ? QSize(0, sizeHint().height()) : sizeHint();
}
