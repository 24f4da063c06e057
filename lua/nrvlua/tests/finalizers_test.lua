-- Every function of the module called while a script's finalizer destroys
-- the objects that very call works on. Any Lua allocation a call makes (a
-- table, a string, an error message) may run a collection step, and with
-- it a finalizer; the call must then neither read the freed objects nor
-- lose the destroy: it answers as it would have, or raises its own error,
-- and afterwards the destroyed handles name nothing and their memory is
-- given back. The victims are large enough to live in pages of their own,
-- so that reading one after it was freed faults even without a sanitizer.
local check = require "check"
local nrv = require "nrvlua"
jit.off()  -- finalizers never run on a compiled trace; keep to the interpreter

local bin = assert(arg[1], "usage: finalizers_test.lua BIN_DIR")
local images = bin .. "/data/digits-train-images.idx"
local labels = bin .. "/data/digits-train-labels.idx"
local testImages = bin .. "/data/digits-test-images.idx"
local testLabels = bin .. "/data/digits-test-labels.idx"
local scratch = os.tmpname()
local BIG = 300000  -- elements: 1.2 MB, beyond the allocator's threshold for mapped pages

-- A collection at every allocation check, run to its end (finalizers too).
collectgarbage("collect")
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1000000)

local function tensor(n, value)
  local t = nrv.tensor_create(n, nrv.TENSOR_ZERO, "victim")
  for i = 0, math.min(n, 8) - 1 do nrv.tensor_set(t, i, value or (i + 1)) end
  return t
end

-- A compiled 2-3-1 network with training and test data and one epoch trained.
local function network()
  local n = nrv.create("victim", nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM)
  nrv.add_layer(n, 2, nrv.ACTIVATION_NONE)
  nrv.add_layer(n, 3, nrv.ACTIVATION_TANH)
  nrv.add_layer(n, 1, nrv.ACTIVATION_SIGMOID)
  nrv.compile(n)
  local x = nrv.tensor_from_table({0, 0, 0, 1, 1, 0, 1, 1})
  local y = nrv.tensor_from_table({0, 1, 1, 0})
  nrv.set_train_data(n, 4, x, y)
  nrv.set_test_data(n, 4, x, y)
  nrv.train(n, 1, 4, 0, 0.1, 0)
  nrv.tensor_destroy(x)
  nrv.tensor_destroy(y)
  return n
end

local function uncompiled()
  local n = nrv.create("victim")
  nrv.add_layer(n, 4, nrv.ACTIVATION_NONE)
  return n
end

local function digitsNetwork()
  local n = nrv.create("digits", nrv.CRITERION_CCE, nrv.VALIDATION_ARGMAX)
  nrv.add_layer(n, 64, nrv.ACTIVATION_NONE)
  nrv.add_layer(n, 10, nrv.ACTIVATION_SOFTMAX)
  nrv.compile(n)
  return n
end

local function savedTensor()
  nrv.tensor_save(tensor(BIG), scratch)
  return scratch
end

local function savedNetwork()
  nrv.save(network(), scratch, true)
  return scratch
end

