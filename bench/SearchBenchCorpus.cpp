// The search benchmark's seeded corpora: mixed-language prose and made-up syllables, from a Zipf-
// ranked vocabulary, with three chosen terms.
#include "SearchBenchCorpus.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

namespace {

using BenchRandom = std::mt19937_64;

// A vocabulary ranked for a Zipf law (s = 1), drawn from by rank.
class ZipfVocabulary {
public:
    // Stores running sums of 1 / (rank + 1): three words give 1, 1.5 and 1.83, so the first is
    // drawn about 55 % of the time. The list must hold at least one word.
    explicit ZipfVocabulary(std::vector<QString> words)
        : m_words(std::move(words))
        , m_cumulative(m_words.size())
    {
        double sum = 0;
        for (size_t rank = 0; rank < m_words.size(); ++rank)
            m_cumulative[rank] = (sum += 1.0 / double(rank + 1));
        // Drawing up to the total sum spares scaling the running sums to 1.
        m_unit = std::uniform_real_distribution<double>(0.0, sum);
    }

    size_t size() const { return m_words.size(); }
    const QString& word(size_t rank) const { return m_words[rank]; }
    // Takes the first running sum that is not below the drawn number: with sums 1, 1.5 and 1.83, a
    // draw of 1.2 gives rank 1. The binary search keeps this cheap for tens of thousands of words.
    size_t draw(BenchRandom& rng)
    {
        const auto found = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), m_unit(rng));
        // Keeps the rank in range should rounding put the draw past the last sum.
        return std::min(size_t(found - m_cumulative.begin()), m_words.size() - 1);
    }

private:
    // Must stay declared before m_cumulative, whose initializer takes its size from the words
    // already moved in here.
    std::vector<QString> m_words;
    std::vector<double> m_cumulative;
    std::uniform_real_distribution<double> m_unit;
};

// How many entries hold each word of the vocabulary.
class DocumentFrequencies {
public:
    // -1 is no entry's index, so a word's first sighting is counted, in entry 0 too.
    explicit DocumentFrequencies(size_t words)
        : m_count(words, 0)
        , m_lastEntry(words, -1)
    {
    }
    // Counts a word once per entry by remembering only the last entry that held it. Entries must
    // therefore be reported one after another: sightings in 3, 3, 5 count as two, but going back
    // to 3 after 5 would count it again.
    void seen(size_t rank, qsizetype entry)
    {
        if (m_lastEntry[rank] != entry) {
            m_lastEntry[rank] = entry;
            ++m_count[rank];
        }
    }
    // The words (from rank `firstRank` on) whose shares come closest to
    // 0.05 %, 2 % and 50 % of the entries.
    std::vector<std::pair<QString, double>> terms(
        const ZipfVocabulary& vocabulary, size_t firstRank, qsizetype entryCount) const
    {
        std::vector<std::pair<QString, double>> chosen;
        for (const double share : { 0.0005, 0.02, 0.5 }) {
            // For 10,000 entries the wanted counts are 5, 200 and 5,000.
            const double wanted = share * double(entryCount);
            size_t best = firstRank;
            for (size_t rank = firstRank + 1; rank < m_count.size(); ++rank) {
                // The strict comparison leaves a tie with the lower rank. Each share is searched
                // on its own, so in a very small corpus two terms can be the same word.
                if (std::abs(m_count[rank] - wanted) < std::abs(m_count[best] - wanted))
                    best = rank;
            }
            // Reports the share actually reached, not the one aimed at: a word in 4 of 10,000
            // entries gives 0.0004.
            chosen.emplace_back(vocabulary.word(best), double(m_count[best]) / double(entryCount));
        }
        return chosen;
    }

private:
    std::vector<qsizetype> m_count;
    std::vector<qsizetype> m_lastEntry;
};

