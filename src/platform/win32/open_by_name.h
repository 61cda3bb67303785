// How the opens hand a name to the system: to CreateFileA as it came, or to
// CreateFileW, in the \\?\ form where the name or its full path is long.
#ifndef VESK_PLATFORM_WIN32_OPEN_BY_NAME_H
#define VESK_PLATFORM_WIN32_OPEN_BY_NAME_H

#include <windows.h>

namespace vesk::platform {

// The one preparation of a wide name, of units UTF-16 units, for both
// roads: the plain one (a name in the code page of the file functions,
// widened) and the marked one (a name in UTF-8). Null when the name goes to
// the system as it is: fewer than MAX_PATH units and absolute, or relative
// with a full path of fewer than MAX_PATH units, or a step that cannot be
// taken. Otherwise the name CreateFileW is given: one already in the \\?\ or
// \??\ form, of MAX_PATH units or more, as it is (taken literally); any
// other its full path (GetFullPathNameW) in the \\?\ form, \\?\UNC\ for
// \\server\share. The result lives in static storage until the next call.
const wchar_t* LongRoadName(const wchar_t* name, DWORD units);

}  // namespace vesk::platform

#endif  // VESK_PLATFORM_WIN32_OPEN_BY_NAME_H
