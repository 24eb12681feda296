/*
 * Turns the bytes of a RIFF AVI file into a clip of ready-drawn frames and plays them in a widget.
 * DecodeAviClip has Walk index the chunk tree into a Layout of string views over the caller's
 * bytes. It reads the one video stream's bitmap format with ReadDibFormat, then decodes each frame
 * chunk of stream 0 in file order into a QImage. AviPlayer owns the decoded clip and a timer whose
 * timeouts step current_ around the frames; each step repaints at once, and Open, Play, Stop and
 * Close start or end that cycle.
 */
#include "platform/avi_player.h"

#include <QPainter>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/atomic_file.h"

namespace {

// Clips are small waiting animations; these bounds keep a damaged header from asking
// for gigabytes.
constexpr int kMaxSide = 4096;
// With four bytes a pixel, a 320x240 clip (307200 bytes a frame) may hold 873 frames; the 874th
// refuses the whole clip.
constexpr int64_t kMaxDecodedBytes = 256LL * 1024 * 1024;
// Walk starts at depth 0, so LIST chunks nested more than eight deep mark the layout as failed.
constexpr int kMaxListDepth = 8;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;

// Little-endian reads; the caller must have checked that the bytes at at..at+3 (at..at+1 for U16)
// exist.
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

// Both views stay empty until a strh or strf chunk follows the strl LIST that made the entry.
struct StreamInfo {
    std::string_view header;  // strh
    std::string_view format;  // strf
};

struct Layout {
    std::string_view mainHeader;  // avih
    std::vector<StreamInfo> streams;
    // Each view points into the file's bytes, which must outlive the Layout.
    std::vector<std::string_view> movieChunks;  // chunks of the movi list, in order, with ids
    // Holds the four-character id of the chunk at the same index of movieChunks.
    std::vector<std::string> movieIds;
    bool ok = true;
};

// Walks the chunks in [begin, end), descending into LIST chunks.
void Walk(std::string_view b, size_t begin, size_t end, int depth, bool inMovie, Layout& layout) {
    // A failed walk unwinds the recursion through the layout.ok test of each enclosing loop.
    if (depth > kMaxListDepth) {
        layout.ok = false;
        return;
    }
    size_t at = begin;
    // A tail shorter than a chunk header (8 bytes) is ignored rather than refused.
    while (layout.ok && at + 8 <= end) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // Written as a subtraction so that a huge size cannot wrap around; a chunk that runs past
        // its parent fails the whole walk.
        if (size > end - body) {
            layout.ok = false;
            return;
        }
        // A LIST shorter than its 4-byte type is handled as a plain chunk. Lists inside movi (such
        // as grouped records) keep inMovie, so their chunks count as frames too.
        if (id == "LIST" && size >= 4) {
            const std::string_view type = b.substr(body, 4);
            if (type == "strl") layout.streams.push_back({});
            Walk(b, body + 4, body + size, depth + 1, inMovie || type == "movi", layout);
        } else if (inMovie) {
            layout.movieIds.emplace_back(id);
            layout.movieChunks.push_back(b.substr(body, size));
        } else if (id == "avih") {
            layout.mainHeader = b.substr(body, size);
        } else if (id == "strh" && !layout.streams.empty()) {
            layout.streams.back().header = b.substr(body, size);
        } else if (id == "strf" && !layout.streams.empty()) {
            layout.streams.back().format = b.substr(body, size);
        }
        // Chunk bodies are padded to an even length: a 5-byte chunk at 12 puts the next header at
        // 12 + 8 + 5 + 1 = 26.
        at = body + size + (size & 1);
    }
}

struct DibFormat {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bitCount = 0;
    uint32_t compression = 0;
    std::vector<QRgb> palette;
};

