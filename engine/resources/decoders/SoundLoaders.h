// The loaders of Wave ("wav") and Ogg Vorbis ("ogg") files. A sound is read
// whole into memory, or streamed from its open file; either way the file's
// header is read first, and a sound whose header is refused gets neither
// decoder nor description.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CSoundDecoder;

class CSoundLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CSoundLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
    void Stream(const CResourceHandle& _Resource, Base::CStream* _pStream) override;

protected:
    virtual CSoundDecoder& GetDecoder() = 0;
};

class CWaveLoader : public CSoundLoader
{
    BASE_DECLARE_TYPE(CWaveLoader, CSoundLoader)
protected:
    CSoundDecoder& GetDecoder() override;
};

class COggLoader : public CSoundLoader
{
    BASE_DECLARE_TYPE(COggLoader, CSoundLoader)
protected:
    CSoundDecoder& GetDecoder() override;
};

using CWaveLoaderFactory = CResourceLoaderFactoryOf<CWaveLoader>;

using COggLoaderFactory = CResourceLoaderFactoryOf<COggLoader>;
} // namespace Engine
