-- The calls of a network's life cycle that could throw away what it
-- learned (compile again, add a layer) keep its weights and optimiser
-- state, on a trained network and on one loaded from a file: a script that
-- compiles a loaded network out of habit goes on with the loaded weights.
local check = require "check"
local nrv = require "nrvlua"
local scratch = os.tmpname()

local inputs = {0, 0, 0, 1, 1, 0, 1, 1}
local targets = {0, 1, 1, 0}

local function xor()
  local net = nrv.create("xor", nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM, false, 0.05)
  nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)
  nrv.add_layer(net, 4, nrv.ACTIVATION_TANH)
  nrv.add_layer(net, 1, nrv.ACTIVATION_SIGMOID)
  nrv.compile(net)
  nrv.set_train_data(net, 4, nrv.tensor_from_table(inputs), nrv.tensor_from_table(targets))
  return net
end

-- What the weights compute: the four outputs and the loss against XOR.
local x, y = nrv.tensor_from_table(inputs), nrv.tensor_from_table(targets)
local function behaviour(net)
  local out = nrv.tensor_create(4, nrv.TENSOR_ZERO, "out")
  local loss = nrv.predict(net, x, y, out)
  local values = nrv.tensor_to_table(out)
  nrv.tensor_destroy(out)
  return loss, values
end

local function same(net, loss, values, what)
  local l, v = behaviour(net)
  check.eq(l, loss, what .. ": loss")
  for i = 1, 4 do check.eq(v[i], values[i], what .. ": output " .. i) end
end

-- The calls that would discard a compiled network's state; each either
-- keeps it (compile) or is refused with its reason (the layer calls).
local calls = {
  compile = { function(net) nrv.compile(net) end, nil },
  add_layer = { function(net) nrv.add_layer(net, 3, nrv.ACTIVATION_RELU) end, "network already compiled" },
  add_layer_conv = { function(net) nrv.add_layer_conv(net, 1, 2, 2, 1, 1, nrv.ACTIVATION_RELU) end,
                     "network already compiled" },
}

local trained = xor()
nrv.train(trained, 400, 4, 0, 0.05, 0)
nrv.save(trained, scratch, true)
local trainedLoss, trainedValues = behaviour(trained)
check.truthy(trainedLoss < 0.05, "the network learned XOR: " .. trainedLoss)

for name, call in pairs(calls) do
  for _, source in ipairs({ "trained", "loaded" }) do
    local net = source == "trained" and trained or nrv.load(scratch)
    local what = name .. " on a " .. source .. " network"
    local ok, err = pcall(call[1], net)
    if call[2] then
      check.truthy(not ok and tostring(err):find(call[2], 1, true), what .. " is refused: " .. tostring(err))
    else
      check.truthy(ok, what .. ": " .. tostring(err))
    end
    same(net, trainedLoss, trainedValues, what .. " keeps the weights")
  end
end

-- The optimiser's state is kept too: two loads of one file, one of them
-- compiled, train on alike (Adam's moments and step count included).
local plain, compiled = nrv.load(scratch), nrv.load(scratch)
nrv.compile(compiled)
for _, net in ipairs({ plain, compiled }) do
  nrv.set_train_data(net, 4, nrv.tensor_from_table(inputs), nrv.tensor_from_table(targets))
end
check.eq(nrv.train(compiled, 5, 2, 7, 0.05, 0), nrv.train(plain, 5, 2, 7, 0.05, 0), "the same training after compile")
local plainLoss, plainValues = behaviour(plain)
same(compiled, plainLoss, plainValues, "training after compile")

-- A network compiled twice before any training keeps its first weights.
local once, twice = xor(), xor()
nrv.compile(twice)
local onceLoss, onceValues = behaviour(once)
same(twice, onceLoss, onceValues, "a second compile")

os.remove(scratch)
check.finish()
