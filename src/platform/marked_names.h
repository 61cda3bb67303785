// File names in the marked form: the three bytes ESC % G, with which ISO
// 2022 announces UTF-8, in front of a name in UTF-8. A host that can hand
// over bytes alone names any file through it, whatever its code page holds.
// No name that opens on Windows changes meaning, as Windows refuses control
// characters in names; on Linux a name that itself begins with the marker
// is named by the marker in front of it.
#ifndef VESK_PLATFORM_MARKED_NAMES_H
#define VESK_PLATFORM_MARKED_NAMES_H

namespace vesk::platform {

inline constexpr int kNameMarkerLength = 3;

// Whether name begins with the marker; its UTF-8 then begins
// kNameMarkerLength bytes on.
inline bool IsMarkedName(const char* name) {
  return name[0] == '\x1B' && name[1] == '%' && name[2] == 'G';
}

// Whether the text up to its NUL is UTF-8 as the Unicode standard defines
// it: no stray or missing continuation byte, no overlong form, no encoded
// surrogate, nothing above U+10FFFF, no sequence cut off by the NUL.
bool IsStrictUtf8(const char* text);

}  // namespace vesk::platform

#endif  // VESK_PLATFORM_MARKED_NAMES_H
