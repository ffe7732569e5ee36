// Entity, property and class names follow their rules.
#include "platform/objectstore/model/ModelValidation.h"

#include <gtest/gtest.h>

#include <QString>

using namespace platform;

namespace {

struct NameCase {
    const char* name;
    bool entity;
    bool property;
    bool identifier;
};

// Entities: an ASCII capital, then ASCII letters and digits. Properties: an
// ASCII small letter, then ASCII letters, digits and '_'. Identifiers (class
// names, table aliases): an ASCII letter or '_', then letters, digits, '_'.
const NameCase nameCases[] = {
    { "Entry", true, false, true },
    { "Entry2", true, false, true },
    { "E", true, false, true },
    { "entry", false, true, true },
    { "markdownText", false, true, true },
    { "a_b9", false, true, true },
    { "x", false, true, true },
    { "", false, false, false },
    { "Entry_Tag", false, false, true },
    { "_entry", false, false, true },
    { "9lives", false, false, false },
    { "entry name", false, false, false },
    { "entry-name", false, false, false },
    { "Éntry", false, false, false },
    { "entrÿ", false, false, false },
    { "Entry\n", false, false, false },
};

TEST(ModelNameRules, entity_property_and_class_names_follow_their_rules)
{
    for (const NameCase& c : nameCases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isValidEntityName(name), c.entity) << c.name;
        EXPECT_EQ(isValidPropertyName(name), c.property) << c.name;
        EXPECT_EQ(isASCIIIdentifier(name), c.identifier) << c.name;
    }
}

} // namespace
