// Copies of a finished frame to the window: never a rectangle outside the
// back buffer the driver draws into, whatever the window's size did, and the
// whole frame swapped while the sizes disagree. And the software
// rasteriser's thread count: none of its own unless the user named one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/Context.h"

namespace
{
using Platform::GL::CContext;
using SSize = CContext::SSize;

struct SCopyCase
{
    const char* m_szName;
    std::vector<int32_t> m_Rects;
    SSize m_Frame;
    SSize m_Window;
    SSize m_Buffer;
    bool m_bRefused;
    bool m_bSwap;
    std::vector<int32_t> m_Copied;
};

TEST(ContextCopy, RectanglesStayInsideTheBufferAndSizeChangesSwapTheWholeFrame)
{
    const SSize Small{1024, 768};
    const SSize Large{1920, 1080};
    const SCopyCase Cases[] = {
        {"a redrawn area", {10, 20, 100, 50}, Small, Small, Small, false, false, {10, 20, 100, 50}},
        {"the whole frame", {}, Small, Small, Small, false, false, {0, 0, 1024, 768}},
        {"an area over the edges", {-5, 700, 2000, 200}, Small, Small, Small, false, false, {0, 700, 1024, 68}},
        {"an area outside", {1024, 0, 10, 10}, Small, Small, Small, false, false, {}},
        {"two areas, one outside", {0, 0, 8, 8, 0, 800, 8, 8}, Small, Small, Small, false, false, {0, 0, 8, 8}},
        // Full screen asked: the frame is drawn for the desktop, the window
        // and the driver's buffer are still the window's.
        {"a frame for a new size", {}, Large, Small, Small, false, true, {}},
        // The window has grown; the driver has not looked since.
        {"a buffer behind the window", {0, 0, 1920, 1080}, Large, Large, Small, false, true, {}},
        {"a buffer not measured yet", {}, Small, Small, SSize{}, false, true, {}},
        {"a copy the display refused", {0, 0, 8, 8}, Small, Small, Small, true, true, {}},
    };
    for (const SCopyCase& Case : Cases)
    {
        const CContext::SCopyPlan Plan =
            CContext::PlanCopy(Case.m_Rects.data(), uint32_t(Case.m_Rects.size() / 4), Case.m_Frame, Case.m_Window,
                               Case.m_Buffer, Case.m_bRefused);
        EXPECT_EQ(Plan.m_bSwap, Case.m_bSwap) << Case.m_szName;
        EXPECT_EQ(Plan.m_Rects, Case.m_Copied) << Case.m_szName;
    }
}

TEST(ContextAttributes, TheSoftwareRasterisersThreadCountIsNoneUnlessTheUserNamedOne)
{
    const char* szName = "LP_NUM_THREADS";
    const char* szBefore = std::getenv(szName);
    const std::optional<std::string> Before = szBefore != nullptr ? std::optional<std::string>(szBefore) : std::nullopt;
    struct SCase
    {
        const char* m_szSet;
        const char* m_szAfter;
    };
    const SCase Cases[] = {{nullptr, "0"}, {"3", "3"}};
    for (const SCase& Case : Cases)
    {
        if (Case.m_szSet != nullptr)
            setenv(szName, Case.m_szSet, 1);
        else
            unsetenv(szName);
        CContext::SetWindowAttributes();
        const char* szAfter = std::getenv(szName);
        ASSERT_NE(szAfter, nullptr) << (Case.m_szSet != nullptr ? Case.m_szSet : "unset");
        EXPECT_STREQ(szAfter, Case.m_szAfter) << (Case.m_szSet != nullptr ? Case.m_szSet : "unset");
    }
    if (Before)
        setenv(szName, Before->c_str(), 1);
    else
        unsetenv(szName);
}
} // namespace
