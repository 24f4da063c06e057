-- A handle names one object for its life and never another: a handle of a
-- destroyed tensor, network, layer or network-owned tensor is refused by
-- every call that takes a handle, even when a new object of its kind has
-- just been made (where the memory of the old one is handed on), and that
-- new object is left as it was. The table of calls is checked against the
-- module's own function table, so a function added later without a case
-- fails here.
local check = require "check"
local n = require "nrvlua"
local scratch = os.tmpname()

-- Objects of each kind, the way a script makes them; each kind's make
-- gives the handle and the object's state as a text that a call through a
-- wrong handle would change.
local function network()
  local net = n.create("w", n.CRITERION_MSE, n.VALIDATION_LOSS, n.OPTIMIZER_ADAM)
  n.add_layer(net, 3, n.ACTIVATION_NONE)
  n.add_layer(net, 1, n.ACTIVATION_SIGMOID)
  n.compile(net)
  local inputs, targets = n.tensor_from_table({1, 2, 3}), n.tensor_from_table({1})
  n.set_train_data(net, 1, inputs, targets)
  n.set_test_data(net, 1, inputs, targets)
  n.train(net, 1, 1, 0, 0.01, 0)
  return net
end

local probe = n.tensor_from_table({0.5, -1, 2})
local function networkState(net)
  local ok, text = pcall(function()
    local out = n.tensor_create(1, n.TENSOR_ZERO, "out")
    n.predict(net, probe, 0, out)
    return table.concat({n.tensor_get(out, 0), n.predict(net, 1), n.get_cost_train(net, 1),
                         n.get_best_epoch(net)}, " ")
  end)
  return ok and text or "gone: " .. tostring(text)
end

local kinds = {
  T = {
    nilWords = "(nil tensor)",
    make = function() return n.tensor_from_table({1, 2, 3}) end,
    kill = function(t) n.tensor_destroy(t) end,
    state = function(t)
      local ok, values = pcall(n.tensor_to_table, t)
      return ok and table.concat(values, " ") or "gone"
    end,
  },
  N = {
    nilWords = "(nil NRV)",
    make = network,
    kill = function(net) n.destroy(net) end,
    state = networkState,
  },
  L = {
    nilWords = "(nil layer)",
    make = function()
      local net = n.create("l")
      local layer = n.add_layer_conv(net, 1, 3, 3, 2, 1, n.ACTIVATION_NONE, 0, "c", 1, 0)
      return layer, net
    end,
    kill = function(_, net) n.destroy(net) end,
    state = function(layer)
      local ok, size = pcall(n.get_layer_output_size, layer)
      return ok and tostring(size) or "gone"
    end,
  },
  O = {
    nilWords = "(nil tensor)",
    make = function()
      local net = network()
      n.predict(net, probe)
      return n.get_output(net), net
    end,
    kill = function(_, net) n.destroy(net) end,
    state = function(t)
      local ok, index = pcall(n.argmax, t)
      return ok and tostring(index) or "gone"
    end,
  },
}

-- A tensor file of three elements, for tensor_load into a tensor.
local tensorFile = scratch .. ".t"
n.tensor_save(n.tensor_from_table({7, 8, 9}), tensorFile)

