#include "platform/objectstore/model/ModelValidation.h"

#include <gtest/gtest.h>

#include <QString>

using namespace platform;

namespace {

struct NameCase {
    const char* name;
    bool entity;
    bool property;
};

// Entities: an ASCII capital, then ASCII letters and digits. Properties: an
// ASCII small letter, then ASCII letters, digits and '_'.
const NameCase nameCases[] = {
    {"Entry", true, false},
    {"Entry2", true, false},
    {"E", true, false},
    {"entry", false, true},
    {"markdownText", false, true},
    {"a_b9", false, true},
    {"x", false, true},
    {"", false, false},
    {"Entry_Tag", false, false},
    {"_entry", false, false},
    {"9lives", false, false},
    {"entry name", false, false},
    {"entry-name", false, false},
    {"Éntry", false, false},
    {"entrÿ", false, false},
    {"Entry\n", false, false},
};

TEST(ModelNameRules, entity_and_property_names_follow_the_identifier_rules)
{
    for (const NameCase& c : nameCases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isValidEntityName(name), c.entity) << c.name;
        EXPECT_EQ(isValidPropertyName(name), c.property) << c.name;
    }
}

} // namespace
