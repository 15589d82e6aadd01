// Arrays with asserted bounds: CArray grows, CFixedArray holds at most Size
// elements inline. A bad index is reported and answered with a scratch
// element, so nothing outside the storage is ever read or written.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "base/Assert.h"

namespace Base
{
template <class T>
class CArray
{
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    CArray() = default;
    CArray(std::initializer_list<T> _List) : m_Data(_List) {}

    size_t GetSize() const { return m_Data.size(); }
    bool IsEmpty() const { return m_Data.empty(); }
    void Reserve(size_t _Count) { m_Data.reserve(_Count); }
    void Clear() { m_Data.clear(); }

    void Add(const T& _Value) { m_Data.push_back(_Value); }
    void Add(T&& _Value) { m_Data.push_back(std::move(_Value)); }

    T& operator[](size_t _index)
    {
        if (_index < m_Data.size())
            return m_Data[_index];
        Assert(false, "_index < size", "", 0);
        return Scratch();
    }
    const T& operator[](size_t _index) const { return const_cast<CArray*>(this)->operator[](_index); }

    // Before the element at the index; at the size, appended.
    void Insert(size_t _index, T _Value)
    {
        if (_index > m_Data.size())
        {
            Assert(false, "_index <= size", "", 0);
            return;
        }
        m_Data.insert(m_Data.begin() + static_cast<std::ptrdiff_t>(_index), std::move(_Value));
    }

    void RemoveAt(size_t _index)
    {
        if (_index >= m_Data.size())
        {
            Assert(false, "_index < size", "", 0);
            return;
        }
        m_Data.erase(m_Data.begin() + static_cast<std::ptrdiff_t>(_index));
    }

    // Removes the first element equal to the value, if any.
    void Remove(const T& _Value)
    {
        for (size_t i = 0; i < m_Data.size(); ++i)
        {
            if (m_Data[i] == _Value)
            {
                RemoveAt(i);
                return;
            }
        }
    }

    bool DoesContain(const T& _Value) const
    {
        for (const T& Element : m_Data)
            if (Element == _Value)
                return true;
        return false;
    }

    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    T* GetData() { return m_Data.data(); }
    const T* GetData() const { return m_Data.data(); }
    bool operator==(const CArray& _Other) const { return m_Data == _Other.m_Data; }

private:
    static T& Scratch()
    {
        static T s_Scratch;
        s_Scratch = T();
        return s_Scratch;
    }

    std::vector<T> m_Data;
};

template <class T, size_t Size>
class CFixedArray
{
public:
    size_t GetSize() const { return m_Size; }
    static constexpr size_t GetCapacity() { return Size; }
    void Clear() { m_Size = 0; }

    // Reading checks the capacity and the count of elements in use.
    const T& operator[](size_t _index) const
    {
        if (_index >= Size)
        {
            Assert(false, "_index < Size", "", 0);
            return Scratch();
        }
        AssertMsg(_index < m_Size, "_index < m_Size", "Reading out of initialized array", "", 0);
        return m_Data[_index];
    }

    // Writing by index (the keyboard's key states) checks only the capacity.
    T& operator[](size_t _index)
    {
        if (_index >= Size)
        {
            Assert(false, "_index < Size", "", 0);
            return Scratch();
        }
        return m_Data[_index];
    }

    void Add(const T& _Value)
    {
        if (m_Size >= Size)
        {
            Assert(false, "m_Size < Size", "", 0);
            return;
        }
        m_Data[m_Size++] = _Value;
    }

private:
    static T& Scratch()
    {
        static T s_Scratch;
        s_Scratch = T();
        return s_Scratch;
    }

    T m_Data[Size] = {};
    size_t m_Size = 0;
};
} // namespace Base
