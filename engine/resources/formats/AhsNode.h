// One node of an ahs text tree: a name (with its CRC key for lookups), a
// value that is always text, and ordered children. Loaders find entries by
// key with FindNode; savers build trees with AddChild and SetValue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/CRC32.h"
#include "base/FileName.h"
#include "base/Node.h"
#include "base/String.h"
#include "base/maths/Vector2.h"

namespace Engine
{
class CAhsArena;

class CAhsNode final : public Base::CNode<CAhsNode>
{
    BASE_DECLARE_TYPE(CAhsNode, Base::CNode<CAhsNode>)
public:
    CAhsNode();
    CAhsNode(const Base::CString& _strName, const Base::CString& _strValue);
    CAhsNode(Base::CString&& _strName, Base::CString&& _strValue);
    // A parent owns its children: the whole subtree goes with it.
    virtual ~CAhsNode();

    const Base::CString& GetName() const { return m_strName; }
    // Updates the key as well, so nodes built by savers can be searched too.
    void SetName(const Base::CString& _strName);
    const Base::CCRCString& GetID() const { return m_ID; }

    const Base::CString& GetValue() const { return m_strValue; }
    void SetValue(const Base::CString& _strValue);
    void SetValue(const char* _szValue);
    void SetValue(bool _bValue);
    void SetValue(uint32_t _Value);
    void SetValue(float _fValue);
    // "x y".
    void SetValue(const CFloat2& _Value);
    CFloat2 GetValueAsFloat2() const;
    Base::CFileName GetValueAsFileName() const { return Base::CFileName(m_strValue); }

    // Appends a new last child with that name and an empty value.
    CAhsNode* AddChild(const Base::CString& _strName);

    // Depth first over the descendants (not this node): a child's subtree is
    // searched before the child's next sibling. Null when nothing matches.
    CAhsNode* FindNode(const Base::CCRCString& _ID) const;
    CAhsNode* FindNode(const Base::CString& _strName) const
    {
        return FindNode(Base::CCRCString(_strName));
    }
    CAhsNode* FindNode(const char* _szName) const { return FindNode(Base::CCRCString(_szName)); }
    // The first direct child with that key.
    CAhsNode* FindChild(const Base::CCRCString& _ID) const;

    // Nodes come from the heap, or from a document's arena when parsed; either
    // kind is deleted the same way (an arena node's memory goes with its arena).
    static void* operator new(size_t _Size);
    static void* operator new(size_t _Size, CAhsArena& _Arena);
    static void operator delete(void* _pNode);
    static void operator delete(void* _pNode, CAhsArena& _Arena);

    // A node the parser read, made in its document's arena straight from the
    // text's bytes.
    static CAhsNode* CreateParsed(CAhsArena& _Arena, std::string_view _Name,
                                  std::string_view _Value);
    // Before a document deletes its root: when every node below the root came
    // from the document's arena, their texts are freed and the root lets them
    // go without destroying them one by one (their memory goes with the
    // arena), which costs a fraction of unlinking and deleting each node. A
    // tree that also holds nodes from elsewhere is left whole, for the root's
    // ordinary deletion. Unless the tree changed after the parse, only the
    // nodes the arena noted are touched.
    static void ReleaseArenaTree(CAhsNode* _pRoot, CAhsArena& _Arena);

protected:
    // Changes to a parsed tree's shape are noted in its arena.
    void OnChildAdded(CAhsNode* _pChild) override;
    void OnChildRemoved(CAhsNode* _pChild) override;

private:
    // Notes in the node's arena, if it has one, that the parsed tree changed.
    void NoteChange();

    struct SParsed
    {
    };
    CAhsNode(SParsed, std::string_view _Name, std::string_view _Value);

    // Set on a document's root when its children end with the arena. First,
    // so it fills the padding at the end of the tree links.
    bool m_bChildrenGoWithArena = false;
    Base::CCRCString m_ID;
    Base::CString m_strName;
    Base::CString m_strValue;
    // The arena of the document whose tree this node was parsed into (the
    // document's root included), else null.
    CAhsArena* m_pArena = nullptr;

    friend class CAhsDocument;
};
} // namespace Engine
