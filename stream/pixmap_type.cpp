// The serialised form of a pixmap: width, height, format, then the rows without padding.
#include <cstring>
#include <vector>

#include "stream/pixmap.h"

namespace tandrel {

namespace {

class TPixmapType : public TDataType {
public:
    String typeName() const override { return u"KVT.Pixmap.TPixmap"; }

    void writeFields(TStream& stream, const Object& object) override {
        const auto& pixmap = static_cast<const TPixmap&>(object);
        stream.writeInt(pixmap.width);
        stream.writeInt(pixmap.height);
        stream.writeInt(pixmap.format);
        const int32_t rowBytes = pixmap.width * PIXEL_BYTES[pixmap.format];
        for (int32_t y = 0; y < pixmap.height; ++y)
            stream.writeBytes(pixmap.pixelPtr(0, y), rowBytes);
    }

    Ref<Object> readFields(TStream& stream) override {
        const int32_t width = stream.readInt();
        const int32_t height = stream.readInt();
        const int32_t format = stream.readInt();
        if (!pixmapFits(width, height, format)) throw Error(MSG_UNABLE_TO_READ_OBJECT);
        // A stream that knows its length must hold every row: a few bytes may not claim a
        // large block. From one that does not, missing rows read as zero.
        const int64_t pixelBytes = int64_t(width) * PIXEL_BYTES[format] * height;
        const int32_t at = stream.position();
        if (at >= 0 && int64_t(stream.size()) - at < pixelBytes)
            throw Error(MSG_UNABLE_TO_READ_OBJECT);
        auto pixmap = TPixmap::createPixmap(width, height, format, 4);
        // Rows missing at the end of the stream stay zero.
        std::memset(pixmap->pixels, 0, static_cast<size_t>(pixmap->capacity));
        const int32_t rowBytes = width * PIXEL_BYTES[format];
        if (rowBytes > 0) // a pixmap without pixels may still claim 2^28 empty rows
            for (int32_t y = 0; y < height; ++y) stream.readBytes(pixmap->pixelPtr(0, y), rowBytes);
        return pixmap;
    }
};

} // namespace

Ref<TDataType> pixmapDataType() {
    static const Ref<TDataType> type = [] {
        auto t = std::make_shared<TPixmapType>();
        registerDataType(t);
        return t;
    }();
    return type;
}

Ref<TDataType> TPixmap::dataType() const {
    return pixmapDataType();
}

} // namespace tandrel
