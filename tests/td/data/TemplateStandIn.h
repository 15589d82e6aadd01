// Stand-ins for the actor template files a level names, for the level tests
// and benchmark that need templates without their content: any body loads
// into an empty template of its family, and the loads are recorded in order.
#pragma once

#include <string>
#include <vector>

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/ResourceTypeTable.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TemplateStandIn
{
// The stand-in files in the order their loads ran.
inline std::vector<std::string>& Loads()
{
    static std::vector<std::string> s_Loads;
    return s_Loads;
}

// Each file type makes a resource of the family its level key expects.
template <class T>
class CLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override
    {
        return Engine::CreateNamedResource<T>(_strName);
    }
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader&, uint32_t) override
    {
        Loads().push_back(_Resource.GetResource()->GetName());
    }
};

template <class T> constexpr auto kLoaderOf = Engine::kLoaderOf<CLoader<T>>;
} // namespace TemplateStandIn
