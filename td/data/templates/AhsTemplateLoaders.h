// Loaders and savers of the actor template files and of the projectile and
// zapper templates, both driven by one table of keys per family
// (FileFields.h). Every loader finds each key anywhere below the root
// (the first in depth-first order), requests the files a key names as it
// reads it, and refuses the file with Base::CException naming the file and
// the key when a required key is missing, a number is not one or outside
// its key's span, or a named file is of another type than the key expects.
// Savers write the keys in their own order; distances go back from pixels
// to tiles.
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
class CBarneyTemplate;
class CCowTemplate;
class CCrateTemplate;
class CCreepTemplate;
class CDeckObjectTemplate;
class CGearTemplate;
class CGraveTemplate;
class CObstacleTemplate;
class CTDActorFromDeckTemplate;
class CTDActorTemplate;
class CTowerProjectileTemplate;
class CTowerTemplate;
class CZapperTemplate;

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

// The loader of one family's files: a T made from the name, read as the
// family's key tables say, each part after the part of its parent.
template <class T, class Parent>
class CAhsFamilyTemplateLoader : public Parent
{
    BASE_DECLARE_TYPE(CAhsFamilyTemplateLoader, Parent)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsTowerTemplateLoader = CAhsFamilyTemplateLoader<CTowerTemplate, CAhsTDActorFromDeckTemplateLoader>;
using CAhsObjectTemplateLoader = CAhsFamilyTemplateLoader<CDeckObjectTemplate, CAhsTDActorFromDeckTemplateLoader>;
using CAhsTowerProjectileTemplateLoader =
    CAhsFamilyTemplateLoader<CTowerProjectileTemplate, Engine::CResourceLoader>;
using CAhsCreepTemplateLoader = CAhsFamilyTemplateLoader<CCreepTemplate, CAhsTDActorTemplateLoader>;
using CAhsCowTemplateLoader = CAhsFamilyTemplateLoader<CCowTemplate, CAhsTDActorTemplateLoader>;
using CAhsGearTemplateLoader = CAhsFamilyTemplateLoader<CGearTemplate, CAhsTDActorTemplateLoader>;
using CAhsGraveTemplateLoader = CAhsFamilyTemplateLoader<CGraveTemplate, CAhsObstacleTemplateLoader>;
using CAhsBarneyTemplateLoader = CAhsFamilyTemplateLoader<CBarneyTemplate, CAhsTDActorTemplateLoader>;
using CAhsCrateTemplateLoader = CAhsFamilyTemplateLoader<CCrateTemplate, CAhsTDActorTemplateLoader>;
using CAhsZapperTemplateLoader = CAhsFamilyTemplateLoader<CZapperTemplate, CAhsTDActorTemplateLoader>;

extern template class CAhsFamilyTemplateLoader<CTowerTemplate, CAhsTDActorFromDeckTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CDeckObjectTemplate, CAhsTDActorFromDeckTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CTowerProjectileTemplate, Engine::CResourceLoader>;
extern template class CAhsFamilyTemplateLoader<CCreepTemplate, CAhsTDActorTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CCowTemplate, CAhsTDActorTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CGearTemplate, CAhsTDActorTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CGraveTemplate, CAhsObstacleTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CBarneyTemplate, CAhsTDActorTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CCrateTemplate, CAhsTDActorTemplateLoader>;
extern template class CAhsFamilyTemplateLoader<CZapperTemplate, CAhsTDActorTemplateLoader>;

// The factory of each family's loader, as the type table makes it.
using CAhsTDActorTemplateLoaderFactory =
    Engine::CResourceLoaderFactoryOf<CAhsTDActorTemplateLoader>;
using CAhsObstacleTemplateLoaderFactory =
    Engine::CResourceLoaderFactoryOf<CAhsObstacleTemplateLoader>;
using CAhsTowerTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsTowerTemplateLoader>;
using CAhsObjectTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsObjectTemplateLoader>;
using CAhsTowerProjectileTemplateLoaderFactory =
    Engine::CResourceLoaderFactoryOf<CAhsTowerProjectileTemplateLoader>;
using CAhsCreepTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsCreepTemplateLoader>;
using CAhsCowTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsCowTemplateLoader>;
using CAhsGearTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsGearTemplateLoader>;
using CAhsGraveTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsGraveTemplateLoader>;
using CAhsBarneyTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsBarneyTemplateLoader>;
using CAhsCrateTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsCrateTemplateLoader>;
using CAhsZapperTemplateLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsZapperTemplateLoader>;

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

// The saver of one family's files: the family's parts in order, each as
// its key table says.
template <class T, class Parent>
class CAhsFamilyTemplateSaver : public Parent
{
    BASE_DECLARE_TYPE(CAhsFamilyTemplateSaver, Parent)
public:
    void Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer) override;
};

