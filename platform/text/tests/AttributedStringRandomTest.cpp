// Random edits applied both to an AttributedString and to a naive model
// holding one attribute map per character; after every step the two must
// agree character by character and the runs must stay canonical.

#include "platform/text/AttributedString.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// Both members are indexed by UTF-16 code unit and must keep the same size, since the checks read
// attributes at any position below the text length. Nothing is merged here, so equal neighbours
// simply stay as equal entries.
struct Model {
    QString text;
    std::vector<TextAttributes> attributes;

    // Cuts a range to a text of the given length. A negative length counts as zero, so it turns
    // into an insertion point. With length 5, (-2, 4) becomes (0, 2), (7, 3) becomes (5, 0) and
    // (3, -1) becomes (3, 0).
    static TextRange clip(TextRange r, qsizetype length)
    {
        const qsizetype start = std::clamp<qsizetype>(r.location, 0, length);
        // Using start as the lower bound keeps the result from having a negative length: (-2, 1)
        // would end at -1, but is raised to 0 and gives (0, 0).
        const qsizetype end = std::clamp<qsizetype>(r.location + std::max<qsizetype>(r.length, 0), start, length);
        return TextRange(start, end - start);
    }

    // The range must already be clipped, because it is used directly as iterator offsets. The list
    // of added attributes needs one entry per code unit of the new text, or the two members drift
    // apart.
    void replace(TextRange r, const QString& s, const std::vector<TextAttributes>& added)
    {
        text.replace(r.location, r.length, s);
        attributes.erase(attributes.begin() + r.location, attributes.begin() + r.end());
        attributes.insert(attributes.begin() + r.location, added.begin(), added.end());
    }
};

// Owns the string under test, its model and the generator that drives both. A seed fixes the whole
// sequence of edits, so a failure can be replayed from its seed and step number.
class Harness {
public:
    explicit Harness(unsigned seed)
        : random(seed)
    {
    }

    // Every random choice is drawn from this one generator. Adding, dropping or reordering a draw
    // changes all that follows for the same seed, including the tests' own picks between steps.
    std::mt19937 random;
    MutableAttributedString string;
    Model model;

    // Gives a number from 0 to below - 1. The bound must be at least 1, as the distribution needs
    // its lower limit not to exceed its upper one; callers therefore skip empty texts before
    // picking an index.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

    // The pool of values is kept tiny so that neighbouring runs often become equal and have to
    // merge. An invalid QVariant, one case in five, stands for no value.
    QVariant randomValue()
    {
        switch (pick(5)) {
        case 0:
            return pick(3);
        case 1:
            return double(pick(3)); // equal to the int of the same value
        case 2:
            return texttest::marker(QString::number(pick(2)));
        case 3:
            return QStringLiteral("s%1").arg(pick(2));
        default:
            return QVariant(); // removal
        }
    }
    QString randomName() { return QStringLiteral("k%1").arg(pick(3)); }

    // The location runs from -2 to two past the end and the length from -1 to 6. This covers
    // negative, empty and overhanging ranges, and works for an empty text, where the location is
    // -2 to 2.
    TextRange randomRange()
    {
        const int length = int(string.length());
        // Sometimes reach outside the text to exercise clipping.
        const int location = pick(length + 5) - 2;
        return TextRange(location, pick(8) - 1);
    }

    QString randomText()
    {
        QString s;
        for (int n = pick(5); n > 0; --n) {
            s += QChar(u'a' + pick(26));
        }
        return s;
    }

