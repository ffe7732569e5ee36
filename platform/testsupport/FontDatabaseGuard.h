#pragma once
// Fails a test that leaves the process's font database resolving the
// generic families to other fonts than before it ran.
//
// Registered fonts stay for the process: a test that registers a font file
// and then removes the file leaves a family whose next lookup falls back to
// another font ("Sans Serif" to Nimbus Sans instead of DejaVu Sans), so every
// later test of the process lays its text out with other metrics, depending
// on which of them ran first. The test that did it fails, by name; the fonts
// stay as it left them (a registration cannot be undone by file), and the
// tests after it are not blamed for them.
//
// Programs with a QApplication (widget tests); main thread.

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace testsupport {

class FontDatabaseGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

    // The family the font database gives for `family` now, from a fresh
    // lookup.
    static QString resolvedFamily(const QString& family);

private:
    struct Resolution {
        QString family;
        QString resolved;
    };
    // As the program started, or as the last test that changed it left it.
    std::vector<Resolution> m_before;
};

} // namespace testsupport
