// An application with a resource manager and a running animation player,
// and builders for controller data, skin data and animations made in code.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/data/SkinData.h"
#include "tests/support/AnimationHostApplication.h"
#include "tests/support/TestSupport.h"

namespace AnimationTest
{
using CTestApplication = TestSupport::CAnimationHostApplication;

inline Maths::CTransformation Translation(float _x, float _y)
{
    Maths::CTransformation Result;
    Result.SetTranslationMatrix(CFloat3(_x, _y, 0.0f));
    return Result;
}

// A quarter turn written with exact zeros and ones, then a translation.
inline Maths::CTransformation QuarterTurn(float _x, float _y)
{
    // Row by row, for row vectors: (1, 0) goes to (0, 1) and (0, 1) to (-1, 0). Sines and cosines
    // of a rounded angle would leave small remainders in place of the zeros.
    const float afValues[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, _x, _y, 0, 1};
    return Maths::CTransformation(afValues);
}

// One joint for BuildSkeleton: its full path, with parts separated by slashes, and its
// transformation relative to the parent.
struct CJointSpec
{
    const char* m_szName;
    Maths::CTransformation m_Local;
};

// Joints given parent first: each goes below the joint whose name is its
// own without the last part, or below the root.
inline void BuildSkeleton(Engine::CSkeleton& _Skeleton, std::initializer_list<CJointSpec> _Joints)
{
    for (const CJointSpec& Spec : _Joints)
    {
        const Base::CHierarchicalName Name(Spec.m_szName);
        Engine::CJoint* pParent = _Skeleton.GetRoot();
        const std::string strName = Spec.m_szName;
        const size_t uSlash = strName.rfind('/');
        // For "a/b/c" the parent is looked up as "a/b"; a name without a slash, such as "a", stays
        // below the root.
        if (uSlash != std::string::npos)
            pParent = _Skeleton.GetRoot()->FindJointByPath(Base::CHierarchicalName(strName.substr(0, uSlash)));
        // The parent must already be in the skeleton, which is why the list order matters: "a" has
        // to come before "a/b".
        EXPECT_NE(pParent, nullptr) << Spec.m_szName;
        Engine::CJoint* pJoint = pParent->CreateChild();
        // The joint gets the whole path as its name, not just the last part.
        pJoint->SetName(Name);
        pJoint->SetLocalTransformation(Spec.m_Local);
    }
}

// One animation key: the joint it belongs to by path, its time, and the transformation and colour
// at that time. The colour may be left out and is then all ones.
struct CKeySpec
{
    float m_fTime;
    const char* m_szJoint;
    Maths::CTransformation m_Transformation;
    CColor m_Color = CColor(1.0f, 1.0f, 1.0f, 1.0f);
};

// One animation message with its time, type, text parameters and a resource handle, which stays
// default-constructed when the test gives none.
struct CMessageSpec
{
    float m_fTime;
    int32_t m_TypeID;
    std::vector<std::string> m_Params;
    Engine::CResourceHandle m_Resource;
};

// Base class for tests that need resources and animations without files. The builders ask the
// application's manager for a resource by name, fill it in and mark it as loaded, so a test gets
// back a handle it can use at once.
class AnimationFixture : public ::testing::Test
{
protected:
    Engine::CTypedResourceHandle<Engine::CCompositeControllerData> MakeControllerData(
        const char* _szName, std::initializer_list<CJointSpec> _Joints, bool _bLoaded = true)
    {
        auto Data = m_App.m_Manager.GetNamedResource<Engine::CCompositeControllerData>(_szName);
        BuildSkeleton(*Data->GetSkeleton(), _Joints);
        // Passing false leaves the data filled but not marked as loaded, for tests of that state.
        if (_bLoaded)
            Data->SetLoaded();
        return Data;
    }

    Engine::CTypedResourceHandle<Engine::CAnimation> MakeAnimation(const char* _szName, float _fLength,
                                                                    std::initializer_list<CKeySpec> _Keys,
                                                                    std::initializer_list<CMessageSpec> _Messages = {})
    {
        auto Animation = m_App.m_Manager.GetNamedResource<Engine::CAnimation>(_szName);
        Animation->SetLength(_fLength);
        // Keys are added in the order given, without sorting by time, so the test decides the
        // order in which AddKey sees them.
        for (const CKeySpec& Spec : _Keys)
        {
            Engine::CAnimationKey Key;
            Key.m_fTime = Spec.m_fTime;
            Key.m_JointName = Base::CHierarchicalName(Spec.m_szJoint);
            Key.m_Transformation = Spec.m_Transformation;
            Key.m_Color = Spec.m_Color;
            Animation->AddKey(Key);
        }
        AddMessages(*Animation, _Messages);
        // Marked as loaded last, when the length, keys and messages are all in place.
        Animation->SetLoaded();
        return Animation;
    }

    // A template so that the messages may come from an initializer list, as in MakeAnimation, or
    // from another container such as a vector.
    template <class TSpecs>
    static void AddMessages(Engine::CAnimation& _Animation, const TSpecs& _Messages)
    {
        for (const CMessageSpec& Spec : _Messages)
        {
            Engine::CAnimationMessage Message;
            Message.m_fTime = Spec.m_fTime;
            Message.m_TypeID = Spec.m_TypeID;
            for (const std::string& strParam : Spec.m_Params)
                Message.m_ParamArray.Add(Base::CString(strParam));
            Message.m_ResourceUsed = Spec.m_Resource;
            _Animation.AddMessage(Message);
        }
    }

    // Declared first: reports made while the rest is torn down are caught too.
    TestSupport::CAssertionRecorder m_Reports;
    CTestApplication m_App;
};
} // namespace AnimationTest
