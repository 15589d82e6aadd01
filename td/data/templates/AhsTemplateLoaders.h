// Loaders and savers of the actor template files and of the projectile and
// zapper templates. Every loader finds each key anywhere below the root (the
// first in depth-first order), requests the files a key names as it reads
// it, and refuses the file with Base::CException naming the file and the key
// when a required key is missing, a time is negative or not a number, or a
// named file is of another type than the key expects. Savers write the keys
// in their own order; distances go back from pixels to tiles.
#pragma once

#include <span>

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Engine
{
class CAhsNode;
} // namespace Engine

namespace TD
{
class CTDActorTemplate;
class CTDActorFromDeckTemplate;
class CObstacleTemplate;

// The common part; also a whole "ahsactortemplate" file.
class CAhsTDActorTemplateLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsTDActorTemplateLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
    static void ReadTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template,
                             const Engine::CAhsNode& _Root);
};

// The deck part, read after the common part by towers and deck objects.
class CAhsTDActorFromDeckTemplateLoader : public CAhsTDActorTemplateLoader
{
    BASE_DECLARE_TYPE(CAhsTDActorFromDeckTemplateLoader, CAhsTDActorTemplateLoader)
public:
    using CAhsTDActorTemplateLoader::ReadTemplate;
    static void ReadTemplate(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template,
                             const Engine::CAhsNode& _Root);
};

// The common part and the obstacle keys, shared by obstacles and graves.
class CAhsObstacleTemplateLoader : public CAhsTDActorTemplateLoader
{
    BASE_DECLARE_TYPE(CAhsObstacleTemplateLoader, CAhsTDActorTemplateLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
    using CAhsTDActorTemplateLoader::ReadTemplate;
    static void ReadTemplate(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template,
                             const Engine::CAhsNode& _Root);
};

#define TD_DECLARE_TEMPLATE_LOADER(_Class, _Base)                                                               \
    class _Class : public _Base                                                                                 \
    {                                                                                                           \
        BASE_DECLARE_TYPE(_Class, _Base)                                                                        \
    public:                                                                                                     \
        Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;                         \
        void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,                       \
                  uint32_t _uLength) override;                                                                  \
    };

TD_DECLARE_TEMPLATE_LOADER(CAhsTowerTemplateLoader, CAhsTDActorFromDeckTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsObjectTemplateLoader, CAhsTDActorFromDeckTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsTowerProjectileTemplateLoader, Engine::CResourceLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsCreepTemplateLoader, CAhsTDActorTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsCowTemplateLoader, CAhsTDActorTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsGearTemplateLoader, CAhsTDActorTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsGraveTemplateLoader, CAhsObstacleTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsBarneyTemplateLoader, CAhsTDActorTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsCrateTemplateLoader, CAhsTDActorTemplateLoader)
TD_DECLARE_TEMPLATE_LOADER(CAhsZapperTemplateLoader, CAhsTDActorTemplateLoader)
#undef TD_DECLARE_TEMPLATE_LOADER

// Saving needs a valid handle and, for actor templates, a skin: without them
// the saver throws Base::CException and writes nothing.
class CAhsTDActorTemplateSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsTDActorTemplateSaver, Engine::CResourceSaver)
public:
    void Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer) override;
    static void WriteTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template,
                              Engine::CAhsNode& _Node);
};

class CAhsTDActorFromDeckTemplateSaver : public CAhsTDActorTemplateSaver
{
    BASE_DECLARE_TYPE(CAhsTDActorFromDeckTemplateSaver, CAhsTDActorTemplateSaver)
public:
    // The deck part.
    virtual void WriteTemplate(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template,
                               Engine::CAhsNode& _Node);
};

class CAhsObstacleTemplateSaver : public CAhsTDActorTemplateSaver
{
    BASE_DECLARE_TYPE(CAhsObstacleTemplateSaver, CAhsTDActorTemplateSaver)
public:
    void Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer) override;
    // The common part, then the obstacle keys.
    static void WriteTemplate(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template,
                              Engine::CAhsNode& _Node);
};

#define TD_DECLARE_TEMPLATE_SAVER(_Class, _Base)                                                                \
    class _Class : public _Base                                                                                 \
    {                                                                                                           \
        BASE_DECLARE_TYPE(_Class, _Base)                                                                        \
    public:                                                                                                     \
        void Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer) override;            \
    };

TD_DECLARE_TEMPLATE_SAVER(CAhsTowerTemplateSaver, CAhsTDActorFromDeckTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsObjectTemplateSaver, CAhsTDActorFromDeckTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsTowerProjectileTemplateSaver, Engine::CResourceSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsCreepTemplateSaver, CAhsTDActorTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsCowTemplateSaver, CAhsTDActorTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsGearTemplateSaver, CAhsTDActorTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsGraveTemplateSaver, CAhsObstacleTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsBarneyTemplateSaver, CAhsTDActorTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsCrateTemplateSaver, CAhsTDActorTemplateSaver)
TD_DECLARE_TEMPLATE_SAVER(CAhsZapperTemplateSaver, CAhsTDActorTemplateSaver)
#undef TD_DECLARE_TEMPLATE_SAVER

// The template file types (ahs text with header, format version 1), one row
// per extension, in the game's registration order.
std::span<const Engine::CResourceTypeRow> GetTemplateLoaderRows();
std::span<const Engine::CResourceTypeRow> GetTemplateSaverRows();
} // namespace TD
