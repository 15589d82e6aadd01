/*
 * Stores each node's name and value either as heap strings of its own or as borrowed shared ones,
 * and keeps track of whether a parsed tree is still as the parser made it. CreateParsed builds
 * nodes in the arena with the arena's texts; a setter swaps a borrowed text for an owned one
 * before changing it. Setters and child hooks note such changes in the arena. ReleaseArenaTree,
 * which has to run before the root is deleted, uses that note to decide whether the destructor may
 * skip the children.
 */
#include "engine/resources/formats/AhsNode.h"

#include <new>
#include <utility>

#include "base/maths/MathsText.h"
#include "engine/resources/formats/AhsArena.h"

namespace Engine
{
namespace
{
// A CCRCString holding a key computed elsewhere.
class CKey : public Base::CCRCString
{
public:
    explicit CKey(uint32_t _Key) { m_Value = _Key; }
};
} // namespace

void* CAhsNode::operator new(size_t _Size)
{
    return ::operator new(_Size);
}

void* CAhsNode::operator new(size_t _Size, CAhsArena& _Arena)
{
    return _Arena.Allocate(_Size);
}

// This form of delete receives a node that is still alive, so it has to run the destructor itself.
// The flag is copied first because the node may not be read once it is destroyed.
void CAhsNode::operator delete(CAhsNode* _pNode, std::destroying_delete_t)
{
    const bool bInArena = _pNode->m_bInArena;
    _pNode->~CAhsNode();
    if (!bInArena)
        ::operator delete(_pNode);
}

void CAhsNode::operator delete(void* _pNode)
{
    ::operator delete(_pNode);
}

void CAhsNode::operator delete(void* /*_pNode*/, CAhsArena& /*_Arena*/)
{
}

CAhsNode::CAhsNode() : m_pName(&Base::CString::GetEmpty()), m_pValue(&Base::CString::GetEmpty())
{
}

CAhsNode::CAhsNode(const Base::CString& _strName, const Base::CString& _strValue)
    : m_Key(Base::CCRC32::Compute(_strName.data(), _strName.size())), m_bOwnName(true),
      m_bOwnValue(true), m_pName(new Base::CString(_strName)),
      m_pValue(new Base::CString(_strValue))
{
}

// Members are initialised in the order the class declares them, so m_Key hashes the name before
// the move takes its contents. Declaring m_Key after m_pName would hash a moved-from string.
CAhsNode::CAhsNode(Base::CString&& _strName, Base::CString&& _strValue)
    : m_Key(Base::CCRC32::Compute(_strName.data(), _strName.size())), m_bOwnName(true),
      m_bOwnValue(true), m_pName(new Base::CString(std::move(_strName))),
      m_pValue(new Base::CString(std::move(_strValue)))
{
}

// Both own-text flags stay false, so the destructor never frees these borrowed strings.
CAhsNode::CAhsNode(SParsed, const Base::CString* _pName, uint32_t _Key,
                   const Base::CString* _pValue)
    : m_Key(_Key), m_bInArena(true), m_pName(_pName), m_pValue(_pValue)
{
}

CAhsNode* CAhsNode::CreateParsed(CAhsArena& _Arena, std::string_view _Name, uint32_t _NameHash,
                                 std::string_view _Value)
{
    // GetName fills in the lookup key through its last argument; _NameHash only serves the arena
    // and is not kept in the node.
    uint32_t Key = 0;
    const Base::CString* pName = _Arena.GetName(_Name, _NameHash, &Key);
    const Base::CString* pValue = _Arena.GetValue(_Value);
    CAhsNode* pNode = new (_Arena) CAhsNode(SParsed(), pName, Key, pValue);
    pNode->m_pArena = &_Arena;
    return pNode;
}

Base::CCRCString CAhsNode::GetID() const
{
    return CKey(m_Key);
}

// Parent and child share one arena while the parser attaches its nodes, so nothing is noted then.
// A heap node, whose arena is null, or a node of another document differs and is noted.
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
    // Setters and hooks note every change, so without a note no node below the root can hold a
    // heap text, and the walk is not needed.
    if (!_Arena.HasTreeChanged())
    {
        // Every node below the root is the parser's, as the parser made it.
        _pRoot->m_bChildrenGoWithArena = true;
        return;
    }
    bool bOnlyArena = true;
    _pRoot->VisitPreOrder(
        [&](CAhsNode* _pNode)
        {
            if (_pNode == _pRoot)
                return true;
            // One foreign node settles the matter: all children are then destroyed one by one.
            // Nodes already visited have lost their texts but can still be deleted normally.
            if (_pNode->m_pArena != &_Arena)
            {
                bOnlyArena = false;
                return false;
            }
            // Shared texts are harmless should the nodes be deleted after all.
            _pNode->ReleaseOwnTexts();
            return true;
        });
    _pRoot->m_bChildrenGoWithArena = bOnlyArena;
}

