// Replays every file of a corpus folder through a fuzz target, as an ordinary
// test: it passes when no input crashes or trips a sanitizer. A folder that is
// missing or holds no input fails, so a renamed or lost corpus cannot turn the
// test into one that checks nothing.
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
        {
            std::fprintf(stderr, "%s: no corpus folder %s\n", argv[0], argv[i]);
            return 1;
        }
        size_t InFolder = 0;
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(argv[i]))
        {
            if (!Entry.is_regular_file())
                continue;
            std::ifstream File(Entry.path(), std::ios::binary);
            if (!File)
            {
                std::fprintf(stderr, "%s: cannot read %s\n", argv[0], Entry.path().c_str());
                return 1;
            }
            std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(File)),
                                       std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
            ++InFolder;
        }
        if (InFolder == 0)
        {
            std::fprintf(stderr, "%s: the corpus folder %s holds no input\n", argv[0], argv[i]);
            return 1;
        }
        Count += InFolder;
    }
    std::printf("replayed %zu inputs\n", Count);
    return 0;
}
