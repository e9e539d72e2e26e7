// A driver for builds without libFuzzer: feeds every file below the given
// folders, and a fixed number of seeded mutations of them (bit flips, cuts,
// overwritten length fields), to the fuzz target. Deterministic, so it can
// run in every test pass; the real fuzzer explores further.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

Input ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(in), {});
}

Input Mutate(Input input, std::mt19937& random)
{
    if (input.empty())
        return {static_cast<std::uint8_t>(random())};
    switch (random() % 4) {
    case 0: // flip a few bits
        for (int i = 0; i < 3; ++i)
            input[random() % input.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
    case 1: // cut the end off
        input.resize(random() % input.size());
        break;
    case 2: { // a hostile 32-bit field at a header-like offset
        const std::size_t at = (random() % 2 == 0 ? 0 : 128) + 4 * (random() % 6) + 1;
        const std::uint32_t value = random() % 2 == 0 ? 0xFFFFFFFFu : random();
        for (int i = 0; i < 4 && at + i < input.size(); ++i)
            input[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        break;
    }
    default: // duplicate a slice
        if (input.size() > 2) {
            const std::size_t from = random() % input.size();
            const std::size_t length = std::min<std::size_t>(random() % 512, input.size() - from);
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(random() % input.size()), input.begin() + from,
                         input.begin() + from + length);
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Input> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        if (std::filesystem::is_regular_file(root))
            seeds.push_back(ReadFile(root));
        else if (std::filesystem::is_directory(root))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
                if (entry.is_regular_file() && entry.file_size() <= 64 * 1024)
                    seeds.push_back(ReadFile(entry.path()));
    }
    seeds.push_back({});
    std::mt19937 random(20261212);
    std::size_t runs = 0;
    for (const Input& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        for (int i = 0; i < 40; ++i) {
            const Input mutated = Mutate(seed, random);
            LLVMFuzzerTestOneInput(mutated.data(), mutated.size());
            ++runs;
        }
    }
    std::printf("%zu seeds, %zu mutated inputs: no crash\n", seeds.size(), runs);
    return 0;
}
