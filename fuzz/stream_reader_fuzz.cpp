// Drives the stream reader with a sequence of reads chosen by the input over
// the rest of the input, once from memory and once through a stream window:
// both must give the same results, and nothing may read outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "fuzz/FuzzSupport.h"

namespace
{

// One op code and argument: the reader's answer folded into a trace.
void Step(Base::CStreamReader& _Reader, uint8_t _Op, uint32_t _uArgument, std::string& _strTrace)
{
    switch (_Op % 16)
    {
    case 0: _strTrace += _Reader.Peek(); break;
    case 1: _strTrace += _Reader.ReadChar(); break;
    case 2: _strTrace += _Reader.ReadLine() + "|"; break;
    case 3: _strTrace += ((_uArgument & 1) != 0 ? _Reader.ReadArgument() : _Reader.ReadWord()) + "|"; break;
    case 4: _strTrace += _Reader.ReadText(_uArgument) + "|"; break;
    case 5: _Reader.Skip(_uArgument); break;
    case 6:
    {
        Base::CString strValue;
        _Reader.ReadString(strValue);
        _strTrace += strValue + "|";
        break;
    }
    case 7:
    {
        uint32_t uValue = 0;
        _Reader.Read(uValue);
        _strTrace += std::to_string(uValue);
        break;
    }
    case 8:
    {
        uint64_t Value = 0;
        _Reader.Read(Value);
        _strTrace += std::to_string(Value);
        break;
    }
    case 9: _strTrace += std::to_string(_Reader.ReadBits(_uArgument % 33)); break;
    case 10: _Reader.ResetBits(); break;
    case 11:
    {
        Base::CBuffer Block(_uArgument + 1);
        const uint32_t uCount = _Reader.ReadBytes(Block.GetData(), _uArgument);
        _strTrace += std::string(reinterpret_cast<const char*>(Block.GetData()), uCount) + "|";
        break;
    }
    case 12:
    {
        Base::CBuffer Block;
        _Reader.ReadBuffer(Block, _uArgument);
        _strTrace += std::to_string(Block.GetSize());
        break;
    }
    case 13: _Reader.SetPosition(_uArgument); break;
    case 14:
    {
        Base::CBuffer Copy;
        Base::CStreamWriter Writer(&Copy);
        _strTrace += std::to_string(_Reader.ReadTo(Writer, _uArgument));
        break;
    }
    default: _strTrace += _Reader.ReadToEnd() + "|"; break;
    }
    _strTrace += std::to_string(_Reader.GetPosition()) + (_Reader.EndOfStream() ? "E" : "-");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size == 0)
        return 0;
    // The first byte counts the op pairs (op, argument) that follow; the rest is data.
    const size_t OpBytes = std::min<size_t>((_pData[0] % 32) * 2, _Size - 1);
    const uint8_t* pOps = _pData + 1;
    Base::CBuffer Data(_pData + 1 + OpBytes, _Size - 1 - OpBytes);

    Base::CBuffer Memory(Data);
    Base::CMemoryStream Stream(Data);
    std::string strMemoryTrace, strStreamTrace;
    {
        Base::CStreamReader MemoryReader(&Memory);
        Base::CStreamReader StreamReader(&Stream);
        for (size_t i = 0; i + 1 < OpBytes; i += 2)
        {
            const uint32_t uArgument = uint32_t(pOps[i + 1]) * 67u;
            Step(MemoryReader, pOps[i], uArgument, strMemoryTrace);
            Step(StreamReader, pOps[i], uArgument, strStreamTrace);
        }
    }
    if (strMemoryTrace != strStreamTrace)
        std::abort();
    return 0;
}
