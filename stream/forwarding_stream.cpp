/*
 * Passes every stream call straight to an inner stream held in a public shared reference, so a
 * subclass overrides only the calls it changes. target() is the single gate: with no inner stream,
 * each call raises the null-object error. TNonClosingStream reuses that gate by dropping its
 * reference on close, so later calls on the view fail while the caller's stream stays open.
 */
#include "stream/forwarding_stream.h"

namespace tandrel {

TStream& TForwardingStream::target() {
    if (!inner) throw Error(MSG_NULL_OBJECT);
    return *inner;
}

int32_t TForwardingStream::eof() {
    return target().eof();
}
int32_t TForwardingStream::position() {
    return target().position();
}
int32_t TForwardingStream::size() {
    return target().size();
}
int32_t TForwardingStream::seek(int32_t p) {
    return target().seek(p);
}
void TForwardingStream::flush() {
    target().flush();
}
void TForwardingStream::close() {
    target().close();
}
int32_t TForwardingStream::read(void* b, int32_t n) {
    return target().read(b, n);
}
int32_t TForwardingStream::write(const void* b, int32_t n) {
    return target().write(b, n);
}
int32_t TForwardingStream::readByte() {
    return target().readByte();
}
void TForwardingStream::writeByte(int32_t v) {
    target().writeByte(v);
}
int32_t TForwardingStream::readShort() {
    return target().readShort();
}
void TForwardingStream::writeShort(int32_t v) {
    target().writeShort(v);
}
int32_t TForwardingStream::readInt() {
    return target().readInt();
}
void TForwardingStream::writeInt(int32_t v) {
    target().writeInt(v);
}
float TForwardingStream::readFloat() {
    return target().readFloat();
}
void TForwardingStream::writeFloat(float v) {
    target().writeFloat(v);
}
double TForwardingStream::readDouble() {
    return target().readDouble();
}
void TForwardingStream::writeDouble(double v) {
    target().writeDouble(v);
}
String TForwardingStream::readLine() {
    return target().readLine();
}
int32_t TForwardingStream::writeLine(const String& text) {
    return target().writeLine(text);
}
String TForwardingStream::readString(int32_t length) {
    return target().readString(length);
}
void TForwardingStream::writeString(const String& text) {
    target().writeString(text);
}
Ref<Object> TForwardingStream::readObject() {
    return target().readObject();
}
void TForwardingStream::writeObject(const Ref<Object>& o) {
    target().writeObject(o);
}
void TForwardingStream::setStream(Ref<TStream> stream) {
    // Moving the new reference in drops this view's share of the previous stream without calling
    // its close.
    inner = std::move(stream);
}

void TNonClosingStream::close() {
    // Only the view's reference goes; the inner stream is neither flushed nor closed, and any
    // later call on the view raises the null-object error.
    setStream(nullptr);
}

Ref<TNonClosingStream> TNonClosingStream::create(Ref<TStream> stream) {
    auto view = std::make_shared<TNonClosingStream>();
    // A null stream gives a view that is already detached.
    view->setStream(std::move(stream));
    return view;
}

} // namespace tandrel