-- Each case: set() makes the call's arguments and lists what the finalizer
-- destroys, as { args, tensors = {...}, networks = {...} }.
local cases = {
  version = function() return { {}, tensors = { tensor(BIG) } } end,
  randn = function() return { { 0, 1 }, tensors = { tensor(BIG) } } end,
  rand = function() return { { 0, 1 }, tensors = { tensor(BIG) } } end,
  milliseconds = function() return { {}, tensors = { tensor(BIG) } } end,
  print_duration = function() return { { "finalizer", 1, "m" }, tensors = { tensor(BIG) } } end,
  tensor_create = function()
    local s = tensor(BIG)
    return { { BIG, nrv.TENSOR_ZERO, "copy", s }, tensors = { s } }
  end,
  tensor_from_table = function() return { { { 1, 2, 3 } }, tensors = { tensor(BIG) } } end,
  tensor_to_table = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_reset = function()
    local t, s = tensor(BIG), tensor(BIG, 2)
    return { { t, nrv.TENSOR_ZERO, s }, tensors = { t, s } }
  end,
  tensor_set = function() local t = tensor(BIG) return { { t, 3, 7 }, tensors = { t } } end,
  tensor_get = function() local t = tensor(BIG) return { { t, 3 }, tensors = { t } } end,
  tensor_size = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_copy = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_stats = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_mean = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_stddev = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_max = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_min = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  tensor_normalize = function() local t = tensor(BIG) return { { t, 1, 2 }, tensors = { t } } end,
  tensor_denormalize = function()
    local t = tensor(BIG)
    nrv.tensor_normalize(t, 1, 2)
    return { { t }, tensors = { t } }
  end,
  tensor_print = function() local t = tensor(BIG) return { { t, "victim", 2 }, tensors = { t } } end,
  tensor_save = function() local t = tensor(BIG) return { { t, scratch }, tensors = { t } } end,
  tensor_load = function()
    local file, into = savedTensor(), tensor(BIG)
    return { { file, into }, tensors = { into } }
  end,
  tensor_destroy = function() local t = tensor(BIG) return { { t }, tensors = { t } } end,
  argmax = function()
    local n = network()
    nrv.predict(n, 1)
    return { { nrv.get_output(n) }, networks = { n } }
  end,
  create = function() return { { "made" }, tensors = { tensor(BIG) } } end,
  set_log = function() local n = network() return { { n, scratch, false }, networks = { n } } end,
  add_layer = function() local n = uncompiled() return { { n, 3, nrv.ACTIVATION_RELU }, networks = { n } } end,
  add_layer_conv = function()
    local n = uncompiled()
    return { { n, 1, 2, 2, 2, 2, nrv.ACTIVATION_RELU, 0, "conv", 1, 0 }, networks = { n } }
  end,
  get_layer_input_size = function()
    local n = nrv.create("conv")
    local l = nrv.add_layer_conv(n, 1, 4, 4, 2, 3, nrv.ACTIVATION_RELU)
    return { { l }, networks = { n } }
  end,
  get_layer_output_size = function()
    local n = nrv.create("conv")
    local l = nrv.add_layer_conv(n, 1, 4, 4, 2, 3, nrv.ACTIVATION_RELU)
    return { { l }, networks = { n } }
  end,
  summary = function() local n = network() return { { n }, networks = { n } } end,
  compile = function() local n = network() return { { n }, networks = { n } } end,
  reset_gradient = function() local n = network() return { { n }, networks = { n } } end,
  propagate_forward = function()
    local n, x = network(), nrv.tensor_from_table({ 1, 0 })
    return { { n, x }, tensors = { x }, networks = { n } }
  end,
  loss = function()
    local n, x, y = network(), nrv.tensor_from_table({ 1, 0 }), nrv.tensor_from_table({ 1 })
    nrv.propagate_forward(n, x)
    return { { n, y }, tensors = { x, y }, networks = { n } }
  end,
  propagate_backward = function()
    local n, x, y = network(), nrv.tensor_from_table({ 1, 0 }), nrv.tensor_from_table({ 1 })
    nrv.propagate_forward(n, x)
    nrv.loss(n, y)
    return { { n }, tensors = { x, y }, networks = { n } }
  end,
  update_parameters = function()
    local n, x, y = network(), nrv.tensor_from_table({ 1, 0 }), nrv.tensor_from_table({ 1 })
    nrv.propagate_forward(n, x)
    nrv.loss(n, y)
    nrv.propagate_backward(n)
    return { { n, 0.1 }, tensors = { x, y }, networks = { n } }
  end,
  get_output = function() local n = network() nrv.predict(n, 1) return { { n }, networks = { n } } end,
  init_train = function() local n = network() return { { n, 4, 2, 1, 25 }, networks = { n } } end,
  get_train_input = function() local n = network() return { { n, 2 }, networks = { n } } end,
  get_train_target = function() local n = network() return { { n, 2 }, networks = { n } } end,
  get_train_output = function() local n = network() return { { n, 2 }, networks = { n } } end,
  set_train_data = function()
    local n, x, y = network(), nrv.tensor_from_table({ 0, 1, 1, 0 }), nrv.tensor_from_table({ 1, 1 })
    return { { n, 2, x, y }, tensors = { x, y }, networks = { n } }
  end,
  train = function() local n = network() return { { n, 3, 2, 1, 0.1, 0 }, networks = { n } } end,
  init_test = function() local n = network() return { { n, 4, 2, 1 }, networks = { n } } end,
  get_test_input = function() local n = network() return { { n, 2 }, networks = { n } } end,
  get_test_target = function() local n = network() return { { n, 2 }, networks = { n } } end,
  get_test_output = function() local n = network() return { { n, 2 }, networks = { n } } end,
  set_test_data = function()
    local n, x, y = network(), nrv.tensor_from_table({ 0, 1, 1, 0 }), nrv.tensor_from_table({ 1, 1 })
    return { { n, 2, x, y }, tensors = { x, y }, networks = { n } }
  end,
  predict = function()
    local n = network()
    local x, y, o = nrv.tensor_from_table({ 0, 1, 1, 0 }), nrv.tensor_from_table({ 1, 1 }), tensor(2)
    return { { n, x, y, o }, tensors = { x, y, o }, networks = { n } }
  end,
  get_best_epoch = function() local n = network() return { { n }, networks = { n } } end,
  get_cost_train = function() local n = network() return { { n, 1 }, networks = { n } } end,
  get_cost_validation = function() local n = network() return { { n, 1 }, networks = { n } } end,
  get_accuracy = function() local n = network() return { { n, 1 }, networks = { n } } end,
  destroy = function() local n = network() return { { n }, networks = { n } } end,
  save_cost = function() local n = network() return { { n, scratch }, networks = { n } } end,
  -- A folder that is not there: the save fails and its reason is returned
  -- as a string, made after the library's answer.
  save = function()
    local n = network()
    return { { n, scratch .. ".missing/net.nrv", true }, networks = { n } }
  end,
  load = function() return { { savedNetwork() }, tensors = { tensor(BIG) } } end,
  mnist_load_train = function()
    local n = digitsNetwork()
    return { { n, images, labels }, networks = { n } }
  end,
  mnist_load_test = function()
    local n = digitsNetwork()
    return { { n, testImages, testLabels }, networks = { n } }
  end,
}