    // Applies one random edit to both sides. The string receives the raw range and the model the
    // clipped one, so the string's own clipping is checked against Model::clip. The clipped range
    // is computed before the edit, while the old length still holds.
    void step()
    {
        const TextRange range = randomRange();
        const TextRange clip = Model::clip(range, model.text.size());
        switch (pick(6)) {
        case 0: { // plain replacement inherits attributes
            const QString s = randomText();
            if (clip.isEmpty() && s.isEmpty()) {
                break;
            }
            TextAttributes inherited;
            // The inherited attributes have to be read before the model is changed. They come from
            // the first replaced character, else from the one before the insertion point, else
            // from the first character of the text. An insertion at 3 copies entry 2, one at 0
            // copies entry 0, and an empty text gives none.
            if (!clip.isEmpty()) {
                inherited = model.attributes[clip.location];
            } else if (clip.location > 0) {
                inherited = model.attributes[clip.location - 1];
            } else if (!model.attributes.empty()) {
                inherited = model.attributes[0];
            }
            string.replaceCharacters(range, s);
            model.replace(clip, s, std::vector<TextAttributes>(s.size(), inherited));
            break;
        }
        case 1: { // attributed replacement
            MutableAttributedString piece;
            std::vector<TextAttributes> added;
            // Builds zero to two parts. A part may have empty text, and two parts may carry equal
            // attributes, so the piece itself also has to drop and merge runs.
            for (int n = pick(3); n > 0; --n) {
                const QString s = randomText();
                TextAttributes a;
                // An invalid value leaves the map empty instead of being stored, so in the model
                // an absent attribute is a missing key and never a key with an invalid value.
                if (const QVariant v = randomValue(); v.isValid()) {
                    a.insert(randomName(), v);
                }
                piece.append(AttributedString(s, a));
                added.insert(added.end(), s.size(), a);
            }
            string.replaceCharacters(range, piece);
            model.replace(clip, piece.string(), added);
            break;
        }
        case 2: {
            const QString name = randomName();
            const QVariant value = randomValue();
            string.addAttribute(name, value, range);
            for (qsizetype i = clip.location; i < clip.end(); ++i) {
                // Adding an invalid value must act as a removal on the string, so the model spells
                // that out by removing the key.
                if (value.isValid()) {
                    model.attributes[i].insert(name, value);
                } else {
                    model.attributes[i].remove(name);
                }
            }
            break;
        }
        case 3: {
            const QString name = randomName();
            string.removeAttribute(name, range);
            for (qsizetype i = clip.location; i < clip.end(); ++i) {
                model.attributes[i].remove(name);
            }
            break;
        }
        case 4: {
            TextAttributes a;
            if (const QVariant v = randomValue(); v.isValid()) {
                a.insert(randomName(), v);
            }
            string.setAttributes(a, range);
            // The whole map is overwritten, so names other than the new one disappear too, unlike
            // in the two cases above that touch a single name.
            for (qsizetype i = clip.location; i < clip.end(); ++i) {
                model.attributes[i] = a;
            }
            break;
        }
        default:
            string.deleteCharacters(range);
            // A deletion is a replacement by nothing. Both the text and the list of added
            // attributes are empty, which keeps the model's members the same size.
            model.replace(clip, QString(), {});
            break;
        }
    }

    // Empty when both agree, else what differs.
    std::string mismatch()
    {
        // The text is compared first because equal texts mean equal lengths, and the loops below
        // use positions in the string as indexes into the model.
        if (string.string() != model.text) {
            return "text differs: " + string.string().toStdString() + " vs " + model.text.toStdString();
        }
        const auto& runs = string.runs();
        qsizetype expectedStart = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            // Each run must begin where the one before ended and hold at least one unit. An empty
            // text may therefore have no runs at all, not even one of length zero.
            if (runs[r].range.location != expectedStart || runs[r].range.length <= 0) {
                return "runs do not tile the text at run " + std::to_string(r);
            }
            // Two touching runs with equal attributes mean that an edit forgot to merge at one of
            // its seams. The per-character comparison below could not notice this, as every
            // character would still read correctly.
            if (r > 0 && platform::textAttributesEqual(runs[r - 1].attributes, runs[r].attributes)) {
                return "equal neighbouring runs at " + std::to_string(r);
            }
            expectedStart = runs[r].range.end();
        }
        if (expectedStart != string.length()) {
            return "runs stop short of the end";
        }
        for (qsizetype i = 0; i < string.length(); ++i) {
            TextRange range;
            if (!platform::textAttributesEqual(string.attributesAt(i, &range), model.attributes[i])) {
                return "attributes differ at " + std::to_string(i) + ": "
                    + texttest::describeRuns(string).toStdString();
            }
            // The effective range is the longest one: it cannot grow.
            for (qsizetype j = range.location; j < range.end(); ++j) {
                if (!platform::textAttributesEqual(model.attributes[j], model.attributes[i])) {
                    return "effective range too long at " + std::to_string(i);
                }
            }
            // If the character just before or just after the range has equal attributes, the range
            // could have been longer. The bounds tests come first in each pair, so no entry
            // outside the model is read.
            if ((range.location > 0
                    && platform::textAttributesEqual(model.attributes[range.location - 1], model.attributes[i]))
                || (range.end() < string.length()
                    && platform::textAttributesEqual(model.attributes[range.end()], model.attributes[i]))) {
                return "effective range too short at " + std::to_string(i);
            }
        }
        return {};
    }
};

