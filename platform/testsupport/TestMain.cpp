// main() of the test programs that need no GUI: a QCoreApplication.
#include "platform/testsupport/TestProgram.h"

int main(int argc, char** argv)
{
    return testsupport::runTestProgram(
        argc, argv, [](int& count, char** arguments) { return std::make_unique<QCoreApplication>(count, arguments); });
}
