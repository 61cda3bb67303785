-- hosts/lua/vesk.lua: which name an open hands the library.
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
print("the Lua module's names: as expected")
