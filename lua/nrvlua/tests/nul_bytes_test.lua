-- A Lua string may hold a NUL byte; the system and the library take a
-- name up to the first one. A file name or an object name holding one is
-- refused, naming the argument, instead of being cut silently: a save to
-- "s.nrv\0.evil" must not write s.nrv, a file the script never named.
local check = require "check"
local n = require "nrvlua"
local folder = os.tmpname()
os.remove(folder)
assert(os.execute("mkdir -p '" .. folder .. "'") == 0)

local function exists(path)
  local f = io.open(path, "rb")
  if f then f:close() end
  return f ~= nil
end

local net = n.create("a", n.CRITERION_MSE, n.VALIDATION_LOSS, n.OPTIMIZER_ADAM)
n.add_layer(net, 2, n.ACTIVATION_NONE)
n.add_layer(net, 1, n.ACTIVATION_SIGMOID)
n.compile(net)
local t = n.tensor_from_table({1, 2})
n.set_train_data(net, 1, t, n.tensor_from_table({1}))
n.train(net, 1, 1, 0, 0, 0)
local real = folder .. "/real.nrv"
check.eq(n.save(net, real, true), 1, "the network saves")
check.eq(n.tensor_save(t, folder .. "/real.nrt"), 1, "the tensor saves")

-- Each function that takes a file name: the argument's position and a call
-- with a name. The names before the NUL byte name files that exist
-- (readers) or that a writer would make.
local fileCalls = {
  save = {2, function(name) return n.save(net, name, true) end, "s.nrv"},
  save_cost = {2, function(name) return n.save_cost(net, name) end, "c.txt"},
  set_log = {2, function(name) return n.set_log(net, name, false) end, "l.txt"},
  tensor_save = {2, function(name) return n.tensor_save(t, name) end, "t.nrt"},
  load = {1, function(name) return n.load(name) end, "real.nrv"},
  tensor_load = {1, function(name) return n.tensor_load(name) end, "real.nrt"},
  mnist_load_train = {2, function(name) return n.mnist_load_train(net, name, name) end, "real.nrv"},
  mnist_load_test = {2, function(name) return n.mnist_load_test(net, name, name) end, "real.nrv"},
}
-- The table covers every function of the module that reads or writes a file.
for name, value in pairs(n) do
  if type(value) == "function" and (name:find("save") or name:find("load") or name:find("log")) then
    check.truthy(fileCalls[name], name .. " takes a file name and is in the table")
  end
end
for name, call in pairs(fileCalls) do
  local position, run, file = call[1], call[2], call[3]
  local before = check.fileBytes(folder .. "/" .. file)
  check.raises(string.format("nrvlua.%s: invalid argument #%d (file name holding a NUL byte)", name,
                             position),
               run, folder .. "/" .. file .. "\0.evil")
  check.eq(check.fileBytes(folder .. "/" .. file), before, name .. " leaves the file it would cut to alone")
  check.truthy(not exists(folder .. "/" .. file .. ".evil"), name .. " writes no other file")
end

-- Names of networks, layers and tensors.
local fresh = n.create("f")
local nameCalls = {
  {"create", 1, function() return n.create("ab\0cd") end},
  {"add_layer", 5, function() return n.add_layer(fresh, 2, n.ACTIVATION_NONE, 0, "x\0y") end},
  {"add_layer_conv", 9, function()
    return n.add_layer_conv(fresh, 1, 2, 2, 1, 1, n.ACTIVATION_NONE, 0, "c\0d", 1, 0)
  end},
  {"tensor_create", 3, function() return n.tensor_create(2, n.TENSOR_ZERO, "ab\0cd") end},
}
for _, call in ipairs(nameCalls) do
  check.raises(string.format("nrvlua.%s: invalid argument #%d (name holding a NUL byte)", call[1],
                             call[2]), call[3])
end
-- The refused layers were not added: the first layer added now is the input.
n.add_layer(fresh, 2, n.ACTIVATION_NONE, 0, "in")
n.add_layer(fresh, 1, n.ACTIVATION_NONE, 0, "out")
n.compile(fresh)

os.execute("rm -rf '" .. folder .. "'")
check.finish()