// Reads a BITMAPINFOHEADER-shaped strf: width at 4, height at 8 (negative means top-down rows),
// bit count at 14, compression at 16, colours used at 32, and the palette right after headerSize
// bytes.
std::optional<DibFormat> ReadDibFormat(std::string_view f) {
    if (f.size() < 40) return std::nullopt;
    const uint32_t headerSize = U32(f, 0);
    DibFormat d;
    d.width = static_cast<int32_t>(U32(f, 4));
    const int32_t height = static_cast<int32_t>(U32(f, 8));
    // The most negative height has no positive counterpart in 32 bits: refuse it before negating.
    if (height == std::numeric_limits<int32_t>::min()) return std::nullopt;
    d.bottomUp = height > 0;
    d.height = height < 0 ? -height : height;
    d.bitCount = U16(f, 14);
    d.compression = U32(f, 16);
    const uint32_t colorsUsed = U32(f, 32);
    if (d.width <= 0 || d.height <= 0 || d.width > kMaxSide || d.height > kMaxSide) {
        return std::nullopt;
    }
    const bool plain =
        d.compression == kBiRgb && (d.bitCount == 4 || d.bitCount == 8 || d.bitCount == 16 ||
                                    d.bitCount == 24 || d.bitCount == 32);
    const bool rle8 = d.compression == kBiRle8 && d.bitCount == 8;
    if (!plain && !rle8) return std::nullopt;
    // RLE bitmaps are always stored bottom-up.
    if (rle8 && !d.bottomUp) return std::nullopt;
    // The palette table always has 1 << bitCount entries, so every pixel index has a colour;
    // entries the file lacks stay black. Colours are stored blue, green, red, reserved.
    if (d.bitCount <= 8) {
        const size_t entries =
            colorsUsed ? std::min<uint32_t>(colorsUsed, 1u << d.bitCount) : (1u << d.bitCount);
        d.palette.assign(size_t{1} << d.bitCount, qRgb(0, 0, 0));
        for (size_t i = 0; i < entries; ++i) {
            const size_t at = headerSize + i * 4;
            if (at + 4 > f.size()) break;
            d.palette[i] = qRgb(static_cast<uint8_t>(f[at + 2]), static_cast<uint8_t>(f[at + 1]),
                                static_cast<uint8_t>(f[at]));
        }
    }
    return d;
}

// Rows are padded to four bytes: width 10 at 8 bits gives (80 + 31) / 32 * 4 = 12, width 5 at 4
// bits gives 4.
int Stride(const DibFormat& d) {
    return ((d.width * d.bitCount + 31) / 32) * 4;
}

// Pixel indexes of an 8-bit or 4-bit frame, top row first.
bool ReadIndexes(const DibFormat& d, std::string_view data, std::vector<uint8_t>& indexes) {
    const int stride = Stride(d);
    // A frame too short for every padded row refuses the whole clip in the caller.
    if (data.size() < static_cast<size_t>(stride) * d.height) return false;
    for (int row = 0; row < d.height; ++row) {
        // Bottom-up bitmaps store the last screen row first, so source row height - 1 - row is
        // read into output row row.
        const size_t source = static_cast<size_t>(d.bottomUp ? d.height - 1 - row : row) * stride;
        for (int x = 0; x < d.width; ++x) {
            uint8_t value;
            if (d.bitCount == 8) {
                value = static_cast<uint8_t>(data[source + x]);
            } else {
                const uint8_t pair = static_cast<uint8_t>(data[source + x / 2]);
                // The high nibble is the left pixel of each byte.
                value = (x % 2 == 0) ? pair >> 4 : pair & 0x0F;
            }
            indexes[static_cast<size_t>(row) * d.width + x] = value;
        }
    }
    return true;
}

