/*
 * Keeps images as one pixmap per frame plus a driver frame made on demand, and holds the
 * module-wide loading settings. The free functions fill in the default flags and the current mask
 * colour, then call the TImage factories. The factories size pixmaps, frames and frameSeqs to the
 * same count, and every index check relies on that. Each driver frame is tagged with the
 * graphicsSeq at which it was made. imageFrame remakes it when the tag differs, and setImagePixmap
 * or a writing lockImage clear the tag to force that.
 */
#include "graphics/image.h"

#include "graphics/draw2d.h"
#include "runtime/error.h"
#include "stream/pixmap_loader.h"

namespace tandrel {

namespace {

// Process-wide settings read by loadImageFromUrl, loadAnimImage and createImage; every field
// starts at zero or false.
struct LoadingSettings {
    int32_t maskRed = 0, maskGreen = 0, maskBlue = 0;
    bool autoMidHandle = false;
    int32_t defaultFlags = 0;
};

LoadingSettings& settings() {
    static LoadingSettings loading;
    return loading;
}

// -1 selects the stored default, and any other value, 0 included, is used as is: with default 2,
// -1 gives 2 and 0 gives 0.
int32_t flagsOrDefault(int32_t flags) {
    return flags == -1 ? settings().defaultFlags : flags;
}

// A pixmap source is returned as given, without loading; anything else goes to loadPixmap, whose
// null result passes through.
Ref<TPixmap> pixmapOf(const Ref<Object>& source) {
    if (auto pixmap = std::dynamic_pointer_cast<TPixmap>(source)) return pixmap;
    return loadPixmap(source);
}

class TImageType : public TDataType {
public:
    String typeName() const override { return u"kvt.zel2d.TImage"; }

    void writeFields(TStream& stream, const Object& object) override {
        const auto& image = static_cast<const TImage&>(object);
        for (int32_t v : {image.width, image.height, image.flags, image.maskRed, image.maskGreen,
                          image.maskBlue})
            stream.writeInt(v);
        stream.writeFloat(image.handleX);
        stream.writeFloat(image.handleY);
        stream.writeInt(static_cast<int32_t>(image.pixmaps.size()));
        // A null pixmap is written as a null object, so that reading stays in step.
        for (const auto& pixmap : image.pixmaps) stream.writeObject(pixmap);
    }

