-- Finite but extreme values (3e38, FLT_MAX, 1e-45) and inf or nan, given to
-- every call that computes with them: each call that would leave an output,
-- a loss, a gradient, a weight, a statistic or an element inf or nan raises
-- the module's error, and a refused call changes nothing a script can read:
-- the network's predictions, its output, the caller's tensors, the last
-- run's costs.
local check = require "check"
local nrv = require "nrvlua"

local inf, nan = 1 / 0, 0 / 0
local FLT_MAX = 3.4028234663852886e38

-- A 2-1 network without activation, its weights drawn at the scale, trained
-- a little on one sample.
local function network(criterion, optimizer, scale)
  local net = nrv.create("finite", criterion, nrv.VALIDATION_LOSS, optimizer)
  nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)
  nrv.add_layer(net, 1, nrv.ACTIVATION_NONE, scale)
  nrv.compile(net)
  nrv.set_train_data(net, 1, nrv.tensor_from_table({1, 1}), nrv.tensor_from_table({0}))
  nrv.train(net, 2, 1, 0, 0, 0)
  return net
end

local one = nrv.tensor_from_table({1, 1})
local out = nrv.tensor_from_table({7})

-- What a script can read of a network: a prediction (made on a network
-- saved and loaded again, so that reading leaves the network itself as it
-- is), its output, the caller's tensor and the last run's costs.
local scratch = os.tmpname()
local function seen(net)
  nrv.save(net, scratch, true)
  local copy = nrv.load(scratch)
  local prediction = nrv.predict(copy, one)
  nrv.destroy(copy)
  local costs = {}
  while pcall(function() costs[#costs + 1] = nrv.get_cost_train(net, #costs + 1) end) do end
  return string.format("prediction %.9g, costs %s, caller's tensor %s", prediction,
    table.concat(costs, ","), table.concat(nrv.tensor_to_table(out), ","))
end

local big = {3e38, 3e38}
local cases = {
  {"forward pass of 3e38", 1e10, function(n) nrv.propagate_forward(n, nrv.tensor_from_table(big)) end,
    "nrvlua.propagate_forward: failed: 'the output for this input is not a finite number (inf or "
    .. "nan); the network is kept as before the call'"},
  {"prediction of FLT_MAX", 1, function(n) return nrv.predict(n, nrv.tensor_from_table({FLT_MAX, FLT_MAX}), 0, out) end,
    "nrvlua.predict: failed: 'the output for this input is not a finite number (inf or nan); the "
    .. "network is kept as before the call'"},
  {"loss of a prediction, checked before its output is written", 1,
    function(n) return nrv.predict(n, one, nrv.tensor_from_table({3e38}), out) end,
    "nrvlua.predict: failed: 'the loss against this target is not a finite number; the network "
    .. "is kept as before the call'"},
  {"loss of the last pass", 1, function(n) nrv.propagate_forward(n, one); nrv.loss(n, nrv.tensor_from_table({-3e38})) end,
    "nrvlua.loss: failed: 'the loss against this target is not a finite number; the network is "
    .. "kept as before the call'"},
  {"backward pass of 3e38 inputs", 1e-30, function(n)
      nrv.propagate_forward(n, nrv.tensor_from_table(big))
      nrv.loss(n, nrv.tensor_from_table({1e8}))
      nrv.propagate_backward(n)
    end,
    "nrvlua.propagate_backward: failed: 'the gradients would not be finite numbers; the network "
    .. "is kept as before the call'"},
  {"update of rate 3e38", 1, function(n)
      nrv.propagate_forward(n, one)
      nrv.loss(n, nrv.tensor_from_table({1}))
      nrv.propagate_backward(n)
      nrv.update_parameters(n, 3e38)
    end,
    "nrvlua.update_parameters: failed: 'the update with rate 3e+38 would make the weights "
    .. "non-finite; the network is kept as before it'"},
  {"update whose squared gradient overflows", 1e-30, function(n)
      nrv.reset_gradient(n)
      nrv.propagate_forward(n, nrv.tensor_from_table({1e14, 1e14}))
      nrv.loss(n, nrv.tensor_from_table({1e8}))
      nrv.propagate_backward(n)
      nrv.update_parameters(n, 0)
    end,
    "nrvlua.update_parameters: failed: 'the update with rate 0.001 would make the weights "
    .. "non-finite; the network is kept as before it'"},
  {"training of rate 3e38", 1, function(n) return nrv.train(n, 3, 1, 0, 3e38, 0) end,
    "nrvlua.train: failed: 'training stopped at epoch 1: the update with rate 3e+38 would make "
    .. "the weights non-finite; the network is kept as before the training'"},
  {"training on a target of 3e38", 1, function(n)
      nrv.set_train_data(n, 2, nrv.tensor_from_table({1, 1, 1, 1}), nrv.tensor_from_table({0, 3e38}))
      return nrv.train(n, 3, 1, 0, 0, 0)
    end,
    "nrvlua.train: failed: 'training stopped at epoch 1: the loss is not a finite number; the "
    .. "network is kept as before the training'"},
  {"output of a test sample of 3e38", 1e10, function(n)
      nrv.set_test_data(n, 1, nrv.tensor_from_table(big), nrv.tensor_from_table({0}))
      return nrv.get_test_output(n, 1)
    end,
    "nrvlua.get_test_output: failed: 'the output for this input is not a finite number (inf or "
    .. "nan); the network is kept as before the call'"},
  {"prediction of a test sample of 3e38", 1e10, function(n)
      nrv.set_test_data(n, 1, nrv.tensor_from_table(big), nrv.tensor_from_table({0}))
      return nrv.predict(n, 1)
    end,
    "nrvlua.predict: failed: 'the output for this input is not a finite number (inf or nan); the "
    .. "network is kept as before the call'"},
  -- Arguments that are no finite float are refused before the library.
  {"update of rate inf", 1, function(n) nrv.update_parameters(n, inf) end,
    "nrvlua.update_parameters: invalid argument #2 (not a finite number)"},
  {"training of rate nan", 1, function(n) return nrv.train(n, 1, 1, 0, nan, 0) end,
    "nrvlua.train: invalid argument #5 (not a finite number)"},
  {"update of rate 1e39", 1, function(n) nrv.update_parameters(n, 1e39) end,
    "nrvlua.update_parameters: invalid argument #2 (not a finite number)"},
}
for _, case in ipairs(cases) do
  local net = network(nrv.CRITERION_MSE, nrv.OPTIMIZER_ADAM, case[2])
  nrv.predict(net, one, 0, out)
  local output = nrv.tensor_to_table(out)[1]
  local before = seen(net)
  check.raises(case[4], case[3], net)
  check.eq(seen(net), before, case[1] .. ": the network and the caller's tensor unchanged")
  check.eq(nrv.tensor_to_table(out)[1], output, case[1] .. ": the caller's output unchanged")
  -- The network still predicts a finite number, and its output is that one.
  local y = nrv.predict(net, one)
  check.truthy(y == y and math.abs(y) < inf, case[1] .. ": a finite prediction afterwards")
  check.eq(nrv.argmax(nrv.get_output(net)), 0, case[1] .. ": the output is readable")
  nrv.destroy(net)
end

-- Tensors: a statistic beyond the float range, a normalisation or a value
-- that would overflow; the tensor keeps its elements.
local t = nrv.tensor_from_table({FLT_MAX, FLT_MAX, -3e38})
local elements = table.concat(nrv.tensor_to_table(t), ",")
local tensorCases = {
  {"nrvlua.tensor_stats: failed: 'the norm of the values passes the single-precision range'",
    nrv.tensor_stats, t},
  {"nrvlua.tensor_normalize: failed: 'normalising would make values non-finite'",
    nrv.tensor_normalize, t, -FLT_MAX, 1},
  {"nrvlua.tensor_normalize: failed: 'normalising would make values non-finite'",
    nrv.tensor_normalize, t, 0, 1e-45},
  {"nrvlua.tensor_normalize: invalid argument #3 (stddev <= 0)", nrv.tensor_normalize, t, 0, 1e-46},
  {"nrvlua.tensor_set: invalid argument #3 (not a finite number)", nrv.tensor_set, t, 0, 3.5e38},
  {"nrvlua.tensor_set: invalid argument #3 (not a finite number)", nrv.tensor_set, t, 0, -inf},
  {"nrvlua.tensor_set: invalid argument #3 (not a finite number)", nrv.tensor_set, t, 0, nan},
  {"nrvlua.tensor_from_table: invalid value #1 (not a finite number)", nrv.tensor_from_table, {nan}},
  {"nrvlua.randn: invalid argument #2 (draws could pass the single-precision range)",
    nrv.randn, 0, FLT_MAX},
  {"nrvlua.rand: invalid argument #2 (not a finite number)", nrv.rand, 0, 1e39},
}
for _, case in ipairs(tensorCases) do
  check.raises(unpack(case))
end
check.eq(table.concat(nrv.tensor_to_table(t), ","), elements, "the refused calls left the tensor")
local mean = nrv.tensor_mean(t)
check.truthy(mean == mean and math.abs(mean) <= FLT_MAX, "the mean of the values is a float")
-- Extreme finite values that stay within the range pass.
check.truthy(math.abs(nrv.rand(-FLT_MAX, FLT_MAX)) <= FLT_MAX, "rand over the whole float range")
nrv.tensor_set(t, 0, 1e-45)
check.truthy(nrv.tensor_get(t, 0) > 0, "the least subnormal float is kept")
os.remove(scratch)
check.finish()
