-- Vesk for LuaJIT hosts, through the ffi: the twelve exports and a few
-- helpers.
--
--   local vesk = require("vesk").load()     -- or .load("/path/to/libvesk.so.2")
--   local file = vesk.open_for_reading("big.bin")
--   if file then
--     local data = vesk.read_range(file, "4294967301", 512)   -- a string, or nil
--     print(vesk.size_text(file), #data)
--     vesk.close(file)
--   end
--
-- Lua's numbers are doubles: above 2^53 they lose digits, and tostring()
-- gives text such as "1.4073748835533e+14" that the library reads as
-- outside the form. So sizes and positions stay text here, or become
-- uint64_t cdata (vesk.number()), which carry every value whole; a Lua
-- number is taken only where it is an exact integer below 2^53. The number
-- buffer is cdata of the module's own, which the collector never moves and
-- never frees while the module lives. The whole contract is include/vesk.h.
local ffi = require("ffi")

-- Vesk.dll on 32-bit Windows is stdcall; LuaJIT ignores the attribute
-- where there is only one convention.
ffi.cdef [[
char* __stdcall DllInit(char* number_buffer);
int32_t __stdcall Dll_Info(void);
int32_t __stdcall VeskClose(uint32_t handle);
int32_t __stdcall VeskGetPos(uint32_t handle);
uint32_t __stdcall VeskGetSiz(uint32_t handle);
uint32_t __stdcall VeskOpenR(const char* file_name);
uint32_t __stdcall VeskOpenRW(const char* file_name);
uint32_t __stdcall VeskOpenW(const char* file_name);
uint32_t __stdcall VeskRead(uint32_t handle, void* base, uint32_t offset, uint32_t count);
uint32_t __stdcall VeskSeek(uint32_t handle);
int32_t __stdcall VeskSetEOF(uint32_t handle);
uint32_t __stdcall VeskWrite(uint32_t handle, const void* base, uint32_t offset, uint32_t count);
long __stdcall RegGetValueA(void* key, const char* subkey, const char* value, uint32_t flags,
                            uint32_t* type, void* data, uint32_t* bytes);
]]

local M = {
  INVALID_HANDLE = 0xFFFFFFFF,
  NUMBER_BUFFER_SIZE = 21,
  LARGEST_NUMBER = 999999999999999999ULL,
}

local number = ffi.new("char[?]", M.NUMBER_BUFFER_SIZE)

-- The system the names are made for: jit.os, unless a test sets another.
M.system = jit.os

-- The folder the installer (Vesk-VERSION.msi) registered for this
-- process's bitness: InstallDir of HKLM\Software\Vesk, which a 32-bit
-- LuaJIT reads in the 32-bit view of the registry; nil where there is none.
-- In the ANSI code page, as ffi.load takes a name. A test may set another.
function M.installed_folder()
  local advapi32 = ffi.load("advapi32")
  local machine = ffi.cast("void*", ffi.cast("intptr_t", ffi.cast("int32_t", 0x80000002)))
  local folder = ffi.new("char[?]", 1024)
  local bytes = ffi.new("uint32_t[1]", 1024)
  if advapi32.RegGetValueA(machine, "Software\\Vesk", "InstallDir", 2, nil, folder, bytes) ~= 0 then
    return nil
  end
  return ffi.string(folder)
end

-- The names load tries without a path, in order. On Windows the DLL of the
-- process's bitness as Windows finds it (the program's folder, the
-- system's, PATH), then the one in the installed folder.
function M.candidates()
  if M.system ~= "Windows" then
    -- The run-time name: libvesk.so comes with the -dev package only.
    return { "libvesk.so.2" }
  end
  local name = ffi.abi("64bit") and "Vesk64.dll" or "Vesk.dll"
  local folder = M.installed_folder()
  if not folder then
    return { name }
  end
  local separator = folder:sub(-1) == "\\" and "" or "\\"
  return { name, folder .. separator .. name }
end

-- Loads the library once and registers the module's number buffer. The
-- exports are then M.library.VeskRead and so on.
function M.load(path)
  if not M.library then
    local names = path and { path } or M.candidates()
    for tried, name in ipairs(names) do
      local loaded, library = pcall(ffi.load, name)
      if loaded then
        M.library = library
        break
      elseif tried == #names then
        error(library, 2)
      end
    end
    M.library.DllInit(number)
  end
  return M
end

-- Writes a size or position into the number buffer: decimal text, a
-- uint64_t cdata, or a Lua number that is an exact integer below 2^53.
function M.put_number(value)
  local text
  if type(value) == "string" then
    text = value
  elseif type(value) == "number" then
    assert(value >= 0 and value < 2 ^ 53 and value % 1 == 0,
           "a Lua number above 2^53 has lost digits: pass text or uint64_t")
    text = string.format("%.0f", value)
  else
    text = tostring(ffi.cast("uint64_t", value)):gsub("ULL$", "")
  end
  assert(#text < M.NUMBER_BUFFER_SIZE, "no size or position Vesk carries")
  ffi.copy(number, text)
end

-- The number buffer's text as the library left it ("01048576"); "" where it
-- could not tell.
function M.number_text()
  return ffi.string(number)
end

-- The number buffer's value as uint64_t cdata, or nil for the empty text.
function M.number()
  local text = M.number_text()
  if not text:match("^%d+$") then
    return nil
  end
  local value = 0ULL
  for digit in text:gmatch("%d") do
    value = value * 10 + tonumber(digit)
  end
  return value
end

-- A name in the marked form begins with ESC % G and is UTF-8 after it: the
-- library opens it whatever the code page (vesk.h, the opens).
M.NAME_MARKER = "\27%G"

-- The name an open hands the library for a name in UTF-8, as a script's
-- own strings are. On Windows a name of ASCII alone goes as it is (every
-- code page holds it), any other in the marked form; elsewhere a name is
-- its bytes and goes as it is. system is M.system unless a test names one.
function M.library_name(name, system)
  if (system or M.system) == "Windows" and name:find("[\128-\255]") then
    return M.NAME_MARKER .. name
  end
  return name
end

local opens = { r = "VeskOpenR", w = "VeskOpenW", rw = "VeskOpenRW" }

-- Opens a file by its UTF-8 name: mode "r" reads (VeskOpenR), "w" writes,
-- creating or emptying (VeskOpenW), "rw" reads and writes, creating
-- (VeskOpenRW). The handle, or nil when the open was refused or the table
-- is full (the library answers INVALID_HANDLE or 0).
function M.open(name, mode)
  local handle = M.library[opens[mode or "r"]](M.library_name(name))
  if handle == 0 or handle == M.INVALID_HANDLE then
    return nil
  end
  return handle
end

-- VeskOpenR through open.
function M.open_for_reading(name)
  return M.open(name, "r")
end

-- The file's whole size as text, or nil when the system cannot tell it.
function M.size_text(handle)
  M.library.VeskGetSiz(handle)
  local text = M.number_text()
  return text ~= "" and (text:gsub("^0(%d)", "%1")) or nil
end

-- Moves to position; true when the library's echo says it moved there.
function M.seek(handle, position)
  M.put_number(position)
  local wanted = M.number()
  M.library.VeskSeek(handle)
  return M.number() == wanted
end

-- Up to count bytes from position as a string, or nil when the move was
-- refused.
function M.read_range(handle, position, count)
  if not M.seek(handle, position) then
    return nil
  end
  local buffer = ffi.new("uint8_t[?]", count + 1) -- the bytes and the NUL behind them
  local got = M.library.VeskRead(handle, buffer, 0, count)
  return ffi.string(buffer, got)
end

-- VeskClose: true when the system closed the handle.
function M.close(handle)
  return M.library.VeskClose(handle) ~= 0
end

return M
