/*
 * Keeps a process-wide list of data types and serialises objects through it. writeObject stores
 * the type name's length and the name, then the type writes the fields. readObject reads them
 * back, finds the type by name and lets it build the object. A zero length stands for null. The
 * "data" factory wraps whatever openStream gives for the path.
 */
#include "stream/data_stream.h"

#include <vector>

namespace tandrel {

namespace {

// A function-local static is built on first use, so registrations made during static
// initialisation still find it.
std::vector<Ref<TDataType>>& dataTypes() {
    static std::vector<Ref<TDataType>> types; // oldest first
    return types;
}

// Longest type name a stream may announce; anything longer is corrupt data.
constexpr int32_t MAX_TYPE_NAME = 1024;

} // namespace

void registerDataType(Ref<TDataType> type) {
    dataTypes().push_back(std::move(type));
}

Ref<TDataType> findDataType(const String& name) {
    const auto& types = dataTypes();
    // Searching from the back lets a later registration of a name shadow an earlier one.
    for (auto at = types.rbegin(); at != types.rend(); ++at)
        if ((*at)->typeName() == name) return *at;
    return nullptr;
}

Ref<Object> TDataStream::readObject() {
    const int32_t length = readInt();
    if (length == 0) return nullptr;
    // A bad length raises before any text is read; for example, 5000 is refused rather than read.
    if (length < 0 || length > MAX_TYPE_NAME) throw Error(MSG_UNABLE_TO_READ_OBJECT);
    const String name = readString(length);
    auto type = findDataType(name);
    if (!type) throw Error("Unrecognized DataType: " + narrowText(name));
    return type->readFields(*this);
}

void TDataStream::writeObject(const Ref<Object>& object) {
    if (!object) {
        writeInt(0);
        return;
    }
    auto serializable = std::dynamic_pointer_cast<TSerializable>(object);
    auto type = serializable ? serializable->dataType() : nullptr;
    if (!type) throw Error(MSG_UNABLE_TO_WRITE_OBJECT);
    const String name = type->typeName();
    writeInt(static_cast<int32_t>(name.size()));
    writeString(name);
    type->writeFields(*this, *object);
}

Ref<TDataStream> TDataStream::create(Ref<TStream> stream) {
    if (!stream) return nullptr;
    auto data = std::make_shared<TDataStream>();
    data->setStream(std::move(stream));
    return data;
}

Ref<TStream> TDataStreamFactory::createStream(const Ref<Object>&, const String& scheme,
                                              const String& path, bool readable, bool writeable) {
    if (scheme != u"data") return nullptr;
    if (readable && writeable) throw Error("DataStreams can not be both readable and writeable");
    return TDataStream::create(openStream(path, readable, writeable));
}

} // namespace tandrel
