/*
 * Ties a sound's Vorbis state to the lifetime of its description.
 */
#include "engine/resources/decoders/OggSoundInfo.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace Engine
{
COggSoundInfo::COggSoundInfo() : m_pVorbisFile(std::make_unique<OggVorbis_File>())
{
    m_Encoding = SoundEncodingOgg;
}

// Must stay where OggVorbis_File is complete, so unique_ptr can delete it.
COggSoundInfo::~COggSoundInfo()
{
    if (m_bOpen)
        ov_clear(m_pVorbisFile.get());
}
} // namespace Engine
