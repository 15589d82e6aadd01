// Shared by the resource manager tests: a text resource type whose loader can
// ask for other files and spend time on a test clock, and an application
// whose manager registers that type beside the master file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeTable.h"

namespace ManagerFixtures
{
// What happened, in order: "load NAME" when a loader reads a file, "loaded
// NAME" when a resource's Loaded event fires.
std::vector<std::string>& Events();

// The test clock (milliseconds); each text load advances it by the cost.
uint64_t& ClockMilliseconds();
uint64_t& LoadCostMilliseconds();
void InstallClock();
void RemoveClock();

// The body's lines "dep NAME" are requested during the load; the handles
// are kept. "throw" makes the load fail.
class CTextResource : public Engine::IResource
{
    BASE_DECLARE_TYPE(CTextResource, Engine::IResource)
public:
    CTextResource();
    ~CTextResource() override;

    std::string m_strText;
    std::vector<Engine::CResourceHandle> m_Dependencies;
    int m_iLoadCount = 0;
    std::unique_ptr<Base::CStreamReader> m_pStreamReader;

private:
    class CLoadedSubscriber : public Base::CEventSubscriber<void()>
    {
    public:
        explicit CLoadedSubscriber(CTextResource* _pOwner) : m_pOwner(_pOwner) {}
        void Call() override;

    private:
        CTextResource* m_pOwner;
    };
    CLoadedSubscriber m_Subscriber;
};

class CTextLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CTextLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
    // Keeps the stream it is given, as sounds do.
    void Stream(const Engine::CResourceHandle& _Resource, Base::CStream* _pStream) override;
};

class CTextSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CTextSaver, Engine::CResourceSaver)
public:
    // "throw" as text makes the save fail half-way.
    void Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

// "ahstext" (with header), "txt" (without), "bhsmasterfile"; "nol" has an
// entry without loader.
std::span<const Engine::CResourceTypeRow> GetTestLoaderRows();
std::span<const Engine::CResourceTypeRow> GetTestSaverRows();

class CTestApplication : public Engine::CApplication
{
public:
    CTestApplication();
    ~CTestApplication() override;
    Engine::CResourceManager& Manager() { return *m_pResourceManager; }
    // Shuts the manager down (once) before it is deleted.
    void ShutdownManager();

private:
    bool m_bShutdown = false;
};

// Writes a file with the type's header (when it has one) and the text as body.
void WriteFile(const std::string& _strPath, const std::string& _strText, bool _bHeader,
               long long _DataCRC = -1);
std::string ReadWholeFile(const std::string& _strPath);
} // namespace ManagerFixtures