using CAhsTowerTemplateSaver = CAhsFamilyTemplateSaver<CTowerTemplate, CAhsTDActorFromDeckTemplateSaver>;
using CAhsObjectTemplateSaver = CAhsFamilyTemplateSaver<CDeckObjectTemplate, CAhsTDActorFromDeckTemplateSaver>;
using CAhsTowerProjectileTemplateSaver = CAhsFamilyTemplateSaver<CTowerProjectileTemplate, Engine::CResourceSaver>;
using CAhsCreepTemplateSaver = CAhsFamilyTemplateSaver<CCreepTemplate, CAhsTDActorTemplateSaver>;
using CAhsCowTemplateSaver = CAhsFamilyTemplateSaver<CCowTemplate, CAhsTDActorTemplateSaver>;
using CAhsGearTemplateSaver = CAhsFamilyTemplateSaver<CGearTemplate, CAhsTDActorTemplateSaver>;
using CAhsGraveTemplateSaver = CAhsFamilyTemplateSaver<CGraveTemplate, CAhsObstacleTemplateSaver>;
using CAhsBarneyTemplateSaver = CAhsFamilyTemplateSaver<CBarneyTemplate, CAhsTDActorTemplateSaver>;
using CAhsCrateTemplateSaver = CAhsFamilyTemplateSaver<CCrateTemplate, CAhsTDActorTemplateSaver>;
using CAhsZapperTemplateSaver = CAhsFamilyTemplateSaver<CZapperTemplate, CAhsTDActorTemplateSaver>;

extern template class CAhsFamilyTemplateSaver<CTowerTemplate, CAhsTDActorFromDeckTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CDeckObjectTemplate, CAhsTDActorFromDeckTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CTowerProjectileTemplate, Engine::CResourceSaver>;
extern template class CAhsFamilyTemplateSaver<CCreepTemplate, CAhsTDActorTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CCowTemplate, CAhsTDActorTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CGearTemplate, CAhsTDActorTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CGraveTemplate, CAhsObstacleTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CBarneyTemplate, CAhsTDActorTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CCrateTemplate, CAhsTDActorTemplateSaver>;
extern template class CAhsFamilyTemplateSaver<CZapperTemplate, CAhsTDActorTemplateSaver>;

// The factory of each family's saver, as the type table makes it.
using CAhsTDActorTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsTDActorTemplateSaver>;
using CAhsObstacleTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsObstacleTemplateSaver>;
using CAhsTowerTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsTowerTemplateSaver>;
using CAhsObjectTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsObjectTemplateSaver>;
using CAhsTowerProjectileTemplateSaverFactory =
    Engine::CResourceSaverFactoryOf<CAhsTowerProjectileTemplateSaver>;
using CAhsCreepTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsCreepTemplateSaver>;
using CAhsCowTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsCowTemplateSaver>;
using CAhsGearTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsGearTemplateSaver>;
using CAhsGraveTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsGraveTemplateSaver>;
using CAhsBarneyTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsBarneyTemplateSaver>;
using CAhsCrateTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsCrateTemplateSaver>;
using CAhsZapperTemplateSaverFactory = Engine::CResourceSaverFactoryOf<CAhsZapperTemplateSaver>;

// The template file types (ahs text with header, format version 1), one row
// per extension, in the game's registration order.
std::span<const Engine::CResourceTypeRow> GetTemplateLoaderRows();
std::span<const Engine::CResourceTypeRow> GetTemplateSaverRows();
} // namespace TD