    Ref<Object> readFields(TStream& stream) override {
        auto image = std::make_shared<TImage>();
        image->width = stream.readInt();
        image->height = stream.readInt();
        image->flags = stream.readInt();
        image->maskRed = stream.readInt();
        image->maskGreen = stream.readInt();
        image->maskBlue = stream.readInt();
        image->handleX = stream.readFloat();
        image->handleY = stream.readFloat();
        const int32_t count = stream.readInt();
        // The count is bounded before any frame is read, so a corrupt count cannot drive the loop
        // or the resizes; 0 to 65536 frames are accepted.
        if (count < 0 || count > 65536) throw Error(MSG_UNABLE_TO_READ_OBJECT);
        for (int32_t i = 0; i < count; ++i) {
            // An object that is not a pixmap, or a null one, becomes an empty frame that lockImage
            // fills later.
            auto pixmap = std::dynamic_pointer_cast<TPixmap>(stream.readObject());
            image->pixmaps.push_back(pixmap);
        }
        // Driver frames are not stored, so every frame starts uncached with tag 0 and is uploaded
        // on first draw.
        image->frames.resize(static_cast<size_t>(count));
        image->frameSeqs.resize(static_cast<size_t>(count), 0);
        return image;
    }
};

Ref<TDataType> imageDataType() {
    // Made and registered once, on the first call; startImages forces that call.
    static const Ref<TDataType> type = [] {
        auto t = std::make_shared<TImageType>();
        registerDataType(t);
        return t;
    }();
    return type;
}

} // namespace

void startImages() {
    startGraphics();
    (void)imageDataType();
}

Ref<TDataType> TImage::dataType() const {
    return imageDataType();
}

size_t TImage::checkedIndex(int32_t index) const {
    if (index < 0 || index >= frameCount()) throw Error(MSG_ARRAY_INDEX);
    return static_cast<size_t>(index);
}

Ref<TImageFrame> TImage::imageFrame(int32_t index) {
    const size_t i = checkedIndex(index);
    // A tag equal to the current graphicsSeq means the frame was made in this context and the
    // pixmap has not been replaced or written since.
    if (frameSeqs[i] == graphicsSeq()) return frames[i];
    // The read-only lock below keeps this tag, since only a writing lock clears it.
    frameSeqs[i] = graphicsSeq();
    auto pixmap = lockImage(index, true, false);
    auto driver = currentDrawDriver();
    if (!driver) throw Error(MSG_NULL_OBJECT);
    frames[i] = driver->createFrameFromPixmap(pixmap, flags);
    return frames[i];
}

Ref<TPixmap> TImage::lockImage(int32_t index, bool, bool write) {
    const size_t i = checkedIndex(index);
    if (write) {
        frameSeqs[i] = 0;
        // A writer may change the pixels, so the cached driver frame is dropped and imageFrame
        // uploads again.
        frames[i] = nullptr;
    }
    // A frame without a pixmap gets a blank RGBA one of the image's size.
    if (!pixmaps[i]) pixmaps[i] = TPixmap::createPixmap(width, height, PIXEL_RGBA8888, 4);
    return pixmaps[i];
}

void TImage::setImagePixmap(int32_t index, Ref<TPixmap> pixmap) {
    const size_t i = checkedIndex(index);
    // Masking applies only to a masked image and a pixmap whose format has no alpha bits; a null
    // pixmap clears the frame.
    if ((flags & IMAGE_MASKED) && pixmap && PIXEL_ALPHA_BITS[pixmap->format] == 0)
        pixmap = maskPixmap(*pixmap, maskRed, maskGreen, maskBlue);
    pixmaps[i] = std::move(pixmap);
    frameSeqs[i] = 0;
    frames[i] = nullptr;
}

Ref<TImage> TImage::createImageObject(int32_t width, int32_t height, int32_t frameCount,
                                      int32_t flags, int32_t maskRed, int32_t maskGreen,
                                      int32_t maskBlue) {
    auto image = std::make_shared<TImage>();
    image->width = width;
    image->height = height;
    image->flags = flags;
    image->maskRed = maskRed, image->maskGreen = maskGreen, image->maskBlue = maskBlue;
    // A negative frame count gives an image with no frames, on which every index fails
    // checkedIndex.
    const size_t count = static_cast<size_t>(std::max(frameCount, 0));
    image->pixmaps.resize(count);
    image->frames.resize(count);
    image->frameSeqs.resize(count, 0);
    return image;
}

Ref<TImage> TImage::loadImageObject(const Ref<Object>& source, int32_t flags, int32_t maskRed,
                                    int32_t maskGreen, int32_t maskBlue) {
    auto pixmap = pixmapOf(source);
    if (!pixmap) return nullptr;
    auto image =
        createImageObject(pixmap->width, pixmap->height, 1, flags, maskRed, maskGreen, maskBlue);
    image->setImagePixmap(0, pixmap);
    return image;
}

Ref<TImage> TImage::loadAnimObject(const Ref<Object>& source, int32_t cellWidth, int32_t cellHeight,
                                   int32_t first, int32_t count, int32_t flags, int32_t maskRed,
                                   int32_t maskGreen, int32_t maskBlue) {
    auto pixmap = pixmapOf(source);
    if (!pixmap || cellWidth <= 0 || cellHeight <= 0 || first < 0 || count < 0) return nullptr;
    // Only whole cells count: a 64 x 32 picture with 16 x 16 cells has perRow 4 and rows 2, so 8
    // cells.
    const int32_t perRow = pixmap->width / cellWidth, rows = pixmap->height / cellHeight;
    // 64-bit arithmetic keeps first + count from overflowing; with 8 cells, first 5 and count 3
    // pass and count 4 is refused.
    if (static_cast<int64_t>(perRow) * rows < static_cast<int64_t>(first) + count) return nullptr;
    auto image =
        createImageObject(cellWidth, cellHeight, count, flags, maskRed, maskGreen, maskBlue);
    for (int32_t i = first; i < first + count; ++i) {
        // Cell i sits at column i % perRow and row i / perRow, so cell 5 of the example is taken
        // from (16, 16).
        auto cell = pixmap->pixmapWindow(cellWidth * (i % perRow), cellHeight * (i / perRow),
                                         cellWidth, cellHeight);
        image->setImagePixmap(i - first, cell->copyPixmap());
    }
    return image;
}

Ref<TImage> loadImageFromUrl(const Ref<Object>& source, int32_t flags) {
    auto& s = settings();
    auto image =
        TImage::loadImageObject(source, flagsOrDefault(flags), s.maskRed, s.maskGreen, s.maskBlue);
    if (image && s.autoMidHandle) midHandleImage(*image);
    return image;
}

Ref<TImage> loadImageFromUrl(const String& url, int32_t flags) {
    return loadImageFromUrl(boxText(url), flags);
}

Ref<TImage> loadAnimImage(const Ref<Object>& source, int32_t cellWidth, int32_t cellHeight,
                          int32_t first, int32_t count, int32_t flags) {
    auto& s = settings();
    auto image = TImage::loadAnimObject(source, cellWidth, cellHeight, first, count,
                                        flagsOrDefault(flags), s.maskRed, s.maskGreen, s.maskBlue);
    if (image && s.autoMidHandle) midHandleImage(*image);
    return image;
}

Ref<TImage> createImage(int32_t width, int32_t height, int32_t frameCount, int32_t flags) {
    auto& s = settings();
    auto image =
        TImage::createImageObject(width, height, frameCount, flagsOrDefault(flags) | IMAGE_DYNAMIC,
                                  s.maskRed, s.maskGreen, s.maskBlue);
    // No null check is needed here because createImageObject always returns an image.
    if (s.autoMidHandle) midHandleImage(*image);
    return image;
}

void setImageHandle(TImage& image, float x, float y) {
    image.handleX = x;
    image.handleY = y;
}

void midHandleImage(TImage& image) {
    // A 32 x 20 image gets the handle (16, 10).
    image.handleX = static_cast<float>(image.width) * 0.5f;
    image.handleY = static_cast<float>(image.height) * 0.5f;
}

void setAutoMidHandle(int32_t on) {
    settings().autoMidHandle = on != 0;
}
int32_t autoMidHandle() {
    return settings().autoMidHandle ? 1 : 0;
}

void setDefaultImageFlags(int32_t flags) {
    // -1 is ignored because flagsOrDefault uses it to mean the stored value.
    if (flags != -1) settings().defaultFlags = flags;
}

int32_t defaultImageFlags() {
    return settings().defaultFlags;
}

void setMaskColor(int32_t red, int32_t green, int32_t blue) {
    auto& s = settings();
    s.maskRed = red, s.maskGreen = green, s.maskBlue = blue;
}

void getMaskColor(int32_t& red, int32_t& green, int32_t& blue) {
    const auto& s = settings();
    red = s.maskRed, green = s.maskGreen, blue = s.maskBlue;
}

int32_t imageWidth(const TImage& image) {
    return image.width;
}
int32_t imageHeight(const TImage& image) {
    return image.height;
}

Ref<TPixmap> lockImage(TImage& image, int32_t frame, bool read, bool write) {
    return image.lockImage(frame, read, write);
}

// Nothing to undo: lockImage hands out the frame's own pixmap, and a writing lock already dropped
// the driver frame.
void unlockImage(TImage&, int32_t) {}

} // namespace tandrel
