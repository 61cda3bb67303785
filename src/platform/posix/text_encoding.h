// Windows-1252 text shown on a UTF-8 terminal.
#ifndef VESK_PLATFORM_POSIX_TEXT_ENCODING_H
#define VESK_PLATFORM_POSIX_TEXT_ENCODING_H

#include <cstdint>

namespace vesk::platform::posix {

// The UTF-8 form of one Windows-1252 byte for display: at most three bytes,
// returned in *out, and their count. Control bytes other than tab and line
// feed, and the five codes Windows-1252 leaves undefined, show as U+FFFD, so
// that text from memory cannot send commands to the terminal.
int Windows1252ToUtf8(std::uint8_t byte, char out[3]);

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_TEXT_ENCODING_H
