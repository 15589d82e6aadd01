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

const size_t kInPlace = Base::CString().capacity();

// Frees a text's memory unless it is held in place.
void FreeText(Base::CString& _strText)
{
    if (_strText.capacity() > kInPlace)
        Base::CString().swap(_strText);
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

void CAhsNode::operator delete(void* /*_pNode*/, CAhsArena& /*_Arena*/)
{
}

CAhsNode::CAhsNode() : m_ID("")
{
}

CAhsNode::CAhsNode(const Base::CString& _strName, const Base::CString& _strValue)
    : m_ID(_strName), m_strName(_strName), m_strValue(_strValue)
{
}

CAhsNode::CAhsNode(Base::CString&& _strName, Base::CString&& _strValue)
    : m_ID(_strName), m_strName(std::move(_strName)), m_strValue(std::move(_strValue))
{
}

CAhsNode::CAhsNode(SParsed, std::string_view _Name, std::string_view _Value)
    : m_strName(_Name), m_strValue(_Value)
{
    m_ID = m_strName;
}

CAhsNode* CAhsNode::CreateParsed(CAhsArena& _Arena, std::string_view _Name, std::string_view _Value)
{
    CAhsNode* pNode = new (_Arena) CAhsNode(SParsed(), _Name, _Value);
    pNode->m_pArena = &_Arena;
    if (_Name.size() > kInPlace || _Value.size() > kInPlace)
        _Arena.NoteOutsideTexts(pNode);
    return pNode;
}

void CAhsNode::OnChildAdded(CAhsNode* _pChild)
{
    // A node from elsewhere in a document's tree must be destroyed properly.
    if (m_pArena != nullptr && _pChild->m_pArena != m_pArena)
        m_pArena->NoteTreeChanged();
}

void CAhsNode::OnChildRemoved(CAhsNode* _pChild)
{
    // Where a parsed node goes from here is unknown.
    if (_pChild->m_pArena != nullptr)
        _pChild->m_pArena->NoteTreeChanged();
}

void CAhsNode::NoteChange()
{
    // The root destroys its own texts; every other node of a document's tree
    // has a parent (one that left it was noted when it left).
    if (m_pArena != nullptr && GetParent() != nullptr)
        m_pArena->NoteTreeChanged();
}

void CAhsNode::ReleaseArenaTree(CAhsNode* _pRoot, CAhsArena& _Arena)
{
    if (_pRoot->GetFirstChild() == nullptr)
        return;
    if (!_Arena.HasTreeChanged())
    {
        // Every node below the root is the parser's, as the parser made it.
        // The nodes are far apart in memory: each is asked for a few turns
        // before it is reached, so the waits for memory overlap.
        const std::vector<CAhsNode*>& Owners = _Arena.GetTextOwners();
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < Owners.size(); ++i)
        {
            if (i + kAhead < Owners.size())
            {
                __builtin_prefetch(&Owners[i + kAhead]->m_strName, 1);
                __builtin_prefetch(&Owners[i + kAhead]->m_strValue, 1);
            }
            FreeText(Owners[i]->m_strName);
            FreeText(Owners[i]->m_strValue);
        }
        _pRoot->m_bChildrenGoWithArena = true;
        return;
    }
    bool bOnlyArena = true;
    _pRoot->VisitPreOrder(
        [&](CAhsNode* _pNode)
        {
            if (_pNode == _pRoot)
                return true;
            if (_pNode->m_pArena != &_Arena)
            {
                bOnlyArena = false;
                return false;
            }
            // Emptied texts are harmless should the nodes be deleted after all.
            FreeText(_pNode->m_strName);
            FreeText(_pNode->m_strValue);
            return true;
        });
    _pRoot->m_bChildrenGoWithArena = bOnlyArena;
}

CAhsNode::~CAhsNode()
{
    if (!m_bChildrenGoWithArena)
        DestroyChildren();
}

void CAhsNode::SetName(const Base::CString& _strName)
{
    NoteChange();
    m_strName = _strName;
    m_ID = _strName;
}

void CAhsNode::SetValue(const Base::CString& _strValue)
{
    NoteChange();
    m_strValue = _strValue;
}

void CAhsNode::SetValue(const char* _szValue)
{
    NoteChange();
    m_strValue = _szValue;
}

void CAhsNode::SetValue(bool _bValue)
{
    NoteChange();
    m_strValue = _bValue ? "true" : "false";
}

void CAhsNode::SetValue(uint32_t _Value)
{
    NoteChange();
    m_strValue = Base::ConvertToString(_Value);
}

void CAhsNode::SetValue(float _fValue)
{
    NoteChange();
    m_strValue = Base::ConvertToString(_fValue);
}

void CAhsNode::SetValue(const CFloat2& _Value)
{
    NoteChange();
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
