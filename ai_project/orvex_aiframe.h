// AI source images: reading and writing image files safely (size checked before decoding,
// writes that replace the target whole).
#pragma once

#include <QImage>
#include <QSize>

#include <optional>
#include <string>

namespace orvex_aiframe {

// Largest decoded image the AI side accepts, in MiB (an 8K frame of 16-bit channels fits).
inline constexpr int DECODE_LIMIT_MB = 512;

// The image's size from its header, without decoding; nothing when unreadable or not positive.
std::optional<QSize> image_size(const std::string& path);
// The decoded image, or a null image when the file is missing, unreadable, or would decode
// beyond DECODE_LIMIT_MB (checked from the header first, never by trying).
QImage read_image(const std::string& path);
// Encodes `image` (`format` given, else from the suffix of `out`) and replaces `out` through a
// unique temporary file beside it that is removed on failure, so `out` is always whole.
// False when nothing was written.
bool save_whole(const QImage& image, const std::string& out, const char* format = nullptr, int quality = -1);

}  // namespace orvex_aiframe
