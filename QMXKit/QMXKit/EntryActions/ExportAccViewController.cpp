// The export save panel's options: the format list and, for PDF, style, size, paper and content
// switches.
#include "QMXKit/EntryActions/ExportAccViewController.h"

#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/TextStyles/TextStyles.h"

#include "core/services/PDFContext/QMPDFPaper.h"
#include "core/services/PDFContext/QMPDFPrefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include <utility>

namespace {

// One content switch of the PDF preferences. The title is both the visible text and the
// localization key, and the two member pointers let a single loop in buildView() read and write
// any of the preferences.
struct Switch {
    const char* title;
    bool (QMPDFPrefs::*get)() const;
    void (QMPDFPrefs::*set)(bool);
};

// The order here is the order on screen, two to a row: Text (index 0) is at row 0, column 0,
// Photos at row 0, column 1, and Date (index 2) at row 1, column 0. A new entry needs no other
// change in buildView().
const Switch pdfSwitches[] = {
    { "Text", &QMPDFPrefs::useText, &QMPDFPrefs::setUseText },
    { "Photos", &QMPDFPrefs::usePhotos, &QMPDFPrefs::setUsePhotos },
    { "Date", &QMPDFPrefs::useDate, &QMPDFPrefs::setUseDate },
    { "Time", &QMPDFPrefs::useTime, &QMPDFPrefs::setUseTime },
    { "Location", &QMPDFPrefs::useLocation, &QMPDFPrefs::setUseLocation },
    { "Tags", &QMPDFPrefs::useTags, &QMPDFPrefs::setUseTags },
    { "Journal", &QMPDFPrefs::useJournal, &QMPDFPrefs::setUseJournal },
    { "Weather", &QMPDFPrefs::useWeather, &QMPDFPrefs::setUseWeather },
    { "Page Numbers", &QMPDFPrefs::usePageNumbers, &QMPDFPrefs::setUsePageNumbers },
    { "Cover Page", &QMPDFPrefs::useCoverPage, &QMPDFPrefs::setUseCoverPage },
};

} // namespace

// The save panel is the parent, so deleting the panel deletes the controller too.
ExportAccViewController::ExportAccViewController(QFileDialog* savePanel, std::optional<QMXExportFormat> format)
    : QObject(savePanel)
    , m_savePanel(savePanel)
{
    const QMXExportFormat initial = format.value_or(QMXExportFormat::json);
    const QString defaultTitle = QMXExportFormatTitle(initial);
    for (QMXExportFormat each : QMXAllExportFormats())
        m_availableFileFormats.append(QMXExportFormatTitle(each));
    // Removing before prepending moves the default title to the front without listing it twice: A,
    // B, C with B as default becomes B, A, C. The combo box starts at its first row and so agrees
    // with the exporter made below.
    m_availableFileFormats.removeAll(defaultTitle);
    m_availableFileFormats.prepend(defaultTitle);
    m_selectedExporter = QMXMakeExporter(initial);
    m_selectedExporter->configureSavePanel(*m_savePanel);
    // The widgets have to exist before configureSaveOptions(), which shows or hides the PDF
    // options and sets the font lists.
    buildView();
    configureSaveOptions();
}

ExportAccViewController::~ExportAccViewController() = default;