// Applies one RLE8 frame to the indexes of the frame before it: pixels the frame skips
// keep their colour, which is how clips store only what changed.
void ApplyRle8(const DibFormat& d, std::string_view data, std::vector<uint8_t>& indexes) {
    // indexes holds the previous frame, so skipped pixels keep their index; before the first frame
    // they are all 0.
    int x = 0;
    int y = 0;  // from the bottom row
    auto put = [&](uint8_t value) {
        // Runs and deltas past the picture's edges are dropped pixel by pixel instead of failing.
        if (x >= 0 && x < d.width && y >= 0 && y < d.height) {
            indexes[static_cast<size_t>(d.height - 1 - y) * d.width + x] = value;
        }
        ++x;
    };
    size_t at = 0;
    // A pair is a count and value: count > 0 repeats the value; count 0 starts an escape where 0
    // ends the line, 1 ends the bitmap, 2 moves right and up by the next two bytes, and 3..255
    // copies that many literal bytes.
    while (at + 2 <= data.size()) {
        const uint8_t count = static_cast<uint8_t>(data[at]);
        const uint8_t value = static_cast<uint8_t>(data[at + 1]);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 2 > data.size()) return;
            x += static_cast<uint8_t>(data[at]);
            y += static_cast<uint8_t>(data[at + 1]);
            at += 2;
        } else {
            if (at + value > data.size()) return;
            for (int i = 0; i < value; ++i) put(static_cast<uint8_t>(data[at + i]));
            // Literal runs are padded to an even length, so a run of 3 consumes 4 bytes.
            at += value + (value & 1);
        }
    }
}

QImage IndexedImage(const DibFormat& d, const std::vector<uint8_t>& indexes) {
    QImage image(d.width, d.height, QImage::Format_RGB32);
    for (int row = 0; row < d.height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < d.width; ++x) {
            line[x] = d.palette[indexes[static_cast<size_t>(row) * d.width + x]];
        }
    }
    return image;
}

std::optional<QImage> TrueColourImage(const DibFormat& d, std::string_view data) {
    const int stride = Stride(d);
    if (data.size() < static_cast<size_t>(stride) * d.height) return std::nullopt;
    QImage image(d.width, d.height, QImage::Format_RGB32);
    for (int row = 0; row < d.height; ++row) {
        const size_t source = static_cast<size_t>(d.bottomUp ? d.height - 1 - row : row) * stride;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < d.width; ++x) {
            if (d.bitCount == 16) {
                // Five bits a channel, red highest; widen copies the top bits into the bottom, so
                // 31 becomes 255 and 16 becomes 132.
                const uint16_t p = U16(data, source + x * 2);  // x555
                auto widen = [](int v) { return (v << 3) | (v >> 2); };
                line[x] = qRgb(widen((p >> 10) & 31), widen((p >> 5) & 31), widen(p & 31));
            } else {
                const size_t at = source + x * (d.bitCount / 8);
                line[x] = qRgb(static_cast<uint8_t>(data[at + 2]),
                               static_cast<uint8_t>(data[at + 1]), static_cast<uint8_t>(data[at]));
            }
        }
    }
    return image;
}

}  // namespace