// Cuts 128 random bits into the 8-4-4-4-12 hex groups of a UUID, without setting version or
// variant bits. Zero padding keeps each group at its full width. The two draws are separate
// statements so that their order is fixed.
QString benchUUID(BenchRandom& rng)
{
    const quint64 high = rng();
    const quint64 low = rng();
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(high >> 32, 8, 16, QLatin1Char('0'))
        .arg((high >> 16) & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(high & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(low >> 48, 4, 16, QLatin1Char('0'))
        .arg(low & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
        .toUpper();
}

QString benchAddress(BenchRandom& rng)
{
    static const char* const streets[]
        = { "Harbour Road", "Main Street", "Rue de la Paix", "Königsallee", "Ocean Drive" };
    std::uniform_int_distribution<int> percent(0, 99);
    // About 70 % of entries get a null string, which the raw index's bind() stores as NULL rather
    // than as empty text.
    if (percent(rng) >= 30)
        return {};
    // House numbers run from 1 to 100. The remainder by 5 favours no street, because 100 is a
    // multiple of 5.
    return QStringLiteral("%1 %2").arg(percent(rng) + 1).arg(QString::fromUtf8(streets[percent(rng) % 5]));
}

// Entry 0 falls on 1 January 2015 at 08:00 UTC and each further entry an hour later, so entry 24
// is the next day at 08:00. No two entries share a date, which leaves no ties when results are
// sorted by it.
QDateTime benchDate(qsizetype entry)
{
    static const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), QTimeZone::utc());
    return start.addSecs(entry * 3600);
}

// --- The made-up syllable words the benchmark started with.

QString syllableWord(BenchRandom& rng)
{
    static const char* const syllables[] = { "ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "xe", "zu", "bra", "cle",
        "dri", "fro", "glu", "pha", "que", "sto", "tra", "wen" };
    // One to four of 20 syllables allow at most 20 + 400 + 8,000 + 160,000 = 168,420 words, well
    // above the 50,000 that makeSyllableCorpus collects.
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> pick(0, int(std::size(syllables)) - 1);
    QString word;
    for (int i = count(rng); i > 0; --i)
        word += QLatin1String(syllables[pick(rng)]);
    return word;
}

BenchCorpus makeSyllableCorpus(qsizetype entryCount)
{
    // Vocabulary and entries all draw from this one generator. Adding, removing or reordering a
    // single draw changes everything generated after it, and figures from before and after no
    // longer compare.
    BenchRandom rng(20261218);
    constexpr size_t vocabularySize = 50000;
    std::vector<QString> words;
    {
        QSet<QString> seen;
        // Rank is the order of first appearance. A given one-syllable word comes up once in 80
        // tries, a given two-syllable word once in 1,600, so short words tend to take the top
        // ranks.
        while (words.size() < vocabularySize) {
            QString word = syllableWord(rng);
            if (!seen.contains(word)) {
                seen.insert(word);
                words.push_back(word);
            }
        }
    }
    ZipfVocabulary vocabulary(std::move(words));
    // Sized like the vocabulary because one rank indexes both.
    DocumentFrequencies frequencies(vocabulary.size());
    std::uniform_int_distribution<int> length(100, 400);
    std::uniform_int_distribution<int> sentence(6, 18);
    std::uniform_int_distribution<int> percent(0, 99);

    BenchCorpus corpus;
    corpus.entries.reserve(size_t(entryCount));
    for (qsizetype e = 0; e < entryCount; ++e) {
        BenchEntry entry;
        entry.uuid = benchUUID(rng);
        const int count = length(rng);
        // Counts down the words left in the sentence. The entry can run out first, so its last
        // sentence may lack a closing mark.
        int untilStop = sentence(rng);
        bool capital = true;
        for (int w = 0; w < count; ++w) {
            const size_t rank = vocabulary.draw(rng);
            // Recorded by rank, before the capital is set, so both spellings count as one word.
            frequencies.seen(rank, e);
            // A copy: the capital must not reach the vocabulary's own word.
            QString word = vocabulary.word(rank);
            if (capital)
                word[0] = word[0].toUpper();
            capital = false;
            if (w)
                entry.text += QLatin1Char(' ');
            entry.text += word;
            if (--untilStop == 0) {
                entry.text += percent(rng) < 10 ? QLatin1Char('?') : QLatin1Char('.');
                untilStop = sentence(rng);
                capital = true;
            }
        }
        entry.address = benchAddress(rng);
        entry.date = benchDate(e);
        corpus.entries.push_back(std::move(entry));
    }
    corpus.terms = frequencies.terms(vocabulary, 0, entryCount);
    return corpus;
}

// --- Journal-like English prose.

const char* const kProseFunctionWords[] = {
    "the",
    "and",
    "to",
    "a",
    "of",
    "in",
    "was",
    "it",
    "that",
    "my",
    "we",
    "for",
    "on",
    "with",
    "at",
    "but",
    "so",
    "had",
    "is",
    "this",
    "me",
    "be",
    "not",
    "all",
    "just",
    "as",
    "up",
    "out",
    "then",
    "there",
    "when",
    "what",
    "were",
    "after",
    "she",
    "he",
    "they",
    "her",
    "his",
    "our",
    "from",
    "by",
    "an",
    "some",
    "too",
    "very",
    "more",
    "like",
    "into",
    "over",
    "again",
    "still",
    "one",
    "two",
    "could",
    "would",
    "felt",
    "went",
    "got",
    "did",
    "have",
    "been",
    "because",
    "before",
    "about",
    "really",
    "maybe",
    "today",
    "yesterday",
    "tomorrow",
};

// Each word yields 153 forms: itself, 8 with a suffix, and for each of 16 prefixes 9 more. A
// change here also alters the shuffles and so the whole prose corpus. The words are read as
// Latin-1, so they should stay plain ASCII.
const char* const kProseBaseWords[] = {
    "morning",
    "coffee",
    "walk",
    "garden",
    "rain",
    "work",
    "meeting",
    "friend",
    "dinner",
    "book",
    "letter",
    "train",
    "station",
    "city",
    "river",
    "bridge",
    "market",
    "bread",
    "kitchen",
    "window",
    "light",
    "dog",
    "cat",
    "park",
    "street",
    "office",
    "call",
    "email",
    "project",
    "deadline",
    "doctor",
    "school",
    "child",
    "mother",
    "father",
    "sister",
    "brother",
    "weekend",
    "holiday",
    "beach",
    "mountain",
    "forest",
    "road",
    "car",
    "bike",
    "run",
    "swim",
    "cook",
    "read",
    "write",
    "sleep",
    "dream",
    "think",
    "plan",
    "hope",
    "worry",
    "laugh",
    "cry",
    "smile",
    "talk",
    "listen",
    "watch",
    "play",
    "visit",
    "move",
    "start",
    "finish",
    "open",
    "close",
    "clean",
    "build",
    "paint",
    "draw",
    "sing",
    "dance",
    "travel",
    "return",
    "wait",
    "help",
    "learn",
    "teach",
    "remember",
    "forget",
    "notice",
    "decide",
    "change",
    "grow",
    "plant",
    "water",
    "fire",
    "snow",
    "wind",
    "sun",
    "moon",
    "star",
    "cloud",
    "storm",
    "summer",
    "winter",
    "spring",
    "autumn",
    "evening",
    "night",
    "lunch",
    "breakfast",
    "tea",
    "wine",
    "cake",
    "soup",
    "apple",
    "orange",
    "lemon",
    "tomato",
    "potato",
    "cheese",
    "music",
    "song",
    "film",
    "photo",
    "camera",
    "phone",
    "computer",
    "screen",
    "desk",
    "chair",
    "table",
    "door",
    "house",
    "room",
    "roof",
    "wall",
    "floor",
    "stairs",
    "yard",
    "fence",
    "tree",
    "flower",
    "grass",
    "leaf",
    "stone",
    "sand",
    "shell",
    "wave",
    "boat",
    "ship",
    "island",
    "lake",
    "hill",
    "valley",
    "field",
    "farm",
    "village",
    "town",
    "museum",
    "gallery",
    "library",
    "church",
    "hospital",
    "shop",
    "restaurant",
    "hotel",
    "airport",
    "ticket",
    "bag",
    "coat",
    "shoe",
    "hat",
    "glove",
    "scarf",
    "key",
    "box",
    "gift",
    "card",
    "note",
    "list",
    "page",
    "story",
    "poem",
    "word",
    "name",
    "voice",
    "face",
    "hand",
    "heart",
    "head",
    "eye",
    "mind",
    "body",
    "knee",
    "shoulder",
    "habit",
    "routine",
    "goal",
    "task",
    "idea",
    "question",
    "answer",
    "problem",
    "reason",
    "choice",
    "mistake",
    "lesson",
    "memory",
    "feeling",
    "mood",
    "energy",
    "patience",
    "courage",
    "silence",
    "noise",
    "color",
    "shadow",
    "warmth",
    "quiet",
    "busy",
    "tired",
    "happy",
    "sad",
    "calm",
    "angry",
    "grateful",
    "anxious",
    "proud",
    "lonely",
    "bright",
    "dark",
    "cold",
    "warm",
    "early",
    "late",
    "slow",
    "quick",
    "long",
    "short",
    "new",
    "old",
    "small",
    "large",
    "green",
    "blue",
    "red",
    "yellow",
    "gentle",
    "strange",
    "simple",
    "heavy",
    "fresh",
    "empty",
    "full",
    "soft",
    "loud",
    "island",
};

// Joined without spelling rules, so "happy" gives "happyness". The forms only have to be distinct
// and word-like.
const char* const kProseSuffixes[] = { "s", "ed", "ing", "er", "ness", "ful", "less", "ly" };
const char* const kProsePrefixes[] = { "un", "re", "over", "out", "under", "pre", "mis", "up", "after", "back", "down",
    "fore", "in", "off", "non", "co" };

// Names, several with a capital "I", and a few written with marks.
const char* const kProseNames[] = { "Anna", "Jonas", "Mehmet", "Sofia", "Lukas", "Emma", "Noah", "Olivia", "Liam",
    "Chloé", "Zoë", "Björn", "Ingrid", "José", "María", "François", "Aylin", "Emre", "Hannah", "David", "Sarah",
    "Michael", "Laura", "Tom", "Kate", "Oliver", "Isabel", "Ivan", "Ida", "Igor", "Iris", "Isaac", "Ian", "Imogen",
    "Inès", "Italy", "Istanbul", "Iceland", "Paris", "Berlin", "Lisbon", "Oslo" };

// How a sentence can begin when "I" does.
const char* const kProseFirstPerson[] = { "I", "I", "I", "I", "I'm", "I've", "I'd", "I’m", "I’ve", "I'll" };

// Whole sentences of other languages, as a journal mixes them in.
const char* const kProseForeignSentences[][6] = {
    { "Heute war ein schöner Tag, wir sind über die Brücke gegangen.", "Ich habe lange mit meiner Mutter telefoniert.",
        "Am Abend gab es Suppe und frisches Brot.", "Die Straßen waren nass, aber die Luft war klar.",
        "Morgen fahre ich mit dem Zug nach München.", "Es regnet seit drei Tagen, ich bleibe zu Hause." },
    { "Aujourd'hui, nous avons marché le long de la rivière.", "J'ai bu un café au lait près de la gare.",
        "Il fait très beau, mais le vent est froid.", "Ma sœur m'a écrit une lettre très drôle.",
        "Le marché était plein de fraises et de cerises.", "Je suis rentré tard, fatigué mais content." },
    { "Hoy hemos comido paella en la playa.", "Mañana tengo una reunión a las nueve.",
        "Mi hermano llegó con su perro y dos maletas.", "El cielo estaba despejado y hacía calor.",
        "Leí un libro entero en el tren.", "¿Dónde está la llave del jardín?" },
    { "Oggi abbiamo camminato per le vie del centro.", "Ho comprato il pane e un po' di formaggio.",
        "La sera era calda e tranquilla.", "Il treno è arrivato con un'ora di ritardo.",
        "Mia nonna racconta sempre storie del paese.", "Domani andiamo al mare, se non piove." },
    { "Idag var det kallt men solen sken hela dagen.", "Vi åt middag hos Ingrid och drack kaffe.",
        "Jag cyklade till jobbet längs vattnet.", "Snön föll tyst över gården i kväll.",
        "Han läste högt ur en gammal bok.", "Klockan är redan elva, jag måste sova." },
    { "Bugün İstanbul'da hava çok güzeldi, akşam ılık bir rüzgâr esti.", "Işık erken söndü, ıslak sokaklarda yürüdük.",
        "İlk kez bu kadar uzun bir kitap okudum.", "Annem sıcak bir çorba yaptı, hepimiz mutluyduk.",
        "Iğdır'dan gelen arkadaşım çay getirdi.", "Yarın sabah İzmir'e gideceğim, ısınmayı umuyorum." },
};

// Builds the word list that ProseWriter draws from by rank. The shuffles use up numbers of the
// caller's generator, so this has to run at the same point, before the first entry, for the text
// to stay the same.
ZipfVocabulary proseVocabulary(BenchRandom& rng)
{
    // Ranks: the small words, then the plain words, then their endings, then
    // the long tail of prefixed forms, each group shuffled.
    std::vector<QString> words;
    QSet<QString> seen;
    // Appends a group in random order behind the words already ranked. A form met before keeps its
    // earlier, more common rank.
    const auto add = [&](std::vector<QString> group) {
        std::shuffle(group.begin(), group.end(), rng);
        for (QString& word : group) {
            if (!seen.contains(word)) {
                seen.insert(word);
                words.push_back(std::move(word));
            }
        }
    };
    std::vector<QString> group;
    for (const char* word : kProseFunctionWords)
        group.emplace_back(QString::fromLatin1(word));
    // The small words keep their order: the first ones are the most common.
    for (QString& word : group) {
        // Guards against repeats as `add` does, but without the shuffle: "the" gets rank 0 and
        // "and" half its weight. These few words take about two fifths of the draws.
        if (!seen.contains(word)) {
            seen.insert(word);
            words.push_back(std::move(word));
        }
    }
    // The loop moved the strings out but left the vector's elements in place; without this they
    // would be ranked as words.
    group.clear();
    for (const char* word : kProseBaseWords)
        group.emplace_back(QString::fromLatin1(word));
    add(std::move(group));
    group.clear();
    for (const char* word : kProseBaseWords) {
        for (const char* suffix : kProseSuffixes)
            group.emplace_back(QString::fromLatin1(word) + QString::fromLatin1(suffix));
    }
    add(std::move(group));
    group.clear();
    // By far the largest group, placed last so that its forms are rare one by one and supply the
    // low-share terms.
    for (const char* prefix : kProsePrefixes) {
        for (const char* word : kProseBaseWords) {
            group.emplace_back(QString::fromLatin1(prefix) + QString::fromLatin1(word));
            for (const char* suffix : kProseSuffixes)
                group.emplace_back(
                    QString::fromLatin1(prefix) + QString::fromLatin1(word) + QString::fromLatin1(suffix));
        }
    }
    add(std::move(group));
    return ZipfVocabulary(std::move(words));
}

QString capitalized(QString word)
{
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

// The array's size is deduced, so a list can grow without a change here. The bounds are inclusive,
// hence N - 1. Repeating an item raises its weight: "I" fills 4 of the 10 first-person openings.
// Given the table of foreign sentences, it returns one language's row, to be picked from again.
template <typename T, size_t N> const T& pickFrom(const T (&list)[N], BenchRandom& rng)
{
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Writes the prose entries one at a time. It holds references to the vocabulary, the frequencies
// and the generator, which must outlive it, and it shares that generator with makeProseCorpus, so
// the order of calls shapes the text.
class ProseWriter {
public:
    ProseWriter(ZipfVocabulary& vocabulary, DocumentFrequencies& frequencies, BenchRandom& rng, BenchEntryLength length)
        : m_vocabulary(vocabulary)
        , m_frequencies(frequencies)
        , m_rng(rng)
        , m_fewestWords(length == BenchEntryLength::Journal ? 80 : 100)
    {
    }

    // One roll settles the kind of entry: 0 to 2 is wholly foreign, 3 to 22 is English with a
    // place for one foreign sentence, the rest is English alone. Call it with one index after
    // another, as DocumentFrequencies needs.
    QString entry(qsizetype index)
    {
        QString text;
        const int roll = percent();
        if (roll < 3) {
            // Written wholly in another language.
            const auto& sentences = pickFrom(kProseForeignSentences, m_rng);
            // The language is picked once, its sentences anew each time, so they can repeat. Whole
            // sentences are added until the goal is met: 120 words for Long, 96 for Journal.
            for (int words = 0; words < m_fewestWords * 6 / 5;) {
                const QString sentence = QString::fromUtf8(pickFrom(sentences, m_rng));
                separate(text);
                text += sentence;
                // Words are taken as spaces plus one. They are not reported to the frequencies,
                // which know only vocabulary ranks.
                words += int(sentence.count(QLatin1Char(' '))) + 1;
            }
            return text;
        }
        // For Long this is 100 to 400. The entry ends with a whole sentence, so it can run up to
        // 17 words over.
        const int wordCount = std::uniform_int_distribution<int>(m_fewestWords, 4 * m_fewestWords)(m_rng);
        // English sentences average 12 words, so wordCount / 12 estimates how many there will be:
        // 240 words give a place from 0 to 20. An entry that ends before that place gets no
        // foreign sentence. -1 matches no sentence.
        const int foreignAt = roll < 23 ? std::uniform_int_distribution<int>(0, wordCount / 12)(m_rng) : -1;
        int words = 0;
        for (int sentence = 0; words < wordCount; ++sentence) {
            separate(text);
            if (sentence == foreignAt) {
                text += QString::fromUtf8(pickFrom(pickFrom(kProseForeignSentences, m_rng), m_rng));
                // The foreign sentence comes on top of the word goal. The loop still advances the
                // sentence number, so it is added once.
                continue;
            }
            words += englishSentence(text, index);
        }
        return text;
    }

private:
    // Yields 0 to 99, so `percent() < n` holds n % of the time. Each call is a new draw; code that
    // compares one roll with several limits has to store it first.
    int percent() { return std::uniform_int_distribution<int>(0, 99)(m_rng); }

    // A paragraph break now and then, else a space.
    void separate(QString& text)
    {
        // Nothing is drawn before the first sentence.
        if (text.isEmpty())
            return;
        text += percent() < 12 ? QStringLiteral("\n\n") : QStringLiteral(" ");
    }

    // The one path by which the writer's words reach the frequencies. Names, "I", times and
    // foreign sentences bypass it, so the terms' shares rest on drawn words alone.
    QString drawnWord(qsizetype entry)
    {
        const size_t rank = m_vocabulary.draw(m_rng);
        m_frequencies.seen(rank, entry);
        return m_vocabulary.word(rank);
    }

    int englishSentence(QString& text, qsizetype entry)
    {
        QString sentence;
        // The limits add up: 30 % open in the first person, 12 % with a name, 2 % with "Note: "
        // and 56 % with a plain drawn word.
        const int opening = percent();
        if (opening < 30)
            sentence = QString::fromUtf8(pickFrom(kProseFirstPerson, m_rng));
        else if (opening < 42)
            sentence = QString::fromUtf8(pickFrom(kProseNames, m_rng));
        else if (opening < 44)
            sentence = QStringLiteral("Note: ") + capitalized(drawnWord(entry));
        else
            sentence = capitalized(drawnWord(entry));
        // These follow the opening word, so a sentence has 6 to 18 words, the same range as in the
        // syllable corpus.
        const int length = std::uniform_int_distribution<int>(5, 17)(m_rng);
        for (int w = 0; w < length; ++w) {
            // Of the following words 4 % are names, 4 % "I", 1 % a time and 91 % drawn. Times have
            // hours 1 to 12 and minutes 00, 15, 30 or 45, padded to two digits as in "7:00".
            const int roll = percent();
            if (roll < 4)
                sentence += QStringLiteral(" ") + QString::fromUtf8(pickFrom(kProseNames, m_rng));
            else if (roll < 8)
                sentence += QStringLiteral(" I");
            else if (roll < 9)
                sentence += QStringLiteral(" at %1:%2")
                                .arg(percent() % 12 + 1)
                                .arg(percent() % 4 * 15, 2, 10, QLatin1Char('0'));
            else
                sentence += QLatin1Char(' ') + drawnWord(entry);
            const int mark = percent();
            // No comma or dash after the last word, where the closing mark follows. The roll is
            // drawn there all the same.
            if (mark < 7 && w + 1 < length)
                sentence += QLatin1Char(',');
            else if (mark < 8 && w + 1 < length)
                sentence += QStringLiteral(" —");
        }
        const int end = percent();
        sentence += end < 80 ? QStringLiteral(".")
            : end < 90       ? QStringLiteral("?")
            : end < 98       ? QStringLiteral("!")
                             : QStringLiteral("…");
        // Quotes and brackets enclose the closing mark. The second roll happens only when the
        // first fails, so about 1.9 % of sentences are bracketed.
        if (percent() < 5)
            sentence = QStringLiteral("“") + sentence + QStringLiteral("”");
        else if (percent() < 2)
            sentence = QStringLiteral("(") + sentence + QStringLiteral(")");
        text += sentence;
        // The opening word plus the loop's words. A time such as "at 7:45" counts as one word, and
        // the "Note:" label is not counted.
        return length + 1;
    }

    ZipfVocabulary& m_vocabulary;
    DocumentFrequencies& m_frequencies;
    BenchRandom& m_rng;
    // An entry's words run from this to four times as many.
    const int m_fewestWords;
};

BenchCorpus makeProseCorpus(qsizetype entryCount, BenchEntryLength length)
{
    BenchRandom rng(20261229);
    // Made first from the fresh generator, so both entry lengths share the same words and ranks.
    ZipfVocabulary vocabulary = proseVocabulary(rng);
    DocumentFrequencies frequencies(vocabulary.size());
    ProseWriter writer(vocabulary, frequencies, rng, length);
    BenchCorpus corpus;
    corpus.entries.reserve(size_t(entryCount));
    // Nothing drawn here depends on entryCount, so a smaller corpus equals the first entries of a
    // larger one of the same length. The terms are still chosen anew for each size.
    for (qsizetype e = 0; e < entryCount; ++e) {
        BenchEntry entry;
        entry.uuid = benchUUID(rng);
        entry.text = writer.entry(e);
        entry.address = benchAddress(rng);
        entry.date = benchDate(e);
        corpus.entries.push_back(std::move(entry));
    }
    // About half the entries hold one of the small words, none of the others.
    corpus.terms = frequencies.terms(vocabulary, 0, entryCount);
    return corpus;
}

} // namespace

// entryCount must be at least 1: the terms' shares are divided by it, and a negative count would
// become a huge reservation.
BenchCorpus makeBenchCorpus(BenchCorpusKind kind, qsizetype entryCount, BenchEntryLength length)
{
    return kind == BenchCorpusKind::Prose ? makeProseCorpus(entryCount, length) : makeSyllableCorpus(entryCount);
}
