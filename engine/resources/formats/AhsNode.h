// One node of an ahs text tree: a name (with its CRC key for lookups), a
// value that is always text, and ordered children. Loaders find entries by
// key with FindNode; savers build trees with AddChild and SetValue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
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

    const Base::CString& GetName() const { return *m_pName; }
    // Updates the key as well, so nodes built by savers can be searched too.
    void SetName(const Base::CString& _strName);
    Base::CCRCString GetID() const;

    const Base::CString& GetValue() const { return *m_pValue; }
    void SetValue(const Base::CString& _strValue);
    void SetValue(const char* _szValue);
    void SetValue(bool _bValue);
    void SetValue(uint32_t _Value);
    void SetValue(float _fValue);
    // "x y".
    void SetValue(const CFloat2& _Value);
    CFloat2 GetValueAsFloat2() const;
    Base::CFileName GetValueAsFileName() const { return Base::CFileName(*m_pValue); }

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
    // kind is deleted the same way (an arena node's memory goes with its
    // arena). The deletion reads where the node came from before destroying
    // it, so no node carries a header in front of it.
    static void* operator new(size_t _Size);
    static void* operator new(size_t _Size, CAhsArena& _Arena);
    static void operator delete(CAhsNode* _pNode, std::destroying_delete_t);
    // Only for a constructor that throws.
    static void operator delete(void* _pNode);
    static void operator delete(void* _pNode, CAhsArena& _Arena);

    // A node the parser read, made in its document's arena straight from the
    // text's bytes; _NameHash is CAhsArena::HashName(_Name).
    static CAhsNode* CreateParsed(CAhsArena& _Arena, std::string_view _Name, uint32_t _NameHash,
                                  std::string_view _Value);
    // Before a document deletes its root: when every node below the root came
    // from the document's arena, the root lets them go without destroying
    // them one by one (their memory and their texts go with the arena), which
    // costs a fraction of unlinking and deleting each node. A tree that also
    // holds nodes from elsewhere is left whole, for the root's ordinary
    // deletion. Unless the tree changed after the parse, no node is touched.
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
    CAhsNode(SParsed, const Base::CString* _pName, uint32_t _Key, const Base::CString* _pValue);
    // The node's own value, to be changed (made first if the value is shared).
    Base::CString& OwnValue();
    // Back to the shared empty texts, freeing the node's own.
    void ReleaseOwnTexts();

    // The key and the flags come first, so they fill the padding at the end
    // of the tree links.
    uint32_t m_Key = 0;
    // Set on a document's root when its children end with the arena.
    bool m_bChildrenGoWithArena = false;
    // Whether the node's memory is an arena's.
    bool m_bInArena = false;
    // Whether a text is the node's own (from the heap) rather than shared: a
    // parsed node's texts are its arena's, and a node made without a text
    // has the shared empty one.
    bool m_bOwnName = false;
    bool m_bOwnValue = false;
    const Base::CString* m_pName;
    const Base::CString* m_pValue;
    // The arena of the document whose tree this node was parsed into (the
    // document's root included), else null.
    CAhsArena* m_pArena = nullptr;

    friend class CAhsDocument;
};
} // namespace Engine
