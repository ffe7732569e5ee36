#pragma once
// A test run once per palette: the application's palette is the case's for
// the test and the earlier one again after it. Name the instantiations with
// `paletteCaseName`.

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <string>

namespace platform::uitest {

struct PaletteChoice {
    const char* name;
    QPalette (*palette)();
};

class PalettedTest : public testing::TestWithParam<PaletteChoice> {
protected:
    void SetUp() override
    {
        m_saved = QApplication::palette();
        QApplication::setPalette(GetParam().palette());
    }
    void TearDown() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

inline std::string paletteCaseName(const testing::TestParamInfo<PaletteChoice>& info)
{
    return info.param.name;
}

} // namespace platform::uitest
