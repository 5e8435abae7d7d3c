#include "stream/jpeg_loader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <memory>

// jpeglib.h needs FILE and size_t declared before it, and jerror.h its configuration.
#include <jpeglib.h>

#include <jerror.h>

// libjpeg reports fatal errors through error_exit, which must not return. Here it longjmps
// back to the setjmp of startJpeg or readJpegRows. Those two functions, and every callback
// libjpeg calls, hold no object with a destructor in their frames, so the jump skips no C++
// clean-up; the state that needs clean-up lives in JpegJob, whose destructor releases
// libjpeg's structures on every way out.

namespace tandrel {

namespace {

constexpr int32_t JPEG_CHUNK_BYTES = 16384; // stream bytes read at a time
constexpr JOCTET JPEG_SOI = 0xD8;           // start-of-image marker, after 0xFF
// Each scan of a progressive picture is a pass over all of it; real pictures have a few
// dozen at most, so more than this is an attack on decoding time.
constexpr int JPEG_MAX_SCANS = 256;
// libjpeg's working memory (the whole-picture coefficients of multi-scan pictures), capped
// like the pixels themselves.
constexpr long JPEG_MAX_MEMORY = long(1) << 28;

// One decode: libjpeg's structures, the stream and the read buffer.
struct JpegJob {
    JpegJob() = default;
    JpegJob(const JpegJob&) = delete;
    JpegJob& operator=(const JpegJob&) = delete;
    // Safe whether or not libjpeg ever started: a zeroed structure owns nothing.
    ~JpegJob() { jpeg_destroy_decompress(&info); }

    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf escape{};
    TStream* stream = nullptr;
    bool ended = false;     // the stream ran out and an end-of-image marker was supplied
    bool wholeFile = false; // every byte up to the end-of-image marker carries pixels
    int32_t format = PIXEL_NONE;
    std::exception_ptr foreignError; // a stream error of another kind, raised after clean-up
    JOCTET buffer[JPEG_CHUNK_BYTES]{};
};

JpegJob& jobOf(j_common_ptr info) {
    return *static_cast<JpegJob*>(info->client_data);
}

[[noreturn]] void failJpeg(j_common_ptr info) {
    std::longjmp(jobOf(info).escape, 1);
}

// Warnings that mean the pixels would not be the ones the file encodes end the decode;
// other warnings and all trace messages are dropped, so nothing is printed.
void noteJpeg(j_common_ptr info, int level) {
    if (level >= 0) return;
    switch (info->err->msg_code) {
    case JWRN_HIT_MARKER: // the data of a scan ended early
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC: // a restart marker is missing: rows were lost
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        failJpeg(info);
    default:
        break;
    }
}

void limitScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JPEG_MAX_SCANS)
        failJpeg(info);
}

// Reads the next chunk as readBytes would: bytes read, 0 at the end of the stream, -1 when
// the stream failed. Catches every exception so that none crosses libjpeg's frames.
int32_t readChunk(JpegJob& job) noexcept {
    try {
        if (job.stream->eof()) return 0;
        const int32_t count = job.stream->read(job.buffer, JPEG_CHUNK_BYTES);
        return count > 0 ? std::min(count, JPEG_CHUNK_BYTES) : -1;
    } catch (const TStreamException&) {
        return -1;
    } catch (...) {
        job.foreignError = std::current_exception();
        return -1;
    }
}

void initSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    // After the supplied marker libjpeg wants more data than the file has.
    if (job.ended) failJpeg(reinterpret_cast<j_common_ptr>(info));
    int32_t count = readChunk(job);
    if (count < 0) failJpeg(reinterpret_cast<j_common_ptr>(info));
    if (count == 0) {
        // A single-scan picture whose rows are all present still loads without its final
        // marker (the entropy decoder warns if it needed more); other pictures lose scans.
        if (job.wholeFile) failJpeg(reinterpret_cast<j_common_ptr>(info));
        job.ended = true;
        job.buffer[0] = 0xFF;
        job.buffer[1] = JPEG_EOI;
        count = 2;
    }
    job.source.next_input_byte = job.buffer;
    job.source.bytes_in_buffer = static_cast<size_t>(count);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
    jpeg_source_mgr& source = *info->src;
    while (count > 0 && static_cast<size_t>(count) > source.bytes_in_buffer) {
        count -= static_cast<long>(source.bytes_in_buffer);
        source.bytes_in_buffer = 0;
        fillSource(info);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void termSource(j_decompress_ptr) {}

// Reads the header and starts decompression; false when libjpeg failed or the picture is
// not one this loader gives. Only trivially destructible locals: see the top of the file.
bool startJpeg(JpegJob& job) {
    jpeg_decompress_struct& info = job.info;
    if (setjmp(job.escape)) return false;
    info.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = failJpeg;
    job.errors.emit_message = noteJpeg;
    info.client_data = &job;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = JPEG_MAX_MEMORY;
    job.progress.progress_monitor = limitScans;
    info.progress = &job.progress;
    job.source.init_source = initSource;
    job.source.fill_input_buffer = fillSource;
    job.source.skip_input_data = skipSource;
    job.source.resync_to_restart = jpeg_resync_to_restart;
    job.source.term_source = termSource;
    info.src = &job.source;

    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    job.wholeFile = jpeg_has_multiple_scans(&info) || info.arith_code;
    if (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
        job.format = PIXEL_I8;
    } else if (info.num_components == 3 &&
               (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB)) {
        info.out_color_space = JCS_RGB;
        job.format = PIXEL_RGB888;
    } else {
        return false;
    }
    if (!pixmapFits(info.image_width, info.image_height, job.format)) return false;
    info.dct_method = JDCT_ISLOW;
    info.scale_num = info.scale_denom = 1;
    info.buffered_image = FALSE;
    info.quantize_colors = FALSE;
    if (!jpeg_start_decompress(&info)) return false;
    return info.output_width == info.image_width && info.output_height == info.image_height &&
           info.output_components == PIXEL_BYTES[job.format];
}

// Decodes every row into pixels; false when libjpeg failed. The data after the last row is
// not read. Only trivially destructible locals: see the top of the file.
bool readJpegRows(JpegJob& job, uint8_t* pixels, int32_t pitch) {
    jpeg_decompress_struct& info = job.info;
    if (setjmp(job.escape)) return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<ptrdiff_t>(info.output_scanline) * pitch;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    return true;
}

} // namespace

Ref<TPixmap> loadPixmapJPEG(const Ref<TStream>& stream) {
    if (!stream) return nullptr;
    auto job = std::make_unique<JpegJob>();
    job->stream = stream.get();
    // The start-of-image marker; anything else is refused before libjpeg is started.
    try {
        job->stream->readBytes(job->buffer, 2);
    } catch (const TStreamException&) {
        return nullptr;
    }
    if (job->buffer[0] != 0xFF || job->buffer[1] != JPEG_SOI) return nullptr;
    job->source.next_input_byte = job->buffer;
    job->source.bytes_in_buffer = 2;

    Ref<TPixmap> pixmap;
    if (startJpeg(*job)) {
        pixmap =
            TPixmap::createPixmap(static_cast<int32_t>(job->info.output_width),
                                  static_cast<int32_t>(job->info.output_height), job->format, 4);
        if (!readJpegRows(*job, pixmap->pixels, pixmap->pitch)) pixmap.reset();
    }
    // Unwinding releases libjpeg's structures with the job.
    if (job->foreignError) std::rethrow_exception(job->foreignError);
    return pixmap;
}

} // namespace tandrel
