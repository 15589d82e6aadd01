// A ready-made tree node carrying one value, for trees whose elements are not
// nodes themselves (actors, renderables, GUI commands, names, matrices). A
// pointer value is never owned by the node.
#pragma once

#include "base/Node.h"

namespace Base
{
template <class T>
class CDataNode : public CNode<CDataNode<T>>
{
    using NodeBase = CNode<CDataNode<T>>;
    BASE_DECLARE_TYPE(CDataNode, NodeBase)

public:
    // A pointer starts null for the creator to fill (an actor stores itself);
    // a value starts default-constructed.
    CDataNode() = default;
    explicit CDataNode(const T& _Data) : m_Data(_Data) {}

    T m_Data{};
};
} // namespace Base
