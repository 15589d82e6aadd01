/*
 * Draws the built-in grey texture pixel by pixel and cuts it into named materials. The constructor
 * creates the texture, fills it from BuildPixels and then points one material per row of
 * kMaterials at its rectangle; GetMaterial later searches the list built there. The table and the
 * drawing coordinates in BuildPixels describe the same layout separately, so a shape that moves in
 * one must move in the other.
 */
#include "gui/style/DefaultStyleManager.h"

#include <cmath>
#include <cstdint>

#include "engine/render/Texture.h"
#include "engine/resources/ResourceManager.h"
#include "gui/style/Style.h"

namespace GUI
{
namespace
{
const char* const kTextureName = "DefaultStyleTexture";

// Edges in texels, with the maximum exclusive: 0, 8, 15, 23 covers columns 0 to 14 and rows 8 to
// 22, exactly the square of the first ring. The canvas's Fill, in contrast, includes its maximum.
struct CMaterialRect
{
    const char* m_szName;
    float m_fMinX, m_fMinY, m_fMaxX, m_fMaxY;
};

const CMaterialRect kMaterials[] = {
    {"DefaultStyleUnselectedImage", 0, 8, 15, 23},
    {"DefaultStyleSelectedImage", 14, 8, 29, 23},
    {"DefaultStyleUncheckedImage", 0, 23, 15, 39},
    {"DefaultStyleCheckedImage", 15, 23, 30, 39},
    {"DefaultGray", 0, 4, 2, 6},
    {"DefaultMaterial", 0, 8, 1, 9},
    {"DefaultTexture", 0, 0, 64, 64},
};

// The grey levels the drawings use, from the marks to the background.
constexpr uint8_t kMark = 0x00;
constexpr uint8_t kDark = 0x80;
constexpr uint8_t kShade = 0xAA;
constexpr uint8_t kLight = 0xCA;
constexpr uint8_t kPale = 0xDF;
constexpr uint8_t kWhite = 0xFF;

class CCanvas
{
public:
    // Writes all 64 * 64 * 4 = 16384 bytes, so whatever no later drawing touches is opaque white.
    CCanvas() : m_Pixels(CDefaultStyleManager::kTextureSize * CDefaultStyleManager::kTextureSize * 4)
    {
        for (uint32_t y = 0; y < CDefaultStyleManager::kTextureSize; ++y)
            for (uint32_t x = 0; x < CDefaultStyleManager::kTextureSize; ++x)
                Set(x, y, kWhite);
    }

    void Set(uint32_t _uX, uint32_t _uY, uint8_t _uLevel)
    {
        // Both coordinates must be below 64. Rows follow each other without padding: (19, 30)
        // starts at byte (30 * 64 + 19) * 4 = 7756.
        uint8_t* pPixel = m_Pixels.GetData() + (_uY * CDefaultStyleManager::kTextureSize + _uX) * 4;
        pPixel[0] = pPixel[1] = pPixel[2] = _uLevel;
        pPixel[3] = 0xFF;
    }

    void Fill(uint32_t _uMinX, uint32_t _uMinY, uint32_t _uMaxX, uint32_t _uMaxY, uint8_t _uLevel)
    {
        for (uint32_t y = _uMinY; y <= _uMaxY; ++y)
            for (uint32_t x = _uMinX; x <= _uMaxX; ++x)
                Set(x, y, _uLevel);
    }

    // A ring 15 pixels across around the pixel (_iCX, _iCY): its top-left
    // half darker, its bottom-right half lighter, as if lit from below.
    void Ring(int _iCX, int _iCY)
    {
        // The centre must lie at least 7 pixels inside the texture, as Set takes unsigned
        // coordinates and a negative one would wrap.
        for (int y = _iCY - 7; y <= _iCY + 7; ++y)
            for (int x = _iCX - 7; x <= _iCX + 7; ++x)
            {
                const float fDistance = std::hypot(static_cast<float>(x - _iCX), static_cast<float>(y - _iCY));
                // Seven pixels left of the centre the distance is 7 and the sum -7, giving kDark;
                // five pixels right they are 5 and 5, giving kPale. Pixels on the diagonal itself,
                // with sum 0, count as bottom-right.
                const bool bTopLeft = (x - _iCX) + (y - _iCY) < 0;
                if (fDistance >= 5.6f && fDistance <= 7.0f)
                    Set(x, y, bTopLeft ? kDark : kLight);
                else if (fDistance >= 4.6f && fDistance < 5.6f)
                    Set(x, y, bTopLeft ? kShade : kPale);
            }
    }

