/*
 * Implements TGLContext over its TGLRecord: settings are read from the record, and close hands the
 * record to closeGLRecord once, leaving a null pointer that every later call treats as closed.
 */
#include "graphics/gl/gl_context.h"

#include "graphics/gl/gl_display_driver.h"

namespace tandrel {

TGLContext::~TGLContext() {
    close();
}

Ref<TDisplayDriver> TGLContext::driver() const {
    return glDisplayDriver();
}

void TGLContext::getSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz,
                             int32_t& flags) const {
    if (!record_) {
        width = height = depth = hertz = flags = 0;
        return;
    }
    // An attached window's size can change under the caller, so it is read again here; other kinds
    // report the size they were made with.
    if (record_->kind == GL_KIND_ATTACHED) refreshGLRecordSize(*record_);
    width = record_->width;
    height = record_->height;
    depth = record_->depth;
    hertz = record_->hertz;
    flags = record_->flags;
}

void TGLContext::close() {
    if (!record_) return;
    TGLRecord* record = record_;
    record_ = nullptr; // closed even if closing the record throws
    closeGLRecord(record);
}

} // namespace tandrel
