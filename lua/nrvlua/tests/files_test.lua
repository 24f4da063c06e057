-- Every value of a network or tensor file is one that the calls could
-- have set: a file holding another (a rate of inf, a negative optimiser
-- step count, a flag of 2, bytes after the end) is refused by load as
-- damaged, naming the value, instead of being taken and failing or climbing
-- later. And every limit load applies is applied where the value is set:
-- a network no file can hold is refused when it is made, not saved and
-- lost behind "truncated network file" at the next load.
local check = require "check"
local ffi = require "ffi"
local n = require "nrvlua"
local scratch = os.tmpname()

local function bytesOf(ctype, value)
  return ffi.string(ffi.new(ctype .. "[1]", value), ffi.sizeof(ctype))
end
local function int32(v) return bytesOf("int32_t", v) end
local function float(v) return bytesOf("float", v) end
local function int64(v) return bytesOf("int64_t", v) end
local function byte(v) return string.char(v) end

local function readFile(path)
  local f = assert(io.open(path, "rb"))
  local text = f:read("*a")
  f:close()
  return text
end
local function writeFile(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

-- A network as scripts make one, named "h", with its file: the header,
-- then an input layer of 2 and a dense layer of 1 (no layer names).
local net = n.create("h", n.CRITERION_MSE, n.VALIDATION_LOSS, n.OPTIMIZER_ADAM)
n.add_layer(net, 2, n.ACTIVATION_NONE)
n.add_layer(net, 1, n.ACTIVATION_SIGMOID)
n.compile(net)
local good = scratch .. ".nrv"
check.eq(n.save(net, good, true), 1, "the network saves")
local saved = readFile(good)
check.truthy(n.load(good) ~= 0, "and loads back")

-- Where each value stands (0-based byte offsets) in that file.
local at = {name = 8, criterion = 13, validation = 17, optimizer = 21, verbose = 25, rate = 26,
            share = 30, state = 34, step = 35, count = 43}
local layer1, layer2 = 47, 47 + 52
local params = layer2 + 52
local function field(layerAt, index) return layerAt + 8 + 4 * index end  -- activation is index 0
local function scaleOf(layerAt) return layerAt + 48 end

local function patched(offset, bytes)
  return saved:sub(1, offset) .. bytes .. saved:sub(offset + #bytes + 1)
end

-- Each header field with values no call could have set, and the words the
-- refusal names it by.
local damaged = {
  {"rate inf", patched(at.rate, float(math.huge)), "learning rate inf is not a finite number"},
  {"rate nan", patched(at.rate, float(0 / 0)), "learning rate is not a number (nan)"},
  {"rate 0", patched(at.rate, float(0)), "learning rate must be positive"},
  {"rate -1", patched(at.rate, float(-1)), "learning rate must be positive"},
  {"criterion 9", patched(at.criterion, int32(9)), "unknown criterion 9"},
  {"validation 7", patched(at.validation, int32(7)), "unknown validation 7"},
  {"optimizer -2", patched(at.optimizer, int32(-2)), "unknown optimizer -2"},
  {"verbose flag 2", patched(at.verbose, byte(2)), "a flag of 2, where 0 or 1 stands"},
  {"state flag 255", patched(at.state, byte(255)), "a flag of 255, where 0 or 1 stands"},
  {"share 100", patched(at.share, int32(100)), "validation share 100% out of 0..99"},
  {"share -1", patched(at.share, int32(-1)), "validation share -1% out of 0..99"},
  {"step -1", patched(at.step, int64(-1)), "optimiser step count -1 below 0"},
  {"step -2^62", patched(at.step, int64(-2^62)), "optimiser step count -4611686018427387904 below 0"},
  {"1 layer", patched(at.count, int32(1)), "1 layers, where a network holds 2 to 4096"},
  {"4097 layers", patched(at.count, int32(4097)), "4097 layers, where a network holds 2 to 4096"},
  {"name of 4097 bytes", patched(at.name, int32(4097)), "a name longer than 4096 bytes"},
  {"layer name of 9999 bytes", patched(layer1 + 4, int32(9999)), "layer 1: a name longer than 4096 bytes"},
  {"input layer with an activation", patched(field(layer1, 0), int32(n.ACTIVATION_RELU)),
   "layer 1: the input layer takes no activation"},
  {"dense layer of unknown activation", patched(field(layer2, 0), int32(3)), "layer 2: unknown activation 3"},
  {"dense layer with a stride of 0", patched(field(layer2, 8), int32(0)),
   "layer 2: sizes or geometry that do not fit"},
  {"dense layer with channels", patched(field(layer2, 3), int32(4)),
   "layer 2: sizes or geometry that do not fit"},
  {"layer of unknown kind", patched(layer2, int32(7)), "layer 2: unknown kind"},
  {"negative initial scale", patched(scaleOf(layer2), float(-1)),
   "layer 2: initial scale -1 is negative (0 takes the default scale)"},
  {"initial scale 1e38", patched(scaleOf(layer2), float(1e38)),
   "layer 2: initial scale 1e+38 is too large (at most 3.77778e+37)"},
  {"initial scale nan", patched(scaleOf(layer2), float(0 / 0)),
   "layer 2: initial scale is not a number (nan)"},
  {"a byte after the end", saved .. "\0", "bytes after the last parameter"},
  {"a weight of nan", patched(params, float(0 / 0)), "layer 2 weights value 1 is nan, not finite"},
  {"a bias of inf", patched(params + 24, float(math.huge)), "layer 2 biases value 1 is inf, not finite"},
  {"a negative second moment", patched(params + 20, float(-1)),
   "layer 2 weights optimiser state value 2: negative second moment"},
  {"a step count without the optimiser's state", patched(at.state, byte(0) .. int64(5)),
   "optimiser step count 5 without the optimiser's state"},
}
-- The parameters follow the layers: each array's values, then (with the
-- optimiser's state) its two state arrays, weights before biases.
check.eq(#saved, params + 4 * 9, "the parameters are where the table says")
check.eq(saved:sub(layer2 + 1, layer2 + 4), int32(1), "the second layer is where the table says (dense)")
for _, case in ipairs(damaged) do
  local path = scratch .. ".bad"
  writeFile(path, case[2])
  local ok, err = pcall(n.load, path)
  check.truthy(not ok, case[1] .. " is refused")
  check.truthy(tostring(err):find("': damaged network file (" .. case[3], 1, true),
               case[1] .. ": " .. tostring(err))
  os.remove(path)
end

-- The optimiser's state of each optimiser: a negative value where its
-- steps only leave values of 0 or more (a square's running mean, a largest
-- gradient, a step size) is refused, naming the value; one where a step
-- leaves any sign (a first moment, Rprop's last gradient) loads and trains.
local neverNegative = {
  OPTIMIZER_RMSPROP = {2, "negative mean square of the gradient"},
  OPTIMIZER_RPROP = {1, "negative step size"},
  OPTIMIZER_ADAM = {2, "negative second moment"},
  OPTIMIZER_ADAMAX = {2, "negative largest gradient"},
}
local x, y = n.tensor_from_table({0, 0, 0, 1, 1, 0, 1, 1}), n.tensor_from_table({0, 1, 1, 0})
local optimizers = 0
for name, optimizer in pairs(n) do
  if name:find("^OPTIMIZER_") then
    optimizers = optimizers + 1
    local rule = neverNegative[name]
    check.truthy(rule, name .. " has its rule in the table")
    local trained = n.create("h", n.CRITERION_MSE, n.VALIDATION_LOSS, optimizer, false, 0.05)
    n.add_layer(trained, 2, n.ACTIVATION_NONE)
    n.add_layer(trained, 1, n.ACTIVATION_SIGMOID)
    n.compile(trained)
    n.set_train_data(trained, 4, x, y)
    n.train(trained, 3, 2, 0, 0, 0)
    check.eq(n.save(trained, good, true), 1, name .. ": the trained network saves")
    local bytes = readFile(good)
    for state = 1, 2 do
      -- The first weight's value in state array 1 or 2 of layer 2.
      local offset = params + 8 * state
      writeFile(good, bytes:sub(1, offset) .. float(-1) .. bytes:sub(offset + 5))
      local ok, result = pcall(n.load, good)
      if rule and state == rule[1] then
        check.truthy(not ok and tostring(result):find(
          "damaged network file (layer 2 weights optimiser state value 1: " .. rule[2] .. ")", 1, true),
          name .. " state " .. state .. ": " .. tostring(result))
      else
        check.truthy(ok, name .. " state " .. state .. " of -1 loads: " .. tostring(result))
        if ok then
          n.set_train_data(result, 4, x, y)
          local cost = n.train(result, 2, 2, 0, 0, 0)
          check.truthy(cost == cost and cost < math.huge, name .. " state " .. state .. " trains on")
        end
      end
    end
  end
end
check.eq(optimizers, 4, "the module's optimisers")

-- A tensor file: "NRVT", version, size, the mean and deviation of a
-- normalisation (both 0 when none), the name, the values.
local t = n.tensor_from_table({1, 2, 3})
local tensorFile = scratch .. ".nrt"
check.eq(n.tensor_save(t, tensorFile), 1, "the tensor saves")
local tensorSaved = readFile(tensorFile)
local function tensorPatched(offset, bytes)
  return tensorSaved:sub(1, offset) .. bytes .. tensorSaved:sub(offset + #bytes + 1)
end
local versionAt, sizeAt, meanAt, deviationAt, nameLengthAt, nameAt = 4, 8, 12, 16, 20, 24
local valuesAt = nameAt + #"from_table"
local badTensors = {
  {"another kind of file", tensorPatched(0, "NRVN")},
  {"version 2", tensorPatched(versionAt, int32(2))},
  {"size 0", tensorPatched(sizeAt, int32(0))},
  {"size -3", tensorPatched(sizeAt, int32(-3))},
  {"size 4, where 3 values follow", tensorPatched(sizeAt, int32(4))},
  {"a name of 9999 bytes", tensorPatched(nameLengthAt, int32(9999))},
  {"a value of inf", tensorPatched(valuesAt + 4, float(math.huge))},
  {"a value of nan", tensorPatched(valuesAt, float(0 / 0))},
  {"deviation -1", tensorPatched(deviationAt, float(-1))},
  {"deviation inf", tensorPatched(meanAt, float(1) .. float(math.huge))},
  {"mean nan", tensorPatched(meanAt, float(0 / 0) .. float(2))},
  {"mean without a deviation", tensorPatched(meanAt, float(3))},
  {"a NUL byte in the name", tensorPatched(nameAt, "\0")},
}
check.eq(tensorSaved:sub(nameAt + 1, nameAt + 10), "from_table", "the name is where the table says")
for _, case in ipairs(badTensors) do
  writeFile(tensorFile, case[2])
  check.eq(n.tensor_load(tensorFile), 0, case[1] .. " is no sound tensor record")
end
-- A normalised tensor's file loads, with its normalisation.
n.tensor_normalize(t, 2, 0.5)
n.tensor_save(t, tensorFile)
local back = n.tensor_load(tensorFile)
check.truthy(back ~= 0, "a normalised tensor loads")
n.tensor_denormalize(back)
check.eq(table.concat(n.tensor_to_table(back), ","), "1,2,3", "with its normalisation")

-- Limits a file holds, applied where the value is set: names of networks
-- and layers up to 4096 bytes, up to 4096 layers.
local long = string.rep("x", 4097)
check.raises("nrvlua.create: failed: 'network name of 4097 bytes is too long (at most 4096)'",
  n.create, long)
local named = n.create(string.rep("x", 4096))
n.add_layer(named, 1, n.ACTIVATION_NONE, 0, string.rep("y", 4096))
check.raises("nrvlua.add_layer: failed: 'layer name of 4097 bytes is too long (at most 4096)'",
  n.add_layer, named, 1, n.ACTIVATION_NONE, 0, long)
check.raises("nrvlua.add_layer_conv: failed: 'layer name of 4097 bytes is too long (at most 4096)'",
  n.add_layer_conv, named, 1, 1, 1, 1, 1, n.ACTIVATION_NONE, 0, long, 1, 0)
n.add_layer(named, 1, n.ACTIVATION_NONE)
n.compile(named)
check.eq(n.save(named, good, false), 1, "the longest names save")
check.truthy(n.load(good) ~= 0, "and load back")
local deep = n.create("deep")
for i = 1, 4096 do
  n.add_layer(deep, 1, n.ACTIVATION_NONE)
end
check.raises("nrvlua.add_layer: failed: 'a network holds at most 4096 layers'",
  n.add_layer, deep, 1, n.ACTIVATION_NONE)
check.raises("nrvlua.add_layer_conv: failed: 'a network holds at most 4096 layers'",
  n.add_layer_conv, deep, 1, 1, 1, 1, 1, n.ACTIVATION_NONE, 0, "c", 1, 0)

-- A negative initial scale is refused where it is given, never replaced
-- by the default; 0 takes the default.
local scaled = n.create("s")
check.raises("nrvlua.add_layer: failed: 'initial scale -0.5 is negative (0 takes the default scale)'",
  n.add_layer, scaled, 2, n.ACTIVATION_NONE, -0.5)
check.raises("nrvlua.add_layer_conv: failed: 'initial scale -1 is negative (0 takes the default scale)'",
  n.add_layer_conv, scaled, 1, 3, 3, 1, 1, n.ACTIVATION_NONE, -1, "c", 1, 0)
n.add_layer(scaled, 2, n.ACTIVATION_NONE, 0)
n.add_layer(scaled, 1, n.ACTIVATION_NONE, 0.25)

os.remove(good)
os.remove(tensorFile)
os.remove(scratch)
check.finish()