TEST(AttributedStringRandom, agrees_with_a_per_character_model)
{
    // Runs 40 independent sequences of 300 edits. Comparing after every edit makes the reported
    // step the one that broke the agreement, not a later one that merely showed it.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Harness harness(seed);
        for (int stepNumber = 0; stepNumber < 300; ++stepNumber) {
            harness.step();
            const std::string problem = harness.mismatch();
            ASSERT_TRUE(problem.empty()) << "seed " << seed << " step " << stepNumber << ": " << problem;
        }
    }
}

TEST(AttributedStringRandom, longest_effective_range_of_one_attribute_is_maximal)
{
    Harness harness(7);
    for (int stepNumber = 0; stepNumber < 400; ++stepNumber) {
        harness.step();
        const qsizetype length = harness.string.length();
        // On an empty text there is no index to ask for, and the picks below would be called with
        // a bound of 0.
        if (length == 0) {
            continue;
        }
        const QString name = harness.randomName();
        const qsizetype index = harness.pick(int(length));
        // The limit starts between -1 and length - 2 and is up to length + 1 long before clipping.
        // It can thus be empty, cover the whole text or miss the index.
        const TextRange limit
            = Model::clip(TextRange(harness.pick(int(length)) - 1, harness.pick(int(length) + 2)), length);
        TextRange range;
        const QVariant value = harness.string.attribute(name, index, &range, limit);
        const auto modelValue = [&](qsizetype i) { return harness.model.attributes[i].value(name); };
        // The value is checked before the limit is looked at: an index outside the limit still
        // gives its value, and only the range comes back as not found.
        ASSERT_TRUE(platform::attributeValuesEqual(value, modelValue(index)));
        if (!limit.contains(index)) {
            ASSERT_TRUE(range.isNotFound());
            continue;
        }
        ASSERT_TRUE(limit.contains(range) && range.contains(index));
        for (qsizetype i = range.location; i < range.end(); ++i) {
            ASSERT_TRUE(platform::attributeValuesEqual(modelValue(i), value)) << "step " << stepNumber;
        }
        // Growth counts only inside the limit. An equal value just beyond the limit's edge is no
        // error, because the range must stop there.
        const bool growsLeft
            = range.location > limit.location && platform::attributeValuesEqual(modelValue(range.location - 1), value);
        const bool growsRight
            = range.end() < limit.end() && platform::attributeValuesEqual(modelValue(range.end()), value);
        ASSERT_FALSE(growsLeft || growsRight) << "step " << stepNumber;
    }
}

// What a walk over `name` should hand out, read off the model: the longest
// stretches of one value (absence included) within `clip`.
std::vector<std::pair<QVariant, TextRange>> expectedWalk(const Model& model, const QString& name, TextRange clip)
{
    std::vector<std::pair<QVariant, TextRange>> pieces;
    // Pieces tile the clipped range without gaps. If a name has the value 1 at positions 0 and 1
    // and is absent at 2 and 3, the range (1, 3) gives 1 at (1, 1), then an invalid value at (2,
    // 2). An empty range gives no pieces.
    qsizetype start = clip.location;
    while (start < clip.end()) {
        const QVariant value = model.attributes[start].value(name);
        qsizetype end = start + 1;
        while (end < clip.end() && platform::attributeValuesEqual(model.attributes[end].value(name), value)) {
            ++end;
        }
        pieces.emplace_back(value, TextRange(start, end - start));
        start = end;
    }
    return pieces;
}

std::string describeWalk(const std::vector<std::pair<QVariant, TextRange>>& pieces)
{
    std::string out;
    for (const auto& [value, range] : pieces) {
        out += std::to_string(range.location) + "+" + std::to_string(range.length) + (value.isValid() ? "v " : "- ");
    }
    return out;
}

bool sameWalk(
    const std::vector<std::pair<QVariant, TextRange>>& a, const std::vector<std::pair<QVariant, TextRange>>& b)
{
    // The sizes are compared first because std::equal reads as many elements from the second list
    // as the first one has. Validity is compared apart from the value, so an absent attribute
    // can't pass for a present one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
        return x.second == y.second && x.first.isValid() == y.first.isValid()
            && platform::attributeValuesEqual(x.first, y.first);
    });
}

