// main() of the test programs of windows: a QApplication, on the offscreen
// platform unless the caller chose one (the Xvfb phase sets xcb), on the
// display ctest gave the test when the Xvfb phase runs several; a test that
// leaves the font database broken for the later ones fails. File panels are
// drawn with Qt's widgets, which the tests drive, whatever desktop chooser
// the session's platform theme would bring.
#include "platform/testsupport/AllottedDisplay.h"
#include "platform/testsupport/FontDatabaseGuard.h"
#include "platform/testsupport/TestProgram.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::useAllottedDisplay();
    return testsupport::runTestProgram(argc, argv, [](int& count, char** arguments) {
        auto application = std::make_unique<QApplication>(count, arguments);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::FontDatabaseGuard);
        return application;
    });
}
