#include "engine/resources/formats/AhsNode.h"

#include "base/maths/MathsText.h"

namespace Engine
{
CAhsNode::CAhsNode() : m_ID("") {}

CAhsNode::CAhsNode(const Base::CString& _strName, const Base::CString& _strValue)
    : m_ID(_strName), m_strName(_strName), m_strValue(_strValue)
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
