#include "runtime/error.h"

namespace tandrel {

void abstractMethod() {
    throw Error(MSG_ABSTRACT_METHOD);
}

} // namespace tandrel
