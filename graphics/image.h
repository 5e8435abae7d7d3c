// Images: drawable pictures of one or more frames, each kept as a pixmap and, lazily, as a
// frame of the current drawing driver (a texture) that is remade after a context change.
// Also the drawing layer's image-loading settings: mask colour, automatic mid-handle and
// default image flags.
#pragma once

#include <vector>

#include "stream/pixmap.h"

namespace tandrel {

// Image flags.
inline constexpr int32_t IMAGE_MASKED = 1;    // the mask colour becomes transparent
inline constexpr int32_t IMAGE_FILTERED = 2;  // bilinear magnification
inline constexpr int32_t IMAGE_MIPMAPPED = 4; // mipmaps, trilinear minification
inline constexpr int32_t IMAGE_DYNAMIC = 8;   // made by createImage

// One frame as the drawing driver keeps it.
class TImageFrame : public Object {
public:
    // Draws the frame stretched over (x0, y0)-(x1, y1) of the shape's own space,
    // transformed by the current matrix and moved by (tx, ty).
    virtual void draw(float x0, float y0, float x1, float y1, float tx, float ty) = 0;
};

class TImage : public TSerializable {
public:
    // The type "kvt.zel2d.TImage".
    [[nodiscard]] Ref<TDataType> dataType() const override;

    // The driver frame of a frame index, remade when the context changed or the pixmap
    // was replaced or written since.
    [[nodiscard]] Ref<TImageFrame> imageFrame(int32_t index);
    // The pixmap of a frame (an RGBA pixmap is made when there is none); writing drops the
    // driver frame so that the next draw uploads again.
    [[nodiscard]] Ref<TPixmap> lockImage(int32_t index, bool read, bool write);
    // Replaces a frame's pixmap; a masked image masks a pixmap without alpha first.
    void setImagePixmap(int32_t index, Ref<TPixmap> pixmap);
    // Number of frames.
    [[nodiscard]] int32_t frameCount() const { return static_cast<int32_t>(pixmaps.size()); }

    // A new image with empty frames and handle (0, 0).
    [[nodiscard]] static Ref<TImage> createImageObject(int32_t width, int32_t height,
                                                       int32_t frameCount, int32_t flags,
                                                       int32_t maskRed, int32_t maskGreen,
                                                       int32_t maskBlue);
    // A one-frame image of a pixmap, or of a picture loaded from a URL; null without one.
    [[nodiscard]] static Ref<TImage> loadImageObject(const Ref<Object>& source, int32_t flags,
                                                     int32_t maskRed, int32_t maskGreen,
                                                     int32_t maskBlue);
    // An animation: count cells of cellWidth x cellHeight from cell first on, read left to
    // right and top to bottom; null when the picture holds fewer cells.
    [[nodiscard]] static Ref<TImage> loadAnimObject(const Ref<Object>& source, int32_t cellWidth,
                                                    int32_t cellHeight, int32_t first,
                                                    int32_t count, int32_t flags, int32_t maskRed,
                                                    int32_t maskGreen, int32_t maskBlue);

    int32_t width = 0;                                // frame width in pixels
    int32_t height = 0;                               // frame height in pixels
    int32_t flags = 0;                                // IMAGE_*
    int32_t maskRed = 0, maskGreen = 0, maskBlue = 0; // mask colour when it was made
    float handleX = 0, handleY = 0;                   // the point placed at the drawing position
    std::vector<Ref<TPixmap>> pixmaps;                // one per frame
    std::vector<Ref<TImageFrame>> frames;             // cached driver frames
    std::vector<int32_t> frameSeqs;                   // graphicsSeq of each cached frame; 0 = none

private:
    size_t checkedIndex(int32_t index) const;
};

// Loads an image (flags -1: the default flags) with the current mask colour, mid-handled
// when automatic mid-handle is on. Null when the picture cannot be loaded.
[[nodiscard]] Ref<TImage> loadImageFromUrl(const Ref<Object>& source, int32_t flags = -1);
[[nodiscard]] Ref<TImage> loadImageFromUrl(const String& url, int32_t flags = -1);
// Loads an animation strip the same way.
[[nodiscard]] Ref<TImage> loadAnimImage(const Ref<Object>& source, int32_t cellWidth,
                                        int32_t cellHeight, int32_t first, int32_t count,
                                        int32_t flags = -1);
// A new empty image; IMAGE_DYNAMIC is added to the flags.
[[nodiscard]] Ref<TImage> createImage(int32_t width, int32_t height, int32_t frameCount = 1,
                                      int32_t flags = -1);
void setImageHandle(TImage& image, float x, float y);
// Puts the handle at the centre.
void midHandleImage(TImage& image);
// Mid-handles every image loaded or created from now on (1) or not (0).
void setAutoMidHandle(int32_t on);
[[nodiscard]] int32_t autoMidHandle();
// The flags used for -1; -1 itself leaves them unchanged.
void setDefaultImageFlags(int32_t flags);
[[nodiscard]] int32_t defaultImageFlags();
void setMaskColor(int32_t red, int32_t green, int32_t blue);
void getMaskColor(int32_t& red, int32_t& green, int32_t& blue);
[[nodiscard]] int32_t imageWidth(const TImage& image);
[[nodiscard]] int32_t imageHeight(const TImage& image);
[[nodiscard]] Ref<TPixmap> lockImage(TImage& image, int32_t frame = 0, bool read = true,
                                     bool write = true);
void unlockImage(TImage& image, int32_t frame = 0);

// Starts the image module (graphics core and loaders; registers the image data type).
void startImages();

} // namespace tandrel
