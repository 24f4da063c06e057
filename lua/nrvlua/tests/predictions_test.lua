-- What a script reads back after a prediction, and the arguments that would
-- quietly change what a call computes: the network's output after every
-- kind of pass, optional tensor handles whose tensor is gone, draws that
-- must stay inside their interval, and the training set kept by a call that
-- sets the validation share alone.
local check = require "check"
local nrv = require "nrvlua"

-- A 2-3-2 classifier with fixed weights drawn from the fixed seed; inputs
-- A and B fall in different classes once it has learnt the two points.
local net = nrv.create("classes", nrv.CRITERION_MSE, nrv.VALIDATION_ARGMAX, nrv.OPTIMIZER_ADAM)
nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)
nrv.add_layer(net, 3, nrv.ACTIVATION_TANH)
nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)
nrv.compile(net)
local A = nrv.tensor_from_table({1, 0})
local B = nrv.tensor_from_table({0, 1})
nrv.set_train_data(net, 2, nrv.tensor_from_table({1, 0, 0, 1}), nrv.tensor_from_table({1, 0, 0, 1}))
nrv.train(net, 300, 2, 0, 0.05, 0)
local outputs = nrv.tensor_create(2, nrv.TENSOR_ZERO, "outputs")
local classA = nrv.predict(net, A)
local classB = nrv.predict(net, B)
check.eq(classA, 0, "A is class 0")
check.eq(classB, 1, "B is class 1")

-- get_output answers the last pass a script asked for, whatever its kind.
nrv.set_test_data(net, 2, nrv.tensor_from_table({1, 0, 0, 1}), nrv.tensor_from_table({1, 0, 0, 1}))
local passes = {
  {"propagate_forward", function(x) nrv.propagate_forward(net, x) end},
  {"predict(N, X)", function(x) nrv.predict(net, x) end},
  {"predict(N, X, 0, OUT)", function(x) nrv.predict(net, x, 0, outputs) end},
  {"predict(N, X, T)", function(x) nrv.predict(net, x, x) end},
  {"predict(N, sample)", function(x) nrv.predict(net, x == A and 1 or 2) end},
  {"get_test_output", function(x) nrv.get_test_output(net, x == A and 1 or 2) end},
}
for _, first in ipairs(passes) do
  for _, second in ipairs(passes) do
    first[2](A)
    second[2](B)
    check.eq(nrv.argmax(nrv.get_output(net)), classB,
      "after " .. first[1] .. " of A then " .. second[1] .. " of B, get_output is B's")
  end
end

-- A script reads the output's values through a tensor of its own.
nrv.predict(net, B, 0, outputs)
local values = nrv.tensor_to_table(outputs)
check.truthy(values[2] > values[1], "the output tensor of predict holds B's values")

-- An optional tensor handle (a source, a target, an output, a tensor to
-- load into) that names no live tensor is refused, never taken as none.
local scratch = os.tmpname()
nrv.tensor_save(A, scratch)
local dead = nrv.tensor_from_table({1, 0})
nrv.tensor_destroy(dead)
local optionals = {
  {"nrvlua.predict: invalid argument #3 (nil tensor)", function(h) return nrv.predict(net, A, h) end},
  {"nrvlua.predict: invalid argument #4 (nil tensor)", function(h) return nrv.predict(net, A, A, h) end},
  {"nrvlua.predict: invalid argument #4 (nil tensor)", function(h) return nrv.predict(net, A, 0, h) end},
  {"nrvlua.tensor_create: invalid argument #4 (nil tensor)",
    function(h) return nrv.tensor_create(2, nrv.TENSOR_ZERO, "s", h) end},
  {"nrvlua.tensor_reset: invalid argument #3 (nil tensor)",
    function(h) return nrv.tensor_reset(outputs, nrv.TENSOR_ZERO, h) end},
  {"nrvlua.tensor_load: invalid argument #2 (nil tensor)", function(h) return nrv.tensor_load(scratch, h) end},
}
for _, case in ipairs(optionals) do
  for _, handle in ipairs({dead, 12345, nrv.get_output(net)}) do
    check.raises(case[1], case[2], handle)
  end
end
-- 0 stays the way to say "none".
check.near(nrv.predict(net, A, 0), classA, 0, "predict with a target of 0 gives the class")
check.truthy(nrv.predict(net, A, A, 0) >= 0, "predict with an output of 0 gives the loss")
check.truthy(nrv.tensor_load(scratch, 0) ~= 0, "tensor_load into 0 makes a new tensor")
os.remove(scratch)

-- rand(a, b) lies in [a, b), also where a + (b - a) u rounds up to b in
-- single precision; every draw of randn and rand is a finite number.
for _, range in ipairs({{1000, 1001}, {0, 1}, {-1, 1}, {1e6, 1e6 + 1}, {-3e38, 3e38}}) do
  local low, high = range[1], range[2]
  for _ = 1, 20000 do
    local x = nrv.rand(low, high)
    if not (x >= low and x < high and x == x) then
      check.truthy(false, string.format("rand(%g, %g) gave %.17g", low, high, x))
      break
    end
  end
end

-- [low, high) holds no number unless high lies above low (in single
-- precision, where 1 + 1e-9 is 1): such a range is refused, never answered
-- with its upper bound.
for _, range in ipairs({{5, 5}, {2, 1}, {1, 1 + 1e-9}, {-0.0, 0.0}}) do
  check.raises("nrvlua.rand: invalid argument #2 (high must lie above low in single precision)",
    nrv.rand, range[1], range[2])
end

-- Sample counts of 0 set the validation share alone: the data stay.
local kept = nrv.create("kept", nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM)
nrv.add_layer(kept, 2, nrv.ACTIVATION_NONE)
nrv.add_layer(kept, 1, nrv.ACTIVATION_NONE)
nrv.compile(kept)
nrv.set_train_data(kept, 4, nrv.tensor_from_table({0, 0, 0, 1, 1, 0, 1, 1}),
  nrv.tensor_from_table({0, 1, 1, 2}))
check.eq(nrv.init_train(kept, 0, 2, 1, 25), 4, "init_train(N, 0, ...) keeps the four samples")
check.truthy(nrv.train(kept, 3, 3, 0, 0.01, 0) >= 0, "training after the share is set")
check.eq(nrv.argmax(nrv.get_train_input(kept, 2)), 1, "sample 2 (0, 1) as given")
check.raises("nrvlua.init_train: failed: 'sample sizes 3 and 1 do not match the network's 2 inputs and 1 outputs'",
  nrv.init_train, kept, 0, 3, 1, 25)

nrv.destroy(kept)
nrv.destroy(net)
check.finish()