CAhsNode::~CAhsNode()
{
    // With the flag set, the destructors of the children never run, so any heap text they still
    // held would leak. That is why ReleaseArenaTree frees those texts beforehand.
    if (!m_bChildrenGoWithArena)
        DestroyChildren();
    ReleaseOwnTexts();
}

void CAhsNode::ReleaseOwnTexts()
{
    if (m_bOwnName)
        delete m_pName;
    if (m_bOwnValue)
        delete m_pValue;
    // Pointing back to the shared empty string keeps both pointers non-null and lets the
    // destructor call this again without freeing twice. The key is left as it was.
    m_pName = &Base::CString::GetEmpty();
    m_pValue = &Base::CString::GetEmpty();
    m_bOwnName = false;
    m_bOwnValue = false;
}

// A borrowed value is not copied: the new string starts empty, which suits the setters because
// each one replaces the whole text. A caller that wanted to append would lose the old value.
Base::CString& CAhsNode::OwnValue()
{
    NoteChange();
    if (!m_bOwnValue)
    {
        m_pValue = new Base::CString();
        m_bOwnValue = true;
    }
    // Made by this node, so it may be changed.
    return *const_cast<Base::CString*>(m_pValue);
}

void CAhsNode::SetName(const Base::CString& _strName)
{
    NoteChange();
    if (m_bOwnName)
        *const_cast<Base::CString*>(m_pName) = _strName;
    else
    {
        m_pName = new Base::CString(_strName);
        m_bOwnName = true;
    }
    // Searches compare keys and not names, so the key has to follow each change of name.
    m_Key = Base::CCRC32::Compute(_strName.data(), _strName.size());
}

void CAhsNode::SetValue(const Base::CString& _strValue)
{
    OwnValue() = _strValue;
}

// Without this overload a string literal would convert to bool in preference to CString, and the
// value would become "true".
void CAhsNode::SetValue(const char* _szValue)
{
    OwnValue() = _szValue;
}

void CAhsNode::SetValue(bool _bValue)
{
    OwnValue() = _bValue ? "true" : "false";
}

void CAhsNode::SetValue(uint32_t _Value)
{
    OwnValue() = Base::ConvertToString(_Value);
}

void CAhsNode::SetValue(float _fValue)
{
    OwnValue() = Base::ConvertToString(_fValue);
}

void CAhsNode::SetValue(const CFloat2& _Value)
{
    OwnValue() = Base::ConvertToString(_Value);
}

CFloat2 CAhsNode::GetValueAsFloat2() const
{
    return CFloat2::FromString(*m_pValue);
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
        // Only the 32-bit keys are compared, so two names with the same CRC cannot be told apart
        // and the first in order wins.
        if (pNode->m_Key == Key)
            return const_cast<CAhsNode*>(pNode);
        if (pNode->GetFirstChild() != nullptr)
        {
            pNode = pNode->GetFirstChild();
            continue;
        }
        // Climbs until an ancestor has a next sibling. With children A (holding B) and C, the
        // search goes from B up to A and on to C, then from C up to this node, where it ends.
        // Testing for this node first keeps the search out of its own siblings.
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
        if (pChild->m_Key == _ID.GetValue())
            return pChild;
    }
    return nullptr;
}
} // namespace Engine