QList<double> ExportAccViewController::avaliableFontSizes()
{
    QList<double> sizes { 8.5 };
    // The whole sizes 7 to 21 join the 8.5 already in the list, 16 in all; the sort then moves 8.5
    // between 8 and 9.
    for (int size = 7; size <= 21; ++size)
        sizes.append(size);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

QStringList ExportAccViewController::availableStyles()
{
    return TextStyles::styleNamesSorted();
}

std::optional<QMXExportPageSize> ExportAccViewController::pageSizeForTag(int tag)
{
    // Width and height in inches; 8.3 by 11.7 is A4's 210 by 297 mm, rounded.
    switch (tag) {
    case 0:
        return QMXExportPageSize::exportPageSizeForWidth(8.5, 11);
    case 1:
        return QMXExportPageSize::exportPageSizeForWidth(5.5, 8.5);
    case 2:
        return QMXExportPageSize::exportPageSizeForWidth(8.3, 11.7);
    default:
        return std::nullopt;
    }
}

std::shared_ptr<QMXPresswickPDFExporter> ExportAccViewController::presswickExporter() const
{
    // The cast tells whether the current format makes PDFs, and the result shares ownership with
    // m_selectedExporter.
    return std::dynamic_pointer_cast<QMXPresswickPDFExporter>(m_selectedExporter);
}

void ExportAccViewController::buildView()
{
    auto* view = new QWidget(m_savePanel);
    view->setObjectName(QStringLiteral("ExportAccessoryView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 6, 0, 0);

    auto* formatRow = new QHBoxLayout;
    auto* formatLabel = new QLabel(
        QMXKitLocalizedString(QStringLiteral("Format:"), QStringLiteral("Label of the export format list")), view);
    formatRow->addWidget(formatLabel);
    m_fileFormatButton = new QComboBox(view);
    // A reader names each list by the label in front of it.
    formatLabel->setBuddy(m_fileFormatButton);
    m_fileFormatButton->setObjectName(QStringLiteral("fileFormatButton"));
    m_fileFormatButton->addItems(m_availableFileFormats);
    formatRow->addWidget(m_fileFormatButton, 1);
    layout->addLayout(formatRow);
    // Connected only after the titles are added: the first item moves the index from -1 to 0,
    // which would otherwise call fileFormatChanged() in the middle of building the view.
    connect(m_fileFormatButton, &QComboBox::currentIndexChanged, this, [this] { fileFormatChanged(); });

    m_pdfOptions = new QWidget(view);
    m_pdfOptions->setObjectName(QStringLiteral("PDFOptions"));
    auto* form = new QFormLayout(m_pdfOptions);
    form->setContentsMargins(0, 0, 0, 0);
    m_styleButton = new QComboBox(m_pdfOptions);
    m_styleButton->setObjectName(QStringLiteral("styleButton"));
    m_styleButton->addItems(availableStyles());
    m_fontSizeButton = new QComboBox(m_pdfOptions);
    m_fontSizeButton->setObjectName(QStringLiteral("fontSizeButton"));
    // The text follows the user's locale (8.5 may read "8,5"), while the item data keeps the
    // number. Later code finds and reads sizes through the data, so it does not have to parse the
    // text.
    for (double size : avaliableFontSizes())
        m_fontSizeButton->addItem(QLocale().toString(size), size);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_styleButton, 1);
    auto* sizeLabel
        = new QLabel(QMXKitLocalizedString(QStringLiteral("Size:"), QStringLiteral("Label of the PDF font size list")),
            m_pdfOptions);
    sizeLabel->setBuddy(m_fontSizeButton);
    fontRow->addWidget(sizeLabel);
    fontRow->addWidget(m_fontSizeButton);
    auto* fontLabel = new QLabel(
        QMXKitLocalizedString(QStringLiteral("Font:"), QStringLiteral("Label of the PDF font lists")), m_pdfOptions);
    fontLabel->setBuddy(m_styleButton);
    form->addRow(fontLabel, fontRow);
    m_paperButton = new QComboBox(m_pdfOptions);
    m_paperButton->setObjectName(QStringLiteral("paperButton"));
    QMPDFPrefs& prefs = QMPDFPrefs::shared();
    const std::shared_ptr<QMPDFPaper> current = prefs.paper();
    for (const std::shared_ptr<QMPDFPaper>& paper : QMPDFPaper::defaultPapers()) {
        m_paperButton->addItem(paper->localizedName());
        // Papers are matched by their displayed name, not by pointer.
        if (current && paper->localizedName() == current->localizedName())
            m_paperButton->setCurrentIndex(m_paperButton->count() - 1);
    }
    // Connected after the loop, so filling the list and selecting the current paper does not write
    // to the preferences.
    connect(m_paperButton, &QComboBox::currentIndexChanged, this, [](int index) {
        const auto& papers = QMPDFPaper::defaultPapers();
        // The rows follow the order of defaultPapers(), so the row number is the index into it. Qt
        // reports -1 when nothing is selected, hence the lower bound.
        if (index >= 0 && index < papers.size())
            QMPDFPrefs::shared().setPaper(*papers.at(index));
    });
    form->addRow(
        QMXKitLocalizedString(QStringLiteral("Paper:"), QStringLiteral("Label of the PDF paper list")), m_paperButton);
    auto* switches = new QGridLayout;
    int index = 0;
    for (const Switch& each : pdfSwitches) {
        auto* box = new QCheckBox(QMXKitLocalizedString(QString::fromLatin1(each.title),
                                      QStringLiteral("A content switch of the PDF export")),
            m_pdfOptions);
        // Set before the signal is connected, so that showing the stored value does not store it
        // again.
        box->setChecked((prefs.*each.get)());
        const auto set = each.set;
        connect(box, &QCheckBox::toggled, this, [set](bool on) { (QMPDFPrefs::shared().*set)(on); });
        switches->addWidget(box, index / 2, index % 2);
        ++index;
    }
    form->addRow(QMXKitLocalizedString(QStringLiteral("Include:"), QStringLiteral("Label of the PDF content switches")),
        switches);
    layout->addWidget(m_pdfOptions);
    // Both font lists lead to the same slot, because a font needs the style and the size together.
    // They are connected once filled; later changes made by code are held off by m_updatingFont.
    connect(m_styleButton, &QComboBox::currentIndexChanged, this, [this] { fontStyleChanged(); });
    connect(m_fontSizeButton, &QComboBox::currentIndexChanged, this, [this] { fontStyleChanged(); });

    // The file dialog's own lists, too, are named by the labels before them.
    for (const auto& [label, list] :
        { std::pair { "lookInLabel", "lookInCombo" }, { "fileTypeLabel", "fileTypeCombo" } }) {
        // These are the object names of the widgets in Qt's own file dialog. Where one is not
        // found the pair is skipped, and a buddy already set is kept.
        auto* caption = m_savePanel->findChild<QLabel*>(QString::fromLatin1(label));
        auto* combo = m_savePanel->findChild<QComboBox*>(QString::fromLatin1(list));
        if (caption && combo && !caption->buddy())
            caption->setBuddy(combo);
    }

    // The dialog's own form has a grid: the options take a row under it.
    if (auto* grid = qobject_cast<QGridLayout*>(m_savePanel->layout()))
        grid->addWidget(view, grid->rowCount(), 0, 1, grid->columnCount());
    m_view = view;
}

void ExportAccViewController::fileFormatChanged()
{
    const std::optional<QMXExportFormat> format = QMXExportFormatFromTitle(m_fileFormatButton->currentText());
    // A title that matches no format leaves the previous exporter selected.
    if (!format)
        return;
    // Each change replaces the exporter, so whoever needs it should ask selectedExporter() once
    // the panel is accepted and not keep an earlier one.
    m_selectedExporter = QMXMakeExporter(*format);
    configureSaveOptions();
}

void ExportAccViewController::configureSaveOptions()
{
    m_selectedExporter->configureSavePanel(*m_savePanel);
    // The explicit bool() is needed because a shared_ptr does not convert to bool by itself when
    // passed as an argument.
    if (m_pdfOptions)
        m_pdfOptions->setVisible(bool(presswickExporter()));
    updateFromFontOnContext();
}

void ExportAccViewController::updateFromFontOnContext()
{
    // The font is sought in the PDF preferences, then in the user's own choice; with neither, the
    // system size and the default style apply.
    std::optional<QFont> font = QMPDFPrefs::shared().font();
    if (!font)
        font = TextStyles::userSelectedFont();
    m_selectedFontSize = font ? font->pointSizeF() : QMPDFPrefs::systemFontSize;
    m_selectedStyle
        = font ? TextStyles::styleForFont(*font).value_or(TextStyles::defaultStyle()) : TextStyles::defaultStyle();
    // Changing either list emits a signal that leads to fontStyleChanged(). Without this flag, a
    // stored 12 point font shown for the first time would change the style list while the size
    // list still stands at 7, and 7 would be saved over the 12.
    m_updatingFont = true;
    if (m_styleButton)
        m_styleButton->setCurrentText(m_selectedStyle);
    if (m_fontSizeButton) {
        // findData() gives -1 for a size that is not offered, such as 13.5. The list then keeps
        // its row, while m_selectedFontSize holds the real size.
        const int index = m_fontSizeButton->findData(m_selectedFontSize);
        if (index >= 0)
            m_fontSizeButton->setCurrentIndex(index);
    }
    m_updatingFont = false;
}

void ExportAccViewController::fontStyleChanged()
{
    if (m_updatingFont)
        return;
    m_selectedStyle = m_styleButton->currentText();
    m_selectedFontSize = m_fontSizeButton->currentData().toDouble();
    updateFontOnContext();
}

void ExportAccViewController::updateFontOnContext()
{
    // The offered sizes, 8.5 among them, are exact in a float, so the cast loses nothing.
    QMPDFPrefs::shared().setFont(TextStyles::fontForStyle(m_selectedStyle, float(m_selectedFontSize)));
}
