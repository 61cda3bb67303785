// Strict UTF-8, as the Unicode standard's table of well-formed byte
// sequences (chapter 3, table 3-7) gives it.
#include "platform/marked_names.h"

#include "diagnostics/coverage.h"

namespace vesk::platform {

bool IsStrictUtf8(const char* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes != 0) {
    const unsigned lead = *bytes++;
    VESK_BOUNDARY(lead == 0x7F);
    VESK_BOUNDARY(lead == 0x80);
    if (lead < 0x80) {
      continue;
    }
    // How many bytes follow, and the range of the first of them, which the
    // lead narrows: that is where overlong forms, surrogates and code points
    // past U+10FFFF are shut out.
    int following = 0;
    unsigned lowest = 0x80;
    unsigned highest = 0xBF;
    VESK_BOUNDARY(lead == 0xC1);
    VESK_BOUNDARY(lead == 0xC2);
    VESK_BOUNDARY(lead == 0xDF);
    VESK_BOUNDARY(lead == 0xE0);
    VESK_BOUNDARY(lead == 0xEF);
    VESK_BOUNDARY(lead == 0xF0);
    VESK_BOUNDARY(lead == 0xF4);
    VESK_BOUNDARY(lead == 0xF5);
    if (lead >= 0xC2 && lead <= 0xDF) {
      following = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
      lowest = lead == 0xE0 ? 0xA0 : 0x80;
      highest = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      following = 3;
      lowest = lead == 0xF0 ? 0x90 : 0x80;
      highest = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    for (int k = 0; k < following; ++k, lowest = 0x80, highest = 0xBF) {
      const unsigned next = *bytes++;
      VESK_BOUNDARY(next == lowest - 1);
      VESK_BOUNDARY(next == lowest);
      VESK_BOUNDARY(next == highest);
      VESK_BOUNDARY(next == highest + 1);
      if (next < lowest || next > highest) {
        return false;  // the NUL of a cut-off sequence too
      }
    }
  }
  return true;
}

}  // namespace vesk::platform
