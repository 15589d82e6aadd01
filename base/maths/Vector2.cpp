#include "base/maths/Vector2.h"

const CFloat2& float2_Null()
{
    static const CFloat2 s_Value(0.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_XAxis()
{
    static const CFloat2 s_Value(1.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_YAxis()
{
    static const CFloat2 s_Value(0.0f, 1.0f);
    return s_Value;
}

const CFloat2& float2_Right()
{
    static const CFloat2 s_Value(1.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_Left()
{
    static const CFloat2 s_Value(-1.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_Down()
{
    static const CFloat2 s_Value(0.0f, 1.0f);
    return s_Value;
}

const CFloat2& float2_Up()
{
    static const CFloat2 s_Value(0.0f, -1.0f);
    return s_Value;
}
