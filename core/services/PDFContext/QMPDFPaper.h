#pragma once
// A paper the PDF renderer lays pages out on, in PDF points: page size,
// margins, the text column's inset, the binding shift and the largest
// height of a row of media. The catalogue: defaultPapers() (letter,
// journal, A4, offered for export and printing), defaultPaper() (a letter
// paper of its own) and defaultBookPaper() (printed books).
//
// The catalogue is made once per process on first use (thread-safe), with
// the localisation in force then. Papers carry no lock; after creation the
// system only reads them.

#include "qmcoreservices_export.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QMCORESERVICES_EXPORT QMPDFPaper {
public:
    struct Options {
        std::optional<QString> name;
        std::optional<QString> id;
        std::optional<QMEdgeInsets> baseMargins;
        std::optional<double> textMargin;
        std::optional<double> innerMarginShift;
        std::optional<double> smallerMaxRowHeight;
        std::optional<double> largerMaxRowHeight;
    };

    // Absent values take their defaults: the generated name for name and id,
    // margins 27, 64, 27, 64, text margin 18, shift 13, rows 270 and 370.
    explicit QMPDFPaper(QSizeF size, const Options& options = {});

    const QString& id() const { return m_id; }
    void setId(const QString& id) { m_id = id; }
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size) { m_size = size; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    double smallerMaxRowHeight() const { return m_smallerMaxRowHeight; }
    void setSmallerMaxRowHeight(double height) { m_smallerMaxRowHeight = height; }
    double largerMaxRowHeight() const { return m_largerMaxRowHeight; }
    void setLargerMaxRowHeight(double height) { m_largerMaxRowHeight = height; }
    const QMEdgeInsets& baseMargins() const { return m_baseMargins; }
    void setBaseMargins(const QMEdgeInsets& margins) { m_baseMargins = margins; }
    double textMargin() const { return m_textMargin; }
    void setTextMargin(double margin) { m_textMargin = margin; }
    double innerMarginShift() const { return m_innerMarginShift; }
    void setInnerMarginShift(double shift) { m_innerMarginShift = shift; }

    // Both the display name.
    const QString& localizedName() const { return m_name; }
    const QString& description() const { return m_name; }

    // "612.0pt x 792.0pt": each side as the shortest text that reads back
    // as the same double, whole numbers with ".0".
    static QString generatedName(QSizeF size);

    // [letter, journal, A4].
    static const QList<std::shared_ptr<QMPDFPaper>>& defaultPapers();
    // A letter paper equal to defaultPapers()[0] but not the same object.
    static const std::shared_ptr<QMPDFPaper>& defaultPaper();
    // The journal paper's values under the id "5.5 x 8.5 - book"; not in
    // defaultPapers().
    static const std::shared_ptr<QMPDFPaper>& defaultBookPaper();
    // The first of defaultPapers() whose id equals `id` (plain text
    // equality); none for no id or no match.
    static std::shared_ptr<QMPDFPaper> defaultPaperWithID(const std::optional<QString>& id);

private:
    QString m_id;
    QSizeF m_size;
    QString m_name;
    double m_smallerMaxRowHeight = 270;
    double m_largerMaxRowHeight = 370;
    QMEdgeInsets m_baseMargins { 27, 64, 27, 64 };
    double m_textMargin = 18;
    double m_innerMarginShift = 13;
};
