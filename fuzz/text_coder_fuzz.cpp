// Decodes the input as text with tables of every size, and checks that
// whatever decodes encodes back to the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/TextCoder.h"

namespace
{
void QuietSink(const char*) {}

const char TABLE[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                     "!#$%&'()+,;=@[]^`{}~.0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    Base::SetAssertionSink(&QuietSink);
    if (_Size == 0)
        return 0;
    // The first byte picks the table's length, the rest is the text.
    const size_t TableLength = 1 + _pData[0] % (sizeof(TABLE) - 1);
    const std::string strTable(TABLE, TableLength);
    const std::string strText(reinterpret_cast<const char*>(_pData + 1), _Size - 1);

    Base::CTextCoder Coder;
    if (Coder.SetTable(strTable.c_str()) == 0)
        return 0;
    Base::CBuffer Decoded;
    if (!Coder.Decode(&Decoded, strText.c_str()))
        return 0;
    const uint32_t uCount = Coder.GetDecodedSize(strText.c_str(), 1);
    if (Decoded.GetSize() <= uCount)
        std::abort();
    if (uCount == 0)
        return 0;
    std::vector<char> Text(Coder.GetEncodedSize(1, uCount));
    if (Coder.Encode(Text.data(), static_cast<uint32_t>(Text.size()), Decoded.GetData(), uCount) == nullptr)
        std::abort();
    // Re-encoding gives back a prefix of the text: trailing characters that
    // carried no whole byte are dropped, and their bits may differ.
    const std::string strAgain(Text.data());
    const size_t Whole = (uCount * 8) / Coder.GetBitsPerCharacter();
    if (strAgain.size() < Whole || strAgain.compare(0, Whole, strText.c_str(), Whole) != 0)
        std::abort();
    return 0;
}
