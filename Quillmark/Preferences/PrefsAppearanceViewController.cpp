// The Appearance pane: the editor's text style menu with its sample line, and the display switches.
#include "Quillmark/Preferences/PrefsAppearanceViewController.h"

#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/TextStyles/TextStyles.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Preferences/QM_PFBlockObserver.h"

#include "platform/dispatch/OperationQueue.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

QString PrefsAppearanceViewController::prefLocalizedDisplayName()
{
    return QMMainLocalizedString(
        QStringLiteral("Appearance"), QStringLiteral("The name of the 'Appearance' preferences tab."));
}

QIcon PrefsAppearanceViewController::prefItemImageIcon()
{
    return QIcon::fromTheme(QStringLiteral("preferences-desktop-font"),
        QIcon::fromTheme(QStringLiteral("format-text-bold"),
            QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
}

PrefsAppearanceViewController::PrefsAppearanceViewController(QObject* parent)
    : QMXPrefsAbstractVC(parent)
{
}

PrefsAppearanceViewController::~PrefsAppearanceViewController()
{
    m_observers.clear();
    delete viewIfLoaded();
}

QStringList PrefsAppearanceViewController::availableStyles()
{
    QStringList styles = TextStyles::styleNames();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(
        styles.begin(), styles.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    styles.prepend(QString(QLatin1String("")));
    return styles;
}

QString PrefsAppearanceViewController::currentStyleName()
{
    return TextStyles::userSelectedStyle();
}

void PrefsAppearanceViewController::setCurrentStyleName(const QString& style)
{
    QMXPrefs::sharedPrefs().setTextStyle(style);
}

std::optional<QFont> PrefsAppearanceViewController::selectedFont()
{
    return TextStyles::userSelectedFont();
}

QList<QCheckBox*> PrefsAppearanceViewController::checkboxes() const
{
    return { m_autoBoldCheckbox, m_autoAddURLPreviewsCheckbox, m_textToolbarCheckbox, m_showPhotosInCalendarCheckbox,
        m_showWordCountCheckbox };
}

QWidget* PrefsAppearanceViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PrefsAppearanceView"));
    m_fontPopup = new QPushButton(view);
    m_fontPopup->setObjectName(QStringLiteral("fontPopup"));
    m_fontPopup->setAutoDefault(false);
    m_styleMenu = new QMenu(m_fontPopup);
    m_styleMenu->setObjectName(QStringLiteral("styleMenu"));
    m_fontPopup->setMenu(m_styleMenu);
    // Each style in its own face, at the menu's size.
    const double size = m_styleMenu->font().pointSizeF() > 0 ? m_styleMenu->font().pointSizeF() : 10;
    for (const QString& style : availableStyles()) {
        if (style.isEmpty())
            continue;
        QAction* item = m_styleMenu->addAction(style);
        item->setCheckable(true);
        if (const std::optional<QFont> font = TextStyles::fontForStyle(style, size))
            item->setFont(*font);
        connect(item, &QAction::triggered, this, [this, style] {
            setCurrentStyleName(style);
            updateFromPrefs();
        });
    }
    m_sampleLabel = new QLabel(QMMainLocalizedString(QStringLiteral("Today I wrote down what mattered."),
                                   QStringLiteral("Sample text of the Appearance pane in the chosen editor font")),
        view);
    m_sampleLabel->setObjectName(QStringLiteral("sampleLabel"));
    m_sampleLabel->setWordWrap(false);

    auto makeCheckbox = [view](const QString& title, const char* name) {
        auto* box = new QCheckBox(title, view);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_autoBoldCheckbox = makeCheckbox(QMMainLocalizedString(QStringLiteral("Bold the first line of new entries"),
                                          QStringLiteral("Appearance check box")),
        "autoBoldCheckbox");
    m_autoAddURLPreviewsCheckbox = makeCheckbox(
        QMMainLocalizedString(QStringLiteral("Show previews of pasted links"), QStringLiteral("Appearance check box")),
        "autoAddURLPreviewsCheckbox");
    m_textToolbarCheckbox = makeCheckbox(
        QMMainLocalizedString(QStringLiteral("Show the text toolbar"), QStringLiteral("Appearance check box")),
        "textToolbarCheckbox");
    m_showWordCountCheckbox = makeCheckbox(
        QMMainLocalizedString(QStringLiteral("Show the word count"), QStringLiteral("Appearance check box")),
        "showWordCountCheckbox");
    m_showPhotosInCalendarCheckbox = makeCheckbox(
        QMMainLocalizedString(QStringLiteral("Show photos in the calendar"), QStringLiteral("Appearance check box")),
        "showPhotosInCalendarCheckbox");
    QMXPrefs* prefs = &QMXPrefs::sharedPrefs();
    connect(m_autoBoldCheckbox, &QCheckBox::toggled, this, [prefs](bool on) { prefs->setAutoBoldFirstLine(on); });
    connect(m_autoAddURLPreviewsCheckbox, &QCheckBox::toggled, this,
        [prefs](bool on) { prefs->setAutoExpandURLsForPreview(on); });
    connect(m_textToolbarCheckbox, &QCheckBox::toggled, this, [prefs](bool on) { prefs->setShowTextToolbar(on); });
    connect(m_showWordCountCheckbox, &QCheckBox::toggled, this, [prefs](bool on) { prefs->setShowWordCount(on); });
    connect(m_showPhotosInCalendarCheckbox, &QCheckBox::toggled, this,
        [prefs](bool on) { prefs->setShouldShowPhotosInCalendar(on); });

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* styleLabel = new QLabel(
        QMMainLocalizedString(QStringLiteral("Editor &font:"), QStringLiteral("Label of the editor text style menu")),
        view);
    styleLabel->setBuddy(m_fontPopup);
    m_fontPopup->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Editor font"), QStringLiteral("Accessible name of the editor text style menu")));
    form->addRow(styleLabel, m_fontPopup);
    form->addRow(QString(), m_sampleLabel);
    auto* boxes = new QVBoxLayout;
    for (QCheckBox* box : checkboxes())
        boxes->addWidget(box);
    form->addRow(new QLabel(QMMainLocalizedString(QStringLiteral("Show:"),
                                QStringLiteral("Label of the display switches of the Appearance pane")),
                     view),
        boxes);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(form);
    layout->addStretch();
    return view;
}

void PrefsAppearanceViewController::viewDidLoad()
{
    QPointer<PrefsAppearanceViewController> self = this;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    for (const QString& key :
        { QStringLiteral("textStyle"), QStringLiteral("fontSize"), QStringLiteral("autoBoldFirstLine"),
            QStringLiteral("autoExpandURLsForPreview"), QStringLiteral("showTextToolbar"),
            QStringLiteral("showWordCount"), QStringLiteral("shouldShowPhotosInCalendar") }) {
        m_observers.append(prefs.addObserverForProperty(
            key, &platform::OperationQueue::main(), [self](QMPrefsAbstract*, const QString&) {
                if (self)
                    self->updateFromPrefs();
            }));
    }
    updateFromPrefs();
}

void PrefsAppearanceViewController::updateFromPrefs()
{
    if (!m_fontPopup)
        return;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const QString current = currentStyleName();
    m_fontPopup->setText(current);
    for (QAction* item : m_styleMenu->actions())
        item->setChecked(item->text() == current);
    if (const std::optional<QFont> font = selectedFont())
        m_sampleLabel->setFont(*font);
    else
        m_sampleLabel->setFont(QFont());
    const std::pair<QCheckBox*, bool> states[] = {
        { m_autoBoldCheckbox, prefs.autoBoldFirstLine() },
        { m_autoAddURLPreviewsCheckbox, prefs.autoExpandURLsForPreview() },
        { m_textToolbarCheckbox, prefs.showTextToolbar() },
        { m_showWordCountCheckbox, prefs.showWordCount() },
        { m_showPhotosInCalendarCheckbox, prefs.shouldShowPhotosInCalendar() },
    };
    for (const auto& [box, on] : states) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
}
