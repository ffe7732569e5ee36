#pragma once
// The body of every test program's main(): GoogleTest, a private home for
// the process and the Qt application object the program's tests need.

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace testsupport {

// Makes the application object; `argc` must outlive it (QApplication keeps
// a reference to it).
using ApplicationFactory = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;

int runTestProgram(int argc, char** argv, const ApplicationFactory& makeApplication);

} // namespace testsupport
