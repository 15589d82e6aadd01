#include "engine/resources/formats/AhsNode.h"

#include <new>
#include <utility>

#include "base/maths/MathsText.h"
#include "engine/resources/formats/AhsArena.h"

namespace Engine
{
namespace
{
// Each node is preceded by the arena it came from, null for the heap.
constexpr size_t kHeader = alignof(std::max_align_t);

void* WithHeader(void* _pMemory, CAhsArena* _pArena)
{
    *static_cast<CAhsArena**>(_pMemory) = _pArena;
    return static_cast<char*>(_pMemory) + kHeader;
}
} // namespace

void* CAhsNode::operator new(size_t _Size)
{
    return WithHeader(::operator new(_Size + kHeader), nullptr);
}

void* CAhsNode::operator new(size_t _Size, CAhsArena& _Arena)
{
    return WithHeader(_Arena.Allocate(_Size + kHeader), &_Arena);
}

void CAhsNode::operator delete(void* _pNode)
{
    if (_pNode == nullptr)
        return;
    void* pMemory = static_cast<char*>(_pNode) - kHeader;
    if (*static_cast<CAhsArena**>(pMemory) == nullptr)
        ::operator delete(pMemory);
}

void CAhsNode::operator delete(void* /*_pNode*/, CAhsArena& /*_Arena*/) {}

CAhsNode::CAhsNode() : m_ID("") {}

CAhsNode::CAhsNode(const Base::CString& _strName, const Base::CString& _strValue)
    : m_ID(_strName), m_strName(_strName), m_strValue(_strValue)
{
}

CAhsNode::CAhsNode(Base::CString&& _strName, Base::CString&& _strValue)
    : m_ID(_strName), m_strName(std::move(_strName)), m_strValue(std::move(_strValue))
{
}

CAhsNode::~CAhsNode()
{
    DestroyChildren();
}

void CAhsNode::SetName(const Base::CString& _strName)
{
    m_strName = _strName;
    m_ID = _strName;
}

void CAhsNode::SetValue(bool _bValue)
{
    m_strValue = _bValue ? "true" : "false";
}

void CAhsNode::SetValue(uint32_t _Value)
{
    m_strValue = Base::ConvertToString(_Value);
}

void CAhsNode::SetValue(float _fValue)
{
    m_strValue = Base::ConvertToString(_fValue);
}

void CAhsNode::SetValue(const CFloat2& _Value)
{
    m_strValue = Base::ConvertToString(_Value);
}

CFloat2 CAhsNode::GetValueAsFloat2() const
{
    return CFloat2::FromString(m_strValue);
}

CAhsNode* CAhsNode::AddChild(const Base::CString& _strName)
{
    CAhsNode* pChild = new CAhsNode();
    AddChildOnEnd(pChild);
    pChild->SetName(_strName);
    return pChild;
}

CAhsNode* CAhsNode::FindNode(const Base::CCRCString& _ID) const
{
    // Pre-order without recursion: trees built in code may be deep.
    const uint32_t Key = _ID.GetValue();
    const CAhsNode* pNode = GetFirstChild();
    while (pNode != nullptr)
    {
        if (pNode->m_ID.GetValue() == Key)
            return const_cast<CAhsNode*>(pNode);
        if (pNode->GetFirstChild() != nullptr)
        {
            pNode = pNode->GetFirstChild();
            continue;
        }
        while (pNode != this && pNode->GetNextSibling() == nullptr)
            pNode = pNode->GetParent();
        pNode = pNode == this ? nullptr : pNode->GetNextSibling();
    }
    return nullptr;
}

CAhsNode* CAhsNode::FindChild(const Base::CCRCString& _ID) const
{
    for (CAhsNode* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (pChild->m_ID.GetValue() == _ID.GetValue())
            return pChild;
    }
    return nullptr;
}
} // namespace Engine
