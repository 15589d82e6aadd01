// The options that ask the SWF importer for a resource. The class of the
// options object chooses what is built: skin options a skin, animation
// options an animation, composite-controller options a skeleton alone.
// The caller owns the options and sets every member its road reads.
#pragma once

#include <cstdint>

#include "base/DirName.h"
#include "base/Extension.h"
#include "engine/resources/ResourceImporter.h"
#include "engine/resources/data/2DCollisionData.h"

namespace Engine
{
class CSwfImporterOptions : public CResourceImporterOptions
{
    BASE_DECLARE_TYPE(CSwfImporterOptions, CResourceImporterOptions)
public:
    CSwfImporterOptions() = default;
};

// Where the packed texture page and the material of an SWF file are written:
// the directory, the SWF file's name, then the extension.
class CSwfTexturedImporterOptions : public CSwfImporterOptions
{
    BASE_DECLARE_TYPE(CSwfTexturedImporterOptions, CSwfImporterOptions)
public:
    CSwfTexturedImporterOptions() = default;

    Base::CDirName m_MaterialDirectory;
    Base::CExtension m_MaterialExtension;
    Base::CDirName m_TextureDirectory;
    Base::CExtension m_TextureExtension;
    // Width then height, in texels: the size the packer starts from.
    uint32_t m_TextureSize[2] = {0, 0};
};

class CSwfSkinImporterOptions : public CSwfTexturedImporterOptions
{
    BASE_DECLARE_TYPE(CSwfSkinImporterOptions, CSwfTexturedImporterOptions)
public:
    CSwfSkinImporterOptions() = default;

    // Filled by the import with the collision resource of the skin.
    CTypedResourceHandle<C2DCollisionData> m_CollisionData;
    Base::CDirName m_CollisionDirectory;
    Base::CExtension m_CollisionExtension;
};

class CSwfAnimationImporterOptions : public CSwfImporterOptions
{
    BASE_DECLARE_TYPE(CSwfAnimationImporterOptions, CSwfImporterOptions)
public:
    CSwfAnimationImporterOptions() = default;

    // Given to the SWF files that SetAnimation and Import messages name.
    Base::CExtension m_AnimationExtension;
    Base::CExtension m_SkinExtension;
    // Used (and changed: its file name) for every skin the animation imports.
    CSwfSkinImporterOptions m_SkinOptions;
};

// Kinds the importer knows by their class alone: meshes and models are
// refused.
class CSwfMeshImporterOptions : public CSwfImporterOptions
{
    BASE_DECLARE_TYPE(CSwfMeshImporterOptions, CSwfImporterOptions)
public:
    CSwfMeshImporterOptions() = default;
};

class CSwfModelImporterOptions : public CSwfImporterOptions
{
    BASE_DECLARE_TYPE(CSwfModelImporterOptions, CSwfImporterOptions)
public:
    CSwfModelImporterOptions() = default;
};

class CSwfCompositeControllerImporterOptions : public CSwfImporterOptions
{
    BASE_DECLARE_TYPE(CSwfCompositeControllerImporterOptions, CSwfImporterOptions)
public:
    CSwfCompositeControllerImporterOptions() = default;
};
} // namespace Engine
