// The program's own run-time type identity: every class that takes part
// answers GetType and IsTypeOf from a per-class static address, so checked
// casts cost one virtual call and a few pointer comparisons, never RTTI.
#pragma once

namespace Base
{
class CTypeID
{
public:
    constexpr explicit CTypeID(const void* _pTag = nullptr) : m_pTag(_pTag) {}
    constexpr bool operator==(const CTypeID& _Other) const { return m_pTag == _Other.m_pTag; }
    constexpr bool operator!=(const CTypeID& _Other) const { return m_pTag != _Other.m_pTag; }
    constexpr const void* GetTag() const { return m_pTag; }

private:
    const void* m_pTag;
};

template <class T>
struct CTypeInfo
{
    static CTypeID GetID() { return T::GetStaticType(); }
};

// Reports a failed checked cast and ends the program (fatal case).
[[noreturn]] void ReportBadCast();

// Null in, null out without a report. A non-null object of another class gives
// null, and with _bAssertIfNULL the failure is fatal.
template <class T, class U>
T* DynamicCast(U* _pObject, bool _bAssertIfNULL = false)
{
    if (_pObject == nullptr)
        return nullptr;
    if (_pObject->IsTypeOf(CTypeInfo<T>::GetID()))
        return static_cast<T*>(_pObject);
    if (_bAssertIfNULL)
        ReportBadCast();
    return nullptr;
}

template <class T, class U>
const T* DynamicCast(const U* _pObject, bool _bAssertIfNULL = false)
{
    return DynamicCast<T>(const_cast<U*>(_pObject), _bAssertIfNULL);
}
} // namespace Base

// A class that answers only its own id.
#define BASE_DECLARE_ROOT_TYPE(_Class)                                                             \
public:                                                                                            \
    static ::Base::CTypeID GetStaticType()                                                         \
    {                                                                                              \
        static const char s_Tag = 0;                                                               \
        return ::Base::CTypeID(&s_Tag);                                                            \
    }                                                                                              \
    virtual ::Base::CTypeID GetType() const { return GetStaticType(); }                            \
    virtual bool IsTypeOf(::Base::CTypeID _Id) const { return _Id == GetStaticType(); }            \
                                                                                                   \
private:

// A class that answers its own id and whatever its identity parent answers.
#define BASE_DECLARE_TYPE(_Class, _Parent)                                                         \
public:                                                                                            \
    static ::Base::CTypeID GetStaticType()                                                         \
    {                                                                                              \
        static const char s_Tag = 0;                                                               \
        return ::Base::CTypeID(&s_Tag);                                                            \
    }                                                                                              \
    virtual ::Base::CTypeID GetType() const { return GetStaticType(); }                            \
    virtual bool IsTypeOf(::Base::CTypeID _Id) const                                               \
    {                                                                                              \
        return _Id == GetStaticType() || _Parent::IsTypeOf(_Id);                                   \
    }                                                                                              \
                                                                                                   \
private:

// A class with two identity parents (a reader or writer implementing both the
// text and the binary interface).
#define BASE_DECLARE_TYPE2(_Class, _Parent1, _Parent2)                                            \
public:                                                                                            \
    static ::Base::CTypeID GetStaticType()                                                         \
    {                                                                                              \
        static const char s_Tag = 0;                                                               \
        return ::Base::CTypeID(&s_Tag);                                                            \
    }                                                                                              \
    ::Base::CTypeID GetType() const override { return GetStaticType(); }                          \
    bool IsTypeOf(::Base::CTypeID _Id) const override                                              \
    {                                                                                              \
        return _Id == GetStaticType() || _Parent1::IsTypeOf(_Id) || _Parent2::IsTypeOf(_Id);       \
    }                                                                                              \
                                                                                                   \
private:
