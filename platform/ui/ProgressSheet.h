#pragma once
// The wait sheet: a text, a progress bar and a Cancel button over a window
// while something long runs (promised files arriving, an import). Cancel
// ends it with ModalResponseCancel; dismiss() (the program is done) with
// ModalResponseOK; a caller whose work failed ends it with
// ModalResponseAbort. The bar is indeterminate until a fraction is set.
//
// setFractionCompleted may be called from any thread (the bar follows on
// the main thread); everything else is main thread only.

#include "platform_ui_export.h"
#include "platform/ui/Sheet.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {

class PLATFORM_UI_EXPORT ProgressSheet : public Sheet {
    Q_OBJECT
public:
    explicit ProgressSheet(QWidget* parent = nullptr);
    ~ProgressSheet() override;

    void setText(const QString& text);
    QString text() const;

    // 0 ... 1 (more counts as 1); a negative fraction or NaN shows none.
    void setFractionCompleted(double fraction);
    void setIndeterminate();
    // The fraction shown; a negative value while indeterminate.
    double fractionCompleted() const;

    void dismiss() { endSheet(ModalResponseOK); }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void showFraction(double fraction);

    QLabel* m_text;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    double m_fraction = -1;
};

} // namespace platform
