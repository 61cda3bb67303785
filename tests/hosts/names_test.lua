-- hosts/lua/vesk.lua: which name an open hands the library.
local ffi = require("ffi")
local vesk = require("vesk").load(arg[1])

local chinese = "\228\184\173\230\150\135\229\144\141.txt"
assert(vesk.library_name("plain.txt", "Windows") == "plain.txt", "ASCII goes as it is")
assert(vesk.library_name(chinese, "Windows") == "\27%G" .. chinese, "UTF-8 is marked on Windows")
assert(vesk.library_name(chinese, "Linux") == chinese, "Linux takes the bytes")

local path = os.tmpname() .. "-" .. chinese
local handle = assert(vesk.open(path, "w"), "a Chinese name opens")
vesk.library.VeskWrite(handle, "written", 0, 7)
vesk.close(handle)
local file = assert(io.open(path, "rb"))
assert(file:read("*a") == "written", "the bytes are in the file of that name")
file:close()
local reader = assert(vesk.open_for_reading(path))
assert(vesk.read_range(reader, "0", 16) == "written")
vesk.close(reader)
os.remove(path)
-- Mode "w" empties a file that is there; no mode reads, and creates nothing.
local existing = os.tmpname()
file = assert(io.open(existing, "wb"))
file:write("old contents")
file:close()
local emptied = assert(vesk.open(existing, "w"), "mode w opens an existing file")
vesk.close(emptied)
file = assert(io.open(existing, "rb"))
assert(file:read("*a") == "", "mode w empties it")
file:close()
os.remove(existing)
local missing = existing .. "-missing"
assert(vesk.open(missing) == nil, "no mode is reading: a missing file is refused")
assert(io.open(missing, "rb") == nil, "and nothing is created")

-- The Windows choice reaches the library: marked, the Linux library opens
-- the name's UTF-8; plain, its bytes.
vesk.system = "Windows"
local marked_path = existing .. "-marked-" .. chinese
local marked = assert(vesk.open(marked_path, "w"), "a marked name opens")
vesk.close(marked)
vesk.system = jit.os
file = assert(io.open(marked_path, "rb"), "under the name's own bytes")
file:close()
os.remove(marked_path)
-- Without a path, Windows' own search first, then the installed folder.
local installed_folder = vesk.installed_folder
vesk.system = "Windows"
local dll = ffi.abi("64bit") and "Vesk64.dll" or "Vesk.dll"
for _, folder in ipairs({ [[C:\Program Files\Vesk\]], [[C:\Program Files\Vesk]] }) do
  vesk.installed_folder = function() return folder end
  local names = vesk.candidates()
  assert(#names == 2 and names[1] == dll and names[2] == [[C:\Program Files\Vesk\]] .. dll,
         "the installed folder comes second")
end
vesk.installed_folder = function() return nil end
assert(#vesk.candidates() == 1, "no installed folder, the one name")
vesk.system = jit.os
vesk.installed_folder = installed_folder
assert(vesk.candidates()[1] == "libvesk.so.2", "Linux: the run-time name")
print("the Lua module's names: as expected")
