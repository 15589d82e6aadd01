// Shared by the tests of data types whose loaders request other files (skins,
// materials, cut-scenes, fonts): a running resource manager with the engine's
// registries, deferred loading on, and a stand-in texture type for "png" that
// needs no device. Requested files stay queued; nothing is read from disk.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/render/Texture.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeTable.h"
#include "tests/engine/resources/ResourceDataFixtures.h"

namespace ManagedDataFixtures
{
class CStandInTextureLoader : public Engine::CResourceLoader
{
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override
    {
        return Engine::GetResourceManager().GetNamedResource<Engine::CTexture>(_strName);
    }
    void Load(const Engine::CResourceHandle&, Base::CStreamReader&, uint32_t) override {}
};

// The engine's rows with "png" read by the stand-in.
inline std::span<const Engine::CResourceTypeRow> GetLoaderRows()
{
    static const std::vector<Engine::CResourceTypeRow> Rows = [] {
        std::vector<Engine::CResourceTypeRow> All;
        for (const Engine::CResourceTypeRow& Row : Engine::GetEngineLoaderTypes())
            if (std::string(Row.m_szExtension) != "png")
                All.push_back(Row);
        All.push_back({"png", Engine::ResourceEncoding::Binary, "", "png", 1, false,
                       Engine::kLoaderOf<CStandInTextureLoader>, nullptr});
        return All;
    }();
    return Rows;
}

class CManagedApplication : public ResourceDataFixtures::CDataApplication
{
public:
    void SetSize(int32_t _Width, int32_t _Height)
    {
        m_Width = _Width;
        m_Height = _Height;
    }
};

class CManagedDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_App.SetSize(1024, 768);
        m_App.m_Manager.SetLoaderManager(std::make_unique<Engine::CResourceLoaderManager>(GetLoaderRows()));
        ASSERT_TRUE(m_App.m_Manager.Init());
    }
    // Every handle a test kept must be gone by now: the shutdown treats a
    // resource still held as a leak.
    void TearDown() override { m_App.m_Manager.Shutdown(); }

    Engine::CResourceManager& Manager() { return m_App.m_Manager; }

    // The body (with the header of its type in front) read into the
    // resource; the loader's exceptions pass.
    void LoadInto(const Engine::CResourceHandle& _Resource, const char* _szExtension, const std::string& _strBody)
    {
        Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString(_szExtension));
        ASSERT_NE(pInfo, nullptr) << _szExtension;
        Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        Base::CStreamReader Reader(&File);
        pInfo->m_pLoader->LoadResource(_Resource, _Resource.GetResource()->GetName(), Reader, pInfo,
                                       Engine::ResourceCheck::CheckHeader, Base::CCRC32::Null(),
                                       static_cast<uint32_t>(File.GetSize()));
    }

    Engine::CResourceHandle Create(const char* _szExtension, const std::string& _strName)
    {
        Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString(_szExtension));
        EXPECT_NE(pInfo, nullptr) << _szExtension;
        return pInfo != nullptr ? pInfo->m_pLoader->CreateResource(_strName) : Engine::CResourceHandle();
    }

    Engine::CResourceHandle LoadBody(const char* _szExtension, const std::string& _strName,
                                     const std::string& _strBody)
    {
        Engine::CResourceHandle Resource = Create(_szExtension, _strName);
        if (Resource.IsValidHandle())
            LoadInto(Resource, _szExtension, _strBody);
        return Resource;
    }

    // The body the extension's saver writes, without the header.
    std::string SaveBody(const char* _szExtension, const Engine::CResourceHandle& _Resource)
    {
        Engine::CResourceInfo* pInfo = Manager().GetSaverManager()->FindInfo(Base::CCRCString(_szExtension));
        EXPECT_NE(pInfo, nullptr) << _szExtension;
        if (pInfo == nullptr)
            return "";
        Base::CBuffer Body;
        {
            Base::CStreamWriter Writer(&Body);
            pInfo->m_pSaver->Save(_Resource, Writer);
        }
        return std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    }

    CManagedApplication m_App;
};
} // namespace ManagedDataFixtures