std::optional<AviClip> DecodeAviClip(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "AVI ") return std::nullopt;
    // The RIFF size counts from byte 8; a file cut short is walked only as far as its bytes go,
    // and anything after the RIFF chunk is ignored.
    const size_t end = std::min<size_t>(b.size(), size_t{8} + U32(b, 4));
    Layout layout;
    Walk(b, 12, end, 0, false, layout);
    // One stream, and it is video: a clip with sound is not one the control plays.
    if (!layout.ok || layout.streams.size() != 1) return std::nullopt;
    const StreamInfo& stream = layout.streams.front();
    if (stream.header.size() < 32 || stream.header.substr(0, 4) != "vids") return std::nullopt;
    const std::optional<DibFormat> format = ReadDibFormat(stream.format);
    if (!format) return std::nullopt;
    const DibFormat& d = *format;

    AviClip clip;
    clip.width = d.width;
    clip.height = d.height;
    // The stream header's scale and rate give seconds per frame as scale / rate: scale 1, rate 15
    // gives 1000 / 15 + 0.5 = 67.2, so 67 ms.
    const uint32_t scale = U32(stream.header, 20);
    const uint32_t rate = U32(stream.header, 24);
    if (rate > 0 && scale > 0) {
        // A damaged header can ask for an interval past what an int holds; such a clip gets
        // the default interval below instead of an undefined conversion.
        const double interval = 1000.0 * scale / rate + 0.5;
        if (interval < std::numeric_limits<int>::max())
            clip.frameIntervalMs = static_cast<int>(interval);
    } else if (layout.mainHeader.size() >= 4) {
        // The main header's first field is taken as microseconds per frame: 66666 gives 66 ms.
        clip.frameIntervalMs = static_cast<int>(U32(layout.mainHeader, 0) / 1000);
    }
    // A zero from either source, or a stream header rate or scale of 0 with no main header, leaves
    // the 100 ms default.
    if (clip.frameIntervalMs <= 0) clip.frameIntervalMs = 100;

    // Each decoded frame is stored as 32-bit RGB whatever its source depth, so this is its memory
    // cost.
    const int64_t frameBytes = int64_t{d.width} * d.height * 4;
    std::vector<uint8_t> indexes(static_cast<size_t>(d.width) * d.height, 0);
    for (size_t i = 0; i < layout.movieChunks.size(); ++i) {
        const std::string& id = layout.movieIds[i];
        // Only chunks of stream 0 that hold bitmaps (the ids ending db or dc) are frames; index,
        // padding and other chunks are skipped.
        if (id.substr(0, 2) != "00" || (id.substr(2) != "db" && id.substr(2) != "dc")) continue;
        // Checked before each frame, repeats included, so memory stops growing at the limit.
        if (frameBytes * static_cast<int64_t>(clip.frames.size() + 1) > kMaxDecodedBytes) {
            return std::nullopt;
        }
        const std::string_view data = layout.movieChunks[i];
        // An empty chunk before any frame adds nothing.
        if (data.empty()) {
            // An empty chunk repeats the frame before it.
            if (!clip.frames.empty()) clip.frames.push_back(clip.frames.back());
            continue;
        }
        // RLE8 frames build on the shared indexes, while plain indexed frames overwrite them all.
        if (d.compression == kBiRle8) {
            ApplyRle8(d, data, indexes);
            clip.frames.push_back(IndexedImage(d, indexes));
        } else if (d.bitCount <= 8) {
            if (!ReadIndexes(d, data, indexes)) return std::nullopt;
            clip.frames.push_back(IndexedImage(d, indexes));
        } else {
            std::optional<QImage> image = TrueColourImage(d, data);
            if (!image) return std::nullopt;
            clip.frames.push_back(*image);
        }
    }
    if (clip.frames.empty()) return std::nullopt;
    return clip;
}

// The timer started by Play drives Advance at the clip's interval.
AviPlayer::AviPlayer(QWidget* parent) : QWidget(parent) {
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Advance(); });
}

bool AviPlayer::Open(const std::string& path) {
    Close();
    std::string bytes;
    // Close has already cleared the clip, so a failed read leaves no clip and nothing drawn.
    if (!FileExists(path) || !ReadWholeFile(path, bytes)) return false;
    clip_ = DecodeAviClip(bytes);
    // The size hint depends on the clip, so layouts are told to ask for it again.
    updateGeometry();
    update();
    return clip_.has_value();
}

// Always restarts from the first frame; without a clip it does nothing.
void AviPlayer::Play() {
    if (!clip_) return;
    current_ = 0;
    timer_.start(clip_->frameIntervalMs);
    update();
}

// Keeps the clip and the frame shown.
void AviPlayer::Stop() {
    timer_.stop();
}

void AviPlayer::Close() {
    timer_.stop();
    clip_.reset();
    current_ = 0;
    update();
}

void AviPlayer::Advance() {
    if (!clip_) return;
    // DecodeAviClip gives no clip without frames, so the modulo never divides by zero.
    current_ = (current_ + 1) % static_cast<int>(clip_->frames.size());
    // Drawn now rather than at the loop's next turn: where a long routine lets events run
    // only between its steps (the start-up), a frame left for later would show a step late.
    repaint();
}

QSize AviPlayer::sizeHint() const {
    return clip_ ? QSize(clip_->width, clip_->height) : QSize(0, 0);
}

// The frame is centred; in a widget smaller than the frame the offsets go negative and both sides
// are cut equally.
void AviPlayer::paintEvent(QPaintEvent*) {
    if (!clip_) return;
    const QImage& frame = clip_->frames[current_];
    QPainter painter(this);
    painter.drawImage((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
}
