// The description of an Ogg Vorbis sound, with the Vorbis decoding state of
// that sound and the reader its callbacks currently read from.
#pragma once

#include <memory>

#include "engine/resources/decoders/SoundInfo.h"

struct OggVorbis_File;

namespace Base
{
class CStreamReader;
}

namespace Engine
{
class COggSoundInfo : public CSoundInfo
{
    BASE_DECLARE_TYPE(COggSoundInfo, CSoundInfo)
public:
    COggSoundInfo();
    COggSoundInfo(const COggSoundInfo&) = delete;
    COggSoundInfo& operator=(const COggSoundInfo&) = delete;
    // Clears the Vorbis state when it was opened.
    ~COggSoundInfo() override;

    // Borrowed: the reader of the last ReadHeader or Decode call.
    Base::CStreamReader* m_pReader = nullptr;
    // Owned; opened by the decoder's ReadHeader.
    std::unique_ptr<OggVorbis_File> m_pVorbisFile;
    bool m_bOpen = false;
};
} // namespace Engine
