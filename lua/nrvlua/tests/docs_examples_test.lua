-- Every Lua example of the user guide runs as it is printed there: the
-- blocks are taken from the guide itself, so none can drift from the
-- module. Each runs in an environment of its own whose print is recorded.
local check = require "check"

local here = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$")
local guide = here .. "/../../../docs/kovra_lua.md"
local file = assert(io.open(guide, "r"))
local text = file:read("*a")
file:close()

local blocks = {}
for block in text:gmatch("```lua\n(.-)```") do
  blocks[#blocks + 1] = block
end
check.truthy(#blocks >= 2, "the guide's Lua examples were found")

for index, block in ipairs(blocks) do
  local printed = {}
  local env = setmetatable({
    print = function(...)
      local parts = {}
      for i = 1, select("#", ...) do parts[#parts + 1] = tostring(select(i, ...)) end
      printed[#printed + 1] = table.concat(parts, "\t")
    end,
  }, { __index = _G })
  local chunk, err = loadstring(block, "guide example " .. index)
  check.truthy(chunk, "example " .. index .. " compiles: " .. tostring(err))
  if chunk then
    setfenv(chunk, env)
    local ok, failure = pcall(chunk)
    check.truthy(ok, "example " .. index .. " runs: " .. tostring(failure))
    -- The XOR example prints each input's number and the network's output,
    -- which must round to the XOR of the input.
    if ok and block:find("xor", 1, true) then
      local expected = {0, 1, 1, 0}
      check.eq(#printed, 4, "the XOR example prints four lines")
      for i, line in ipairs(printed) do
        local number, value = line:match("^(%d+)\t(%S+)$")
        check.eq(tonumber(number), i, "line " .. i .. " names its input")
        check.near(tonumber(value), expected[i], 0.2, "XOR of input " .. i)
      end
    end
  end
end
check.finish()
