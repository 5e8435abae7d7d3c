// Objects and references: the ownership model shared by the whole runtime.
#pragma once

#include <memory>

namespace tandrel {

// Root of every object that the runtime shares by reference.
class Object {
public:
    virtual ~Object() = default;
};

// A counted reference; the object is released when the last reference goes.
template <class T>
using Ref = std::shared_ptr<T>;

} // namespace tandrel