    // A square box with the same shading as the rings.
    void Box(uint32_t _uMinX, uint32_t _uMinY, uint32_t _uSize)
    {
        const uint32_t uMaxX = _uMinX + _uSize - 1;
        const uint32_t uMaxY = _uMinY + _uSize - 1;
        // The dark top and left edges own the corners they share with the light ones, which
        // therefore start one pixel further in. The inner outline repeats this one pixel inside.
        // For Box(1, 24, 13) the outer edges are columns 1 and 13 and rows 24 and 36.
        Fill(_uMinX, _uMinY, uMaxX, _uMinY, kDark);
        Fill(_uMinX, _uMinY, _uMinX, uMaxY, kDark);
        Fill(_uMinX + 1, uMaxY, uMaxX, uMaxY, kLight);
        Fill(uMaxX, _uMinY + 1, uMaxX, uMaxY, kLight);
        Fill(_uMinX + 1, _uMinY + 1, uMaxX - 1, _uMinY + 1, kShade);
        Fill(_uMinX + 1, _uMinY + 1, _uMinX + 1, uMaxY - 1, kShade);
        Fill(_uMinX + 2, uMaxY - 1, uMaxX - 1, uMaxY - 1, kPale);
        Fill(uMaxX - 1, _uMinY + 2, uMaxX - 1, uMaxY - 1, kPale);
    }

    Base::CBuffer& Pixels() { return m_Pixels; }

private:
    Base::CBuffer m_Pixels;
};
} // namespace

Base::CBuffer CDefaultStyleManager::BuildPixels()
{
    CCanvas Canvas;
    // Two small grey squares; "DefaultGray" shows the pale one.
    Canvas.Fill(0, 4, 3, 7, kPale);
    Canvas.Fill(4, 4, 7, 7, kShade);
    // Radio buttons: empty, then with a square mark. Texel (0, 8) stays white
    // for "DefaultMaterial".
    Canvas.Ring(7, 15);
    Canvas.Ring(21, 15);
    // Five by five pixels around the centre (21, 15); its corners are about 2.8 away, well inside
    // the ring's inner limit of 4.6.
    Canvas.Fill(19, 13, 23, 17, kMark);
    // Check boxes: empty, then with a tick.
    Canvas.Box(1, 24, 13);
    Canvas.Box(16, 24, 13);
    // Goes down from (19, 30) to (21, 32), then up to (26, 27). Each point is drawn two pixels
    // tall, and the whole tick stays within the second box's inner outline.
    const uint32_t kTick[][2] = {{19, 30}, {20, 31}, {21, 32}, {22, 31}, {23, 30}, {24, 29}, {25, 28}, {26, 27}};
    for (const auto& Point : kTick)
    {
        Canvas.Set(Point[0], Point[1], kMark);
        Canvas.Set(Point[0], Point[1] + 1, kMark);
    }
    // Pixels returns a reference, so without the move the buffer would be copied out of the dying
    // canvas.
    return std::move(Canvas.Pixels());
}

CDefaultStyleManager::CDefaultStyleManager()
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    // Remembered so that the caller's setting can be put back once both the texture and the
    // materials have been requested.
    const bool bDeferred = Manager.IsDeferredLoading();
    Manager.SetDeferredLoading(false);

    Engine::CTypedResourceHandle<Engine::CTexture> Texture = Manager.GetOrCreateTexture(kTextureName);
    if (Texture.Get() != nullptr)
    {
        Engine::CTextureDesc Desc;
        Desc.m_Width = kTextureSize;
        Desc.m_Height = kTextureSize;
        Desc.m_Format = Engine::TextureFormat::RGBA;
        Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default, BuildPixels());
    }
    const float fSize = static_cast<float>(kTextureSize);
    for (const CMaterialRect& Rect : kMaterials)
    {
        Engine::CTypedResourceHandle<Engine::CMaterial> Material =
            Manager.GetNamedResource<Engine::CMaterial>(Rect.m_szName);
        if (Material.Get() != nullptr)
        {
            // Texels become fractions of the texture: the rectangle 0, 8, 15, 23 gives a minimum
            // of (0, 0.125) and a maximum of (0.234375, 0.359375).
            Material->SetUVMin(CFloat2(Rect.m_fMinX / fSize, Rect.m_fMinY / fSize));
            Material->SetUVMax(CFloat2(Rect.m_fMaxX / fSize, Rect.m_fMaxY / fSize));
            Material->SetDiffuse(Texture);
        }
        // Stored even when the material is null, so the list keeps one entry per table row in
        // table order; GetMaterial therefore checks for null.
        m_Materials.push_back(Material);
    }
    Manager.SetDeferredLoading(bDeferred);
}

CDefaultStyleManager::~CDefaultStyleManager()
{
    m_Materials.clear();
    // The default style sits in a function-local static, which would otherwise hold on to it until
    // the program exits.
    GetDefaultStyle().Release();
}

const Engine::CTypedResourceHandle<Engine::CMaterial>& CDefaultStyleManager::GetMaterial(
    const Base::CString& _strName) const
{
    for (const Engine::CTypedResourceHandle<Engine::CMaterial>& Material : m_Materials)
        if (Material.Get() != nullptr && Material->GetName() == _strName)
            return Material;
    // Static because the function returns a reference, which must outlive the call.
    static const Engine::CTypedResourceHandle<Engine::CMaterial> s_None;
    return s_None;
}
} // namespace GUI
