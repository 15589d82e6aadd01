// Replays every file of a corpus folder through a fuzz target, as an ordinary
// test: it passes when no input crashes or trips a sanitizer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size);

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s CORPUS_DIR...\n", argv[0]);
        return 2;
    }
    size_t Count = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code Error;
        if (!std::filesystem::is_directory(argv[i], Error))
            continue;
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(argv[i]))
        {
            if (!Entry.is_regular_file())
                continue;
            std::ifstream File(Entry.path(), std::ios::binary);
            std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(File)),
                                       std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
            ++Count;
        }
    }
    std::printf("replayed %zu inputs\n", Count);
    return 0;
}
