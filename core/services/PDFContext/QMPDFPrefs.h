#pragma once
// The PDF preferences ("QMPDF" namespace) that seed the default drawing
// style. Defaults come from the core bundle's "QMPDFPrefs-Defaults" list.

#include "qmcoreservices_export.h"
#include "core/foundation/Preferences/QMPrefsAbstract.h"

#include <QFont>

#include <memory>
#include <optional>

class QMPDFPaper;

#define QM_PDF_PREF_PROPERTIES(X)                                                                                      \
    X(Bool, fitMorePhotosOnPage, setFitMorePhotosOnPage)                                                               \
    X(Bool, useText, setUseText)                                                                                       \
    X(Bool, usePhotos, setUsePhotos)                                                                                   \
    X(Bool, useVideos, setUseVideos)                                                                                   \
    X(Bool, useAudios, setUseAudios)                                                                                   \
    X(Bool, usePDFs, setUsePDFs)                                                                                       \
    X(Bool, useDate, setUseDate)                                                                                       \
    X(Bool, useTime, setUseTime)                                                                                       \
    X(Bool, useLocation, setUseLocation)                                                                               \
    X(Bool, useTags, setUseTags)                                                                                       \
    X(Bool, useJournal, setUseJournal)                                                                                 \
    X(Bool, useWeather, setUseWeather)                                                                                 \
    X(Bool, usePageNumbers, setUsePageNumbers)                                                                         \
    X(Bool, useCoverPage, setUseCoverPage)                                                                             \
    X(Bool, useMonthSummaryStats, setUseMonthSummaryStats)                                                             \
    X(Bool, useMaps, setUseMaps)                                                                                       \
    X(Double, fontSize, setFontSize)                                                                                   \
    X(String, fontName, setFontName)                                                                                   \
    X(Bool, useInnerMargin, setUseInnerMargin)                                                                         \
    X(String, paperID, setPaperID)                                                                                     \
    X(String, bookCoverDisplayFontName, setBookCoverDisplayFontName)                                                   \
    X(String, bookCoverLabelFontName, setBookCoverLabelFontName)

class QMCORESERVICES_EXPORT QMPDFPrefs : public QMPrefsAbstract {
public:
    explicit QMPDFPrefs(CreationKey key)
        : QMPrefsAbstract(key)
    {
    }

    // The one instance, made on first use on the default suite (the
    // process's standard domain when no default suite is set).
    static QMPDFPrefs& shared();

    QString defaultNamespace() const override { return QStringLiteral("QMPDF"); }
    platform::Bundle* defaultBundle() const override;

    QM_PDF_PREF_PROPERTIES(QM_PREF_PROPERTY)

    // The first catalogue paper (QMPDFPaper::defaultPapers) whose id is the
    // stored paperID; QMPDFPaper::defaultPaper when none is stored or it
    // names none of them.
    std::shared_ptr<QMPDFPaper> paper() const;
    // Stores the paper's id in paperID.
    void setPaper(const QMPDFPaper& paper);

    // The system font size, which a stored fontSize of 1 or less stands for.
    static constexpr double systemFontSize = 13;
    double fontSizeOrSystemSize() const;
    // None when fontName is missing or empty, or names no installed font;
    // else that font at fontSizeOrSystemSize().
    std::optional<QFont> font() const;
    // Stores the family in fontName and the size in fontSize; no font clears
    // the name and stores the system size.
    void setFont(const std::optional<QFont>& font);

    const char* className() const override { return "QMPDFPrefs"; }
    QM_PREF_PROPERTY_TABLE(QM_PDF_PREF_PROPERTIES, QMPrefsAbstract)
};