-- Every call that takes a handle: its arguments, with the letter of a kind
-- where a handle stands. A call through a destroyed handle raises that
-- argument's nil message; tensor_destroy returns 0 instead.
local calls = {
  {"tensor_create", 3, n.TENSOR_ZERO, "x", "T"},
  {"tensor_to_table", "T"},
  {"tensor_reset", "T", n.TENSOR_ZERO},
  {"tensor_reset", "T", n.TENSOR_ZERO, "T"},
  {"tensor_set", "T", 0, 9},
  {"tensor_get", "T", 0},
  {"tensor_size", "T"},
  {"tensor_copy", "T"},
  {"tensor_stats", "T"},
  {"tensor_mean", "T"},
  {"tensor_stddev", "T"},
  {"tensor_max", "T"},
  {"tensor_min", "T"},
  {"tensor_normalize", "T", 0, 1},
  {"tensor_denormalize", "T"},
  {"tensor_print", "T", "x", 1},
  {"tensor_save", "T", scratch},
  {"tensor_load", tensorFile, "T"},
  {"tensor_destroy", "T"},
  {"argmax", "T"},
  {"argmax", "O"},
  {"set_log", "N", scratch, true},
  {"add_layer", "N", 3, n.ACTIVATION_NONE},
  {"add_layer_conv", "N", 1, 3, 3, 1, 1, n.ACTIVATION_NONE},
  {"get_layer_input_size", "L"},
  {"get_layer_output_size", "L"},
  {"summary", "N"},
  {"compile", "N"},
  {"reset_gradient", "N"},
  {"propagate_forward", "N", "T"},
  {"loss", "N", "T"},
  {"propagate_backward", "N"},
  {"update_parameters", "N", 0.01},
  {"get_output", "N"},
  {"init_train", "N", 1, 3, 1, 0},
  {"get_train_input", "N", 1},
  {"get_train_target", "N", 1},
  {"get_train_output", "N", 1},
  {"set_train_data", "N", 1, "T", "T"},
  {"train", "N", 1, 1, 0, 0.01, 0},
  {"init_test", "N", 1, 3, 1},
  {"get_test_input", "N", 1},
  {"get_test_target", "N", 1},
  {"get_test_output", "N", 1},
  {"set_test_data", "N", 1, "T", "T"},
  {"predict", "N", 1},
  {"predict", "N", "T"},
  {"predict", "N", "T", "T"},
  {"predict", "N", "T", 0, "T"},
  {"get_best_epoch", "N"},
  {"get_cost_train", "N", 1},
  {"get_cost_validation", "N", 1},
  {"get_accuracy", "N", 1},
  {"destroy", "N"},
  {"save_cost", "N", scratch},
  {"save", "N", scratch, false},
  {"mnist_load_train", "N", scratch, scratch},
  {"mnist_load_test", "N", scratch, scratch},
}
-- The functions that take no handle at all.
local withoutHandles = {version = true, randn = true, rand = true, milliseconds = true,
                        print_duration = true, tensor_from_table = true, create = true, load = true}

-- Each function of the module is in one of the two lists.
local listed = {}
for _, call in ipairs(calls) do listed[call[1]] = true end
for name, value in pairs(n) do
  if type(value) == "function" then
    check.truthy(listed[name] or withoutHandles[name], name .. " is listed as taking handles or not")
  end
end

-- The arguments of a call with the dead handle at deadAt and live objects
-- at the other handle places: every lookup comes before the library is
-- called, so their shapes do not matter.
local function argumentsWith(call, deadAt, dead)
  local args = {}
  for i = 2, #call do
    local a = call[i]
    if i - 1 == deadAt then
      args[i - 1] = dead
    elseif type(a) == "string" and kinds[a] then
      args[i - 1] = (kinds[a].make())
    else
      args[i - 1] = a
    end
  end
  return args
end

for _, call in ipairs(calls) do
  for position = 1, #call - 1 do
    local kind = kinds[call[position + 1]]
    if type(call[position + 1]) == "string" and kind then
      local what = string.format("%s with a dead handle #%d", call[1], position)
      -- The dead handle, and a new object of its kind made right after:
      -- the one its memory would go to.
      local old, oldOwner = kind.make()
      kind.kill(old, oldOwner)
      local new, newOwner = kind.make()
      local before = kind.state(new, newOwner)
      local args = argumentsWith(call, position, old)
      local ok, result = pcall(n[call[1]], unpack(args, 1, #call - 1))
      if call[1] == "tensor_destroy" then
        check.truthy(ok and result == 0, what .. " returns 0")
      else
        check.truthy(not ok, what .. " is refused")
        local words = "invalid argument #" .. position .. " " .. kind.nilWords
        check.truthy(not ok and tostring(result):find(words, 1, true),
                     what .. ": " .. tostring(result))
      end
      check.eq(kind.state(new, newOwner), before, what .. " leaves the new object as it was")
      check.truthy(old ~= new, what .. ": the new object has a handle of its own")
    end
  end
end

os.remove(scratch)
os.remove(tensorFile)
check.finish()
