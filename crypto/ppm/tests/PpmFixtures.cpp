/*
 * Builds the test inputs and reads the fixture files. One small linear congruential generator
 * drives every generated input: Sentences strings words from the two lists into text, GeneratedMix
 * joins pieces of text, random bytes, counters and runs, and Generate picks a seed and length for
 * each fixture name. FixtureInput caches each input by name, reading names under inputs/ from disk
 * and generating the others. ReadManifest turns the tab-separated manifest into test cases, and
 * Sha256Hex lets a test compare an input with its recorded digest. Changing the order or number of
 * generator draws anywhere changes every generated input.
 */
#include "PpmFixtures.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>

namespace dorvane::ppmtest {
namespace {

// A port of gen_inputs.py; the manifest's SHA-256 column proves it exact.
constexpr std::string_view WordList = "the of and to in is was that for it with as his on be at by had this not "
                                      "but from or have an they which one you were her all she there would their "
                                      "we him been has when who will more no if out so said what up its about into "
                                      "than them can only other new some could time these two may then do first any "
                                      "my now such like our over man me even most made after also did many before "
                                      "must through back years where much your way well down should because each "
                                      "just those people how too little state good very make world still own see "
                                      "men work long get here between both life being under never day same another "
                                      "know while last might us great old year off come since against go came right "
                                      "used take three small house water place around however home found thought "
                                      "went say part once general high upon school every does got united left number "
                                      "course war until always away something fact though less public put think "
                                      "almost hand enough far took head yet government system better set told nothing "
                                      "night end why called eyes find going look asked later knew point next program "
                                      "city business give group toward young days let room president side social given";

// Syllables are joined one to four at a time into made-up words when Sentences runs in its varied
// mode.
constexpr std::string_view SyllableList = "ka to ri se na mo lu be di fa go hi je ku la me ni po qu ra su ti ve wa xo "
                                          "yu ze bra cle dro fli gru ple sta tre vor zan kel mir dun fos gar hul";

// Splits on any whitespace, so the line breaks between the joined literals do not produce empty
// entries.
std::vector<std::string> Split(std::string_view text)
{
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Built once on first use; a function-local static is initialised only once even when several
// threads call at the same time.
const std::vector<std::string>& Words()
{
    static const std::vector<std::string> words = Split(WordList);
    return words;
}

const std::vector<std::string>& Syllables()
{
    static const std::vector<std::string> syllables = Split(SyllableList);
    return syllables;
}

// Every step wraps modulo 2^32 through unsigned overflow. Below(n) takes the top 24 bits of a step
// and scales them into [0, n): with n = 4 and top bits 0xC00000, 0xC00000 * 4 >> 24 gives 3. n is
// 64-bit, so limits up to 10^6 cannot overflow, and n = 0 always yields 0.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Step() { return m_state = m_state * 1103515245u + 12345u; }
    std::uint8_t NextByte() { return static_cast<std::uint8_t>(Step() >> 24); }
    std::uint32_t Below(std::uint64_t n) { return static_cast<std::uint32_t>(((Step() >> 8) * n) >> 24); }

private:
    std::uint32_t m_state;
};

// Each sentence has 4 to 17 words, and a newline follows every 3 to 6 sentences. In varied mode a
// word is a made-up word in 16 of 48 cases, a number in 3 and a common word otherwise, and the
// sentence ends in a period half the time and in a question or exclamation mark a quarter each.
// Plain mode skips those draws. Output overshoots n and is then cut to exactly n bytes, which may
// split a word.
Bytes Sentences(Lcg& g, std::size_t n, bool varied)
{
    std::string out;
    int countInParagraph = 0;
    // The first paragraph length is drawn before any word, so this draw belongs to the fixed
    // sequence.
    std::uint32_t paragraphLength = 3 + g.Below(4);
    while (out.size() < n) {
        std::vector<std::string> words;
        const std::uint32_t wordCount = 4 + g.Below(14);
        for (std::uint32_t i = 0; i < wordCount; ++i) {
            std::string w;
            if (varied) {
                const std::uint32_t k = g.Below(48);
                if (k < 16) {
                    const std::uint32_t syllables = 1 + g.Below(4);
                    for (std::uint32_t s = 0; s < syllables; ++s)
                        w += Syllables()[g.Below(Syllables().size())];
                } else if (k < 19) {
                    std::uint64_t limit = 1;
                    // e runs from 1 to 6, so limit is 10 to 1,000,000 and the number has at most e
                    // digits.
                    for (std::uint32_t e = 1 + g.Below(6); e > 0; --e)
                        limit *= 10;
                    w = std::to_string(g.Below(limit));
                } else {
                    w = Words()[g.Below(Words().size())];
                }
            } else {
                w = Words()[g.Below(Words().size())];
            }
            // Only a leading lowercase letter is raised, so a sentence that opens with a number
            // stays as it is.
            if (i == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z')
                w[0] = static_cast<char>(w[0] - 'a' + 'A');
            // The comma goes on the previous word, drawn after the current word, with probability
            // 1/8.
            if (i > 0 && g.Below(8) == 0)
                words.back() += ",";
            words.push_back(w);
        }
        std::string end = ". ";
        if (varied) {
            static const std::array<const char*, 4> ends = {". ", ". ", "? ", "! "};
            end = ends[g.Below(4)];
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i)
                out += ' ';
            out += words[i];
        }
        out += end;
        if (++countInParagraph == static_cast<int>(paragraphLength)) {
            out += '\n';
            countInParagraph = 0;
            paragraphLength = 3 + g.Below(4);
        }
    }
    out.resize(n);
    return Bytes(out.begin(), out.end());
}

void Append(Bytes& out, const Bytes& piece)
{
    out.insert(out.end(), piece.begin(), piece.end());
}

// Each byte is the top 8 bits of one step.
Bytes LcgBytes(Lcg& g, std::size_t n)
{
    Bytes out(n);
    for (auto& b : out)
        b = g.NextByte();
    return out;
}

// Names must match exactly. An unknown name gives an empty vector, which the fixture test's length
// check then reports.
Bytes Generate(const std::string& name)
{
    if (name == "one.bin")
        return Bytes{'A'};
    if (name == "abc.bin")
        return Bytes{'a', 'b', 'c'};
    if (name == "text1k.txt")
        return GeneratedText(1, 1024);
    if (name == "text64k.txt")
        return GeneratedText(2, 65536);
    if (name == "same1m.bin")
        return Bytes(1048576, 0x61);
    if (name == "rand300k.bin") {
        Lcg g(0x5EED);
        return LcgBytes(g, 300000);
    }
    if (name == "mix1536k.bin")
        return GeneratedMix(7, 1572864);
    if (name == "vtext3m.txt") {
        Lcg g(3);
        return Sentences(g, 3000000, true);
    }
    if (name == "vtext2m.txt") {
        Lcg g(4);
        return Sentences(g, 2097152, true);
    }
    return {};
}

} // namespace

// Plain mode, so only words from WordList appear.
Bytes GeneratedText(std::uint32_t seed, std::size_t length)
{
    Lcg g(seed);
    return Sentences(g, length, false);
}

// Each piece is 4096 to 65535 bytes, and its length is drawn before its kind. The five kinds are
// plain text, random bytes, a little-endian 32-bit counter, a run of one byte and varied text. The
// last piece is cut so the result has exactly length bytes.
Bytes GeneratedMix(std::uint32_t seed, std::size_t length)
{
    Lcg g(seed);
    Bytes out;
    while (out.size() < length) {
        const std::uint32_t pieceLength = 4096 + g.Below(61440);
        switch (g.Below(5)) {
        case 0:
            Append(out, Sentences(g, pieceLength, false));
            break;
        case 1:
            Append(out, LcgBytes(g, pieceLength));
            break;
        case 2: {
            // The counter starts at a raw generator state and rises by 1 to 7, wrapping modulo
            // 2^32. It writes pieceLength / 4 words, so the piece is rounded down to a multiple of
            // 4 bytes.
            const std::uint32_t start = g.Step();
            const std::uint32_t step = 1 + g.Below(7);
            for (std::uint32_t i = 0; i < pieceLength / 4; ++i) {
                const std::uint32_t v = start + i * step;
                for (int k = 0; k < 4; ++k)
                    out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
            }
            break;
        }
        case 3:
            out.insert(out.end(), pieceLength, g.NextByte());
            break;
        default:
            Append(out, Sentences(g, pieceLength, true));
            break;
        }
    }
    out.resize(length);
    return out;
}

std::string FixturePath(const std::string& relative)
{
    // Paths are taken relative to the ppmd subdirectory of the directory given by
    // DORVANE_FIXTURES_DIR.
    return std::string(DORVANE_FIXTURES_DIR) + "/ppmd/" + relative;
}

// Reads the whole file as raw bytes. A missing file yields an empty vector rather than an error,
// which is why callers assert a minimum size.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Sha256Hex(const Bytes& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // One-shot digest; length receives the digest size, 32 bytes for SHA-256, which gives 64
    // lowercase hex characters.
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Each row has ten tab-separated columns in a fixed order. std::stoul and std::stoi throw on a
// non-numeric field, which fails the whole suite, and a missing manifest gives no cases.
std::vector<FixtureCase> ReadManifest()
{
    std::ifstream in(FixturePath("manifest.tsv"));
    std::vector<FixtureCase> cases;
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        FixtureCase c;
        std::string inputLength, order, memory, streamLength, streamSha, restarts;
        std::getline(fields, c.Name, '\t');
        std::getline(fields, c.Input, '\t');
        std::getline(fields, inputLength, '\t');
        std::getline(fields, c.InputSha256, '\t');
        std::getline(fields, order, '\t');
        std::getline(fields, memory, '\t');
        std::getline(fields, c.Stream, '\t');
        std::getline(fields, streamLength, '\t');
        std::getline(fields, streamSha, '\t');
        std::getline(fields, restarts, '\t');
        c.InputLength = std::stoul(inputLength);
        c.Order = std::stoi(order);
        c.MemoryMb = std::stoi(memory);
        c.Restarts = std::stoi(restarts);
        cases.push_back(c);
    }
    return cases;
}

const Bytes& FixtureInput(const std::string& input)
{
    static std::mutex lock;
    static std::map<std::string, Bytes> cache;
    const std::lock_guard guard(lock);
    // The cache key is the text after the first '/' or ':', so "inputs/abc.bin" becomes "abc.bin".
    // With neither character present, npos + 1 wraps to 0 and the whole string is the key.
    const std::string name = input.substr(input.find_first_of("/:") + 1);
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.emplace(name, input.rfind("inputs/", 0) == 0 ? ReadFile(FixturePath(input)) : Generate(name)).first;
    // The reference stays valid after the lock is released because std::map never moves its
    // elements on insertion.
    return it->second;
}

} // namespace dorvane::ppmtest
