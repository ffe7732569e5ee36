// The weather hover popover of an entry: weather, moon phase and activity rows.
#include "Quillmark/EntryDisplay/QMXWeatherPopoverViewController.h"

#include "Quillmark/EntryDisplay/Pictures/QMXWeatherPopoverPictures.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMActivityConstants.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Weather/QMWeather.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds one row of icon, bold text and plain text. The three labels are handed back through the
// reference parameters; they belong to the row, and the row to `parent`, so the caller deletes
// none of them.
QWidget* makeWeatherRow(QWidget* parent, const QString& name, QLabel*& image, QLabel*& first, QLabel*& second)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // One and a half times the text height, so the icon follows the font: a height of 16 gives 24.
    const int icon = row->fontMetrics().height() * 3 / 2;
    image = new QLabel(row);
    image->setFixedSize(icon, icon);
    image->setAlignment(Qt::AlignCenter);
    first = new QLabel(row);
    QFont bold = first->font();
    bold.setBold(true);
    first->setFont(bold);
    second = new QLabel(row);
    layout->addWidget(image);
    layout->addWidget(first);
    layout->addWidget(second, 1);
    return row;
}

} // namespace

QMXWeatherPopoverViewController::QMXWeatherPopoverViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

QMXWeatherPopoverViewController::~QMXWeatherPopoverViewController() = default;

QString QMXWeatherPopoverViewController::moonPhaseValueText(double phase)
{
    // Rounds halves away from zero before formatting, so 0.125 becomes 0.13.
    const double rounded = std::round(phase * 100.0) / 100.0;
    QString text = QLocale().toString(rounded, 'f', 2);
    // Trailing zeros and the leading zero go, as a decimal formatter with
    // no minimum integer digits writes it.
    const QChar point = QLocale().decimalPoint().at(0);
    // Zeros are removed only when there is a decimal separator, so those of a whole number such as
    // 10 are kept. The separator itself goes last, once no decimals are left.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    // The zero goes only when the separator follows it, so a plain "0" does not become empty.
    if (text.startsWith(QLatin1Char('0')) && text.size() > 1 && text.at(1) == point)
        text.remove(0, 1);
    return text;
}

QWidget* QMXWeatherPopoverViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("popoverStackView"));
    auto* stack = new QVBoxLayout(view);
    // Margins follow the font too: a text height of 16 gives 8 above and below and 16 at the
    // sides.
    const int margin = view->fontMetrics().height() / 2;
    stack->setContentsMargins(margin * 2, margin, margin * 2, margin);
    m_weatherStackView = makeWeatherRow(view, QStringLiteral("weatherStackView"), m_weatherImageView,
        m_temperatureTextField, m_weatherConditionsTextField);
    m_moonPhaseStackView = makeWeatherRow(view, QStringLiteral("moonPhaseStackView"), m_moonPhaseImageView,
        m_moonPhaseValueTextField, m_moonPhaseTextField);
    m_activityStackView = makeWeatherRow(
        view, QStringLiteral("activityStackView"), m_activityImageView, m_activityTextField, m_stepsTextField);
    stack->addWidget(m_weatherStackView);
    stack->addWidget(m_moonPhaseStackView);
    stack->addWidget(m_activityStackView);
    return view;
}

void QMXWeatherPopoverViewController::viewDidLoad()
{
    // The order is fixed: the texts are worked out first, then written into the labels. Both steps
    // need the rows and labels made by `loadView()`.
    prepareTexts();
    fillView();
}

// Collects the texts and hides the rows that have nothing to show. Rows are hidden here but not
// shown again, so it expects a freshly loaded view. A missing entry is treated like one without
// weather or activity.
void QMXWeatherPopoverViewController::prepareTexts()
{
    QMWeather* weather = m_entry ? m_entry->weather() : nullptr;
    if (weather) {
        m_temperature = m_weatherFormatter.temperatureStringFromWeather(weather);
        m_conditions = weather->conditionsDescription();
        if (m_conditions.isEmpty())
            m_conditions = QMMainLocalizedString(
                QStringLiteral("No Weather Condition Data"), QStringLiteral("Text for missing weather condition data"));
        // The phase code decides whether the moon row appears. A code without a numeric phase
        // still shows the row, with the value "0".
        if (!weather->moonPhaseCode().isEmpty()) {
            m_moonPhaseValue = moonPhaseValueText(weather->moonPhase().value_or(0));
            m_moonPhaseDescription = weather->moonPhaseDescription();
        } else {
            m_moonPhaseStackView->hide();
        }
    } else {
        m_weatherStackView->hide();
        m_moonPhaseStackView->hide();
    }
    QMUserActivity* activity = m_entry ? m_entry->userActivity() : nullptr;
    const QString name = activity ? activity->activityName() : QString();
    // The first of the activity states counts as no activity, just like an empty name.
    if (name.isEmpty() || name == QMActivityConstants::activityStates().value(0)) {
        m_activityStackView->hide();
        return;
    }
    m_activity = QMActivityConstants::localizedActivityNameForActivity(name);
    // A count of 1 or more gives the text, with the number in the locale's format. A count below 1
    // sets no text but leaves the label in place; a missing count hides the label.
    if (const std::optional<qint64> steps = activity->stepCount()) {
        if (*steps >= 1)
            m_stepCount = QMMainLocalizedString(
                QStringLiteral("%@ Steps Today"), QStringLiteral("Template for the number of steps taken today"))
                              .replace(QStringLiteral("%@"), QLocale().toString(*steps));
    } else {
        m_stepsTextField->hide();
    }
}

void QMXWeatherPopoverViewController::fillView()
{
    m_activityTextField->setText(m_activity);
    m_stepsTextField->setText(m_stepCount);
    QMUserActivity* activity = m_entry ? m_entry->userActivity() : nullptr;
    if (activity && !activity->activityName().isEmpty())
        showPicture(m_activityImageView, QMXWeatherPopoverPictures::activityPictureName(activity->activityName()));
    QMWeather* weather = m_entry ? m_entry->weather() : nullptr;
    // Without weather, both the weather and the moon rows are already hidden, so their labels need
    // no contents.
    if (!weather)
        return;
    // The label has a fixed size, so its width is already valid before the first layout. Scaling
    // keeps the proportions: a 48 by 32 image in a 24 square becomes 24 by 16.
    const int icon = m_weatherImageView->width();
    const QImage conditions = weather->iconImage();
    if (!conditions.isNull())
        m_weatherImageView->setPixmap(
            QPixmap::fromImage(conditions.scaled(icon, icon, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_temperatureTextField->setText(m_temperature);
    m_weatherConditionsTextField->setText(m_conditions);
    if (!weather->moonPhaseCode().isEmpty())
        showPicture(m_moonPhaseImageView, QMXWeatherPopoverPictures::moonPictureName(weather->moonPhaseCode()));
    m_moonPhaseValueTextField->setText(m_moonPhaseValue);
    m_moonPhaseTextField->setText(m_moonPhaseDescription);
}

// Requests the picture for the label's own width, pixel ratio and palette. A null picture clears
// the label, so an earlier one does not linger.
void QMXWeatherPopoverViewController::showPicture(QLabel* imageView, const QString& name)
{
    const QImage picture = QMXWeatherPopoverPictures::pictureNamed(
        name, imageView->width(), imageView->devicePixelRatioF(), imageView->palette());
    imageView->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}
