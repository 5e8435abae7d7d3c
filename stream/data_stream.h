// Object serialisation: data types that know how to write and read one kind of object,
// and the "data" scheme whose streams carry such objects.
#pragma once

#include "stream/forwarding_stream.h"
#include "stream/stream_factory.h"

namespace tandrel {

// Writes and reads the objects of one kind, under a type name.
class TDataType : public Object {
public:
    // The name stored in front of every object of this type.
    [[nodiscard]] virtual String typeName() const = 0;
    // Writes the object's fields.
    virtual void writeFields(TStream& stream, const Object& object) = 0;
    // Reads the fields and makes the object.
    [[nodiscard]] virtual Ref<Object> readFields(TStream& stream) = 0;
};

// An object that can be serialised: it names its data type.
class TSerializable : public Object {
public:
    [[nodiscard]] virtual Ref<TDataType> dataType() const = 0;
};

// Adds a data type to the registry (the newest of a name wins).
void registerDataType(Ref<TDataType> type);
// The data type of that name, or null.
[[nodiscard]] Ref<TDataType> findDataType(const String& name);

// A stream that writes each object as its type name (an int32 length and the bytes; 0 for
// null) followed by the type's fields, and reads them back.
class TDataStream : public TForwardingStream {
public:
    // Raises "Unrecognized DataType: " and the name for a type nobody registered.
    Ref<Object> readObject() override;
    // Raises "Unable to write object" for an object that is not serialisable.
    void writeObject(const Ref<Object>& object) override;

    // A data stream over stream; null gives null.
    [[nodiscard]] static Ref<TDataStream> create(Ref<TStream> stream);
};

// The "data" scheme; raises "DataStreams can not be both readable and writeable" when
// asked for both.
class TDataStreamFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

} // namespace tandrel
