/*
 * Supplies shared direction and zero vectors as function-local statics, so other static
 * initializers may use them in any order. Equal values, such as XAxis and Right, are still
 * separate objects.
 */
#include "base/maths/Vector2.h"

const CFloat2& float2_Null()
{
    static CFloat2 s_Value(0.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_XAxis()
{
    static CFloat2 s_Value(1.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_YAxis()
{
    static CFloat2 s_Value(0.0f, 1.0f);
    return s_Value;
}

const CFloat2& float2_Right()
{
    static CFloat2 s_Value(1.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_Left()
{
    static CFloat2 s_Value(-1.0f, 0.0f);
    return s_Value;
}

const CFloat2& float2_Down()
{
    static CFloat2 s_Value(0.0f, 1.0f);
    return s_Value;
}

const CFloat2& float2_Up()
{
    static CFloat2 s_Value(0.0f, -1.0f);
    return s_Value;
}