-- The cases cover the module's own function table, and nothing else.
for name, value in pairs(nrv) do
  if type(value) == "function" then check.truthy(cases[name], "a finalizer case for " .. name) end
end
for name in pairs(cases) do check.eq(type(nrv[name]), "function", "case names a function: " .. name) end

-- A finalizer that runs at the first collection step from now: newproxy
-- makes a userdata with a metatable (Lua 5.1 runs __gc for userdata only),
-- unreachable once this returns.
local function armFinalizer(f)
  local proxy = newproxy(true)
  getmetatable(proxy).__gc = f
end

local function named(handle, kind)
  if kind == "tensor" then return (pcall(nrv.tensor_size, handle)) end
  return (pcall(nrv.get_best_epoch, handle))
end

local names = {}
for name in pairs(cases) do names[#names + 1] = name end
table.sort(names)
for _, name in ipairs(names) do
  local setup = cases[name]()
  local args = setup[1]
  local destroyed = 0
  collectgarbage("collect")
  armFinalizer(function()
    for _, t in ipairs(setup.tensors or {}) do nrv.tensor_destroy(t) end
    for _, n in ipairs(setup.networks or {}) do pcall(nrv.destroy, n) end
    destroyed = destroyed + 1
  end)
  local ok, err = pcall(nrv[name], unpack(args, 1, table.maxn(args)))
  check.truthy(ok or tostring(err):find("nrvlua%.[%w_]+: "), name .. ": answers or raises its own error: " .. tostring(err))
  collectgarbage("collect")
  check.eq(destroyed, 1, name .. ": the finalizer ran once")
  for _, t in ipairs(setup.tensors or {}) do check.truthy(not named(t, "tensor"), name .. ": destroyed tensor names nothing") end
  for _, n in ipairs(setup.networks or {}) do check.truthy(not named(n, "network"), name .. ": destroyed network names nothing") end
end

-- A tensor destroyed during a call is freed when the call ends, whether it
-- returns or raises: its pages go back (seen in the address space).
local function addressSpace()
  local f = assert(io.open("/proc/self/statm"))
  local pages = f:read("*n")
  f:close()
  return pages * 4096
end
local HUGE = 16 * 1024 * 1024  -- elements: 64 MB
local sanitized = (os.getenv("LD_PRELOAD") or ""):find("libasan", 1, true) ~= nil
for _, raising in ipairs({ false, true }) do
  local victim = nrv.tensor_create(HUGE, nrv.TENSOR_ZERO, "huge")
  local small = nrv.tensor_from_table({ 1, 2, 3 })
  collectgarbage("collect")
  local before = addressSpace()
  armFinalizer(function() nrv.tensor_destroy(victim) end)
  local ok = pcall(function()
    if raising then nrv.tensor_normalize(small, 0, 0) end  -- raises: its message is an allocation
    return nrv.tensor_to_table(small)
  end)
  check.eq(ok, not raising, "the call's own answer")
  collectgarbage("collect")
  -- (AddressSanitizer holds freed memory back in its quarantine.)
  if not sanitized then
    check.truthy(before - addressSpace() > HUGE * 3, (raising and "raising" or "returning") ..
      " call: the destroyed tensor's memory is given back once the call ends")
  end
  nrv.tensor_destroy(small)
end
os.remove(scratch)

-- Last: the module itself collected during a call (every reference to its
-- table dropped, one function kept): the tensor the call works on stays
-- whole until the call has ended, and then everything is freed.
local toTable, size = nrv.tensor_to_table, nrv.tensor_size
local kept = tensor(BIG, 5)
local failures = check.failures
-- The module table is garbage from here on; the next collection step, the
-- first allocation of the call below, runs its close-down.
nrv, nrvlua, package.loaded.nrvlua = nil, nil, nil
local ok, values = pcall(toTable, kept)
check.truthy(ok, "tensor_to_table while the module closes: " .. tostring(values))
check.eq(ok and #values, BIG, "every element read")
check.eq(ok and values[1], 5, "first element")
check.truthy(not pcall(size, kept), "after the close-down the handle names nothing")
check.eq(check.failures, failures, "no failure in the close-down case")
check.finish()