// An indexed attribute answers walks and lookups from its index; after every
// random change they must read exactly what the per-character model holds,
// forward, backward and for single characters, as must a copy and a string
// assigned another text.
TEST(AttributedStringRandom, indexed_attributes_read_as_the_model_holds_them)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Harness harness(seed);
        // The indexes are set up while the string is still empty, so all they hold comes from
        // keeping up with the edits. The name k2 is also edited but not indexed.
        harness.string.indexAttribute(QStringLiteral("k0"));
        harness.string.indexAttribute(QStringLiteral("k1"));
        for (int stepNumber = 0; stepNumber < 300; ++stepNumber) {
            harness.step();
            const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(stepNumber);
            ASSERT_TRUE(harness.mismatch().empty()) << at;
            const qsizetype length = harness.string.length();
            const TextRange clip = Model::clip(harness.randomRange(), length);
            const TextRange wide
                = Model::clip(TextRange(harness.pick(int(length) + 1) - 1, harness.pick(int(length) + 3)), length);
            for (const QString& name : { QStringLiteral("k0"), QStringLiteral("k1") }) {
                for (const TextRange range : { TextRange(0, length), clip, wide }) {
                    const auto expected = expectedWalk(harness.model, name, range);
                    std::vector<std::pair<QVariant, TextRange>> forward;
                    harness.string.enumerateAttribute(name, range, platform::EnumerationOptions::Forward,
                        [&](const QVariant& value, TextRange run, bool&) { forward.emplace_back(value, run); });
                    ASSERT_TRUE(sameWalk(forward, expected))
                        << at << ": forward " << describeWalk(forward) << "vs " << describeWalk(expected);
                    std::vector<std::pair<QVariant, TextRange>> backward;
                    harness.string.enumerateAttribute(name, range, platform::EnumerationOptions::Reverse,
                        [&](const QVariant& value, TextRange run, bool&) { backward.emplace_back(value, run); });
                    // Turning the list round undoes only the order of the visits. Each piece must
                    // have the same full range as in the forward walk, even though the walk met it
                    // from its end.
                    std::reverse(backward.begin(), backward.end());
                    ASSERT_TRUE(sameWalk(backward, expected))
                        << at << ": reverse " << describeWalk(backward) << "vs " << describeWalk(expected);
                }
                if (length == 0) {
                    continue;
                }
                const qsizetype index = harness.pick(int(length));
                TextRange effective;
                const QVariant value = harness.string.attribute(name, index, &effective, wide);
                ASSERT_TRUE(platform::attributeValuesEqual(value, harness.model.attributes[index].value(name))) << at;
                if (!wide.contains(index)) {
                    ASSERT_TRUE(effective.isNotFound()) << at;
                    continue;
                }
                const auto pieces = expectedWalk(harness.model, name, wide);
                const auto holding = std::find_if(
                    pieces.begin(), pieces.end(), [&](const auto& piece) { return piece.second.contains(index); });
                // The index lies within the range and the pieces tile it, so one of them must hold
                // it. The check also guards the dereference on the next line.
                ASSERT_NE(holding, pieces.end()) << at;
                ASSERT_EQ(effective, holding->second) << at;
            }
        }
        // A copy keeps the index; a string assigned this text fills its own.
        const MutableAttributedString copy(harness.string);
        MutableAttributedString assigned;
        assigned.indexAttribute(QStringLiteral("k0"));
        // The cast selects the base class assignment on an object that already has an index for
        // k0. The walk below then shows whether that index was filled from the new text.
        static_cast<AttributedString&>(assigned)
            = harness.string.attributedSubstring(TextRange(0, harness.string.length()));
        for (const AttributedString* reader :
            { static_cast<const AttributedString*>(&copy), static_cast<const AttributedString*>(&assigned) }) {
            std::vector<std::pair<QVariant, TextRange>> walk;
            reader->enumerateAttribute(QStringLiteral("k0"), TextRange(0, reader->length()),
                platform::EnumerationOptions::Forward,
                [&](const QVariant& value, TextRange run, bool&) { walk.emplace_back(value, run); });
            ASSERT_TRUE(sameWalk(
                walk, expectedWalk(harness.model, QStringLiteral("k0"), TextRange(0, harness.model.text.size()))))
                << "seed " << seed << ": " << describeWalk(walk);
        }
        ASSERT_TRUE(assigned.indexesAttribute(QStringLiteral("k0")));
        // The source string indexes k1 as well, but assigning a text must not bring over which
        // names are indexed; the target keeps its own choice.
        ASSERT_FALSE(assigned.indexesAttribute(QStringLiteral("k1")));
    }
}

} // namespace
