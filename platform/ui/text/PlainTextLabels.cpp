// An application filter that gives each label left to guess its format plain text when it is polished.
#include "platform/ui/text/PlainTextLabels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace platform {

namespace {

class PlainTextLabelFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        }
        return false;
    }
};

} // namespace

void installPlainTextLabels()
{
    // Once per application, however often it is asked.
    const QString name = QStringLiteral("qm_plainTextLabels");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new PlainTextLabelFilter(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

} // namespace platform

// Run as each application object is made (at once when one already is, for
// a program that loads the window layer later).
static void installPlainTextLabelsAtStart()
{
    platform::installPlainTextLabels();
}
Q_COREAPP_STARTUP_FUNCTION(installPlainTextLabelsAtStart)
