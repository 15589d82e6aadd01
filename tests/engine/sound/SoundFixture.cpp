#include "tests/engine/sound/SoundFixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/decoders/OggDecoder.h"

namespace SoundTest
{
namespace
{
void Put16(std::string& _strOut, uint16_t _Value)
{
    _strOut += char(_Value & 0xFF);
    _strOut += char(_Value >> 8);
}

void Put32(std::string& _strOut, uint32_t _Value)
{
    Put16(_strOut, uint16_t(_Value & 0xFFFF));
    Put16(_strOut, uint16_t(_Value >> 16));
}
} // namespace

std::vector<int16_t> MakeSine(uint16_t _Channels, uint32_t _Rate, uint32_t _Frames, int16_t _Amplitude)
{
    std::vector<int16_t> Samples;
    Samples.reserve(size_t(_Frames) * _Channels);
    for (uint32_t Frame = 0; Frame < _Frames; ++Frame)
    {
        for (uint16_t Channel = 0; Channel < _Channels; ++Channel)
        {
            const double dPhase = 2.0 * M_PI * 330.0 * (Channel + 1) * Frame / _Rate;
            Samples.push_back(int16_t(std::lround(_Amplitude * std::sin(dPhase))));
        }
    }
    return Samples;
}

std::string MakeWave(uint16_t _Channels, uint32_t _Rate, uint16_t _Bits, const std::vector<int16_t>& _Samples,
                     bool _bTrailingChunk)
{
    std::string strData;
    for (int16_t Sample : _Samples)
    {
        if (_Bits == 8)
            strData += char(uint8_t((Sample >> 8) + 128));
        else
            Put16(strData, uint16_t(Sample));
    }
    const std::string strTrailer = _bTrailingChunk ? std::string("LIST\x04\0\0\0abcd", 12) : std::string();
    const uint16_t BlockAlign = uint16_t(_Channels * _Bits / 8);
    std::string strFile = "RIFF";
    Put32(strFile, uint32_t(4 + 24 + 8 + strData.size() + strTrailer.size()));
    strFile += "WAVEfmt ";
    Put32(strFile, 16);
    Put16(strFile, 1);
    Put16(strFile, _Channels);
    Put32(strFile, _Rate);
    Put32(strFile, _Rate * BlockAlign);
    Put16(strFile, BlockAlign);
    Put16(strFile, _Bits);
    strFile += "data";
    Put32(strFile, uint32_t(strData.size()));
    return strFile + strData + strTrailer;
}

std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& _File)
{
    Base::CBuffer File(_File.data(), _File.size());
    Base::CStreamReader Reader(&File);
    std::unique_ptr<Engine::CSoundInfo> pInfo;
    std::vector<int16_t> Samples;
    if (!Engine::COggDecoder::GetInstance().ReadHeader(Reader, pInfo))
        return Samples;
    Reader.SetPosition(0);
    Base::CBuffer Pcm;
    while (Engine::COggDecoder::GetInstance().Decode(Pcm, 65536, Reader, *pInfo) != 0)
    {
    }
    Samples.resize(Pcm.GetSize() / 2);
    if (!Samples.empty())
        std::memcpy(Samples.data(), Pcm.GetData(), Samples.size() * 2);
    return Samples;
}

std::string ToString(const std::vector<uint8_t>& _Bytes)
{
    return std::string(_Bytes.begin(), _Bytes.end());
}

CSoundApplication::CSoundApplication()
{
    m_pResourceManager = new Engine::CResourceManager();
}

CSoundApplication::~CSoundApplication()
{
    m_pResourceManager->Shutdown();
    delete m_pResourceManager;
    m_pResourceManager = nullptr;
}

void CSoundFixture::SetUp()
{
    std::filesystem::create_directories(m_Dir.Join("Sounds"));
    Engine::CResourceManager& Manager = *m_App.GetResourceManager();
    Manager.SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
    ASSERT_TRUE(Manager.Init());
    Manager.SetDeferredLoading(false);
}

void CSoundFixture::Write(const std::string& _strName, const std::string& _strBytes)
{
    std::ofstream(PathOf(_strName), std::ios::binary) << _strBytes;
}

Engine::CTypedResourceHandle<Engine::CSound> CSoundFixture::Load(const std::string& _strName)
{
    return Engine::CTypedResourceHandle<Engine::CSound>(
        m_App.GetResourceManager()->LoadResource(Base::CFileName(Base::CString("Data/Sounds/" + _strName))));
}

Engine::CTypedResourceHandle<Engine::CSound> CSoundFixture::Stream(const std::string& _strName)
{
    return Engine::CTypedResourceHandle<Engine::CSound>(m_App.GetResourceManager()->LoadStreamedResource(
        Base::CFileName(Base::CString("Data/Sounds/" + _strName))));
}

Engine::CDirectSSoundPlayer& CSoundFixture::Player()
{
    if (m_pPlayer == nullptr)
    {
        auto pOutput = std::make_unique<TestSupport::CVirtualAudioOutput>();
        m_pOutput = pOutput.get();
        m_pPlayer = std::make_unique<Engine::CDirectSSoundPlayer>(std::move(pOutput));
        m_pPlayer->Activate();
    }
    return *m_pPlayer;
}

void CSoundFixture::Run(double _dSeconds, double _dStep)
{
    for (double dDone = 0.0; dDone + 1e-9 < _dSeconds; dDone += _dStep)
    {
        m_pOutput->Advance(_dStep);
        Player().Update(float(_dStep));
    }
}
} // namespace SoundTest
