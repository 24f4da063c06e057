-- What a refused or borderline call leaves: a refused training keeps the
-- network's random draws as they were, a log that cannot be opened leaves
-- the open one writing, a tensor reset from itself keeps its values,
-- init_test with 0 samples keeps the test set, and save says why it did
-- not save (an error for a network not compiled, the disk's reason beside
-- the 0 it returns for a file it could not write).
local check = require "check"
local n = require "nrvlua"
local scratch = os.tmpname()

local function readFile(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local text = f:read("*a")
  f:close()
  return text
end

local function network(name)
  local net = n.create(name, n.CRITERION_MSE, n.VALIDATION_LOSS, n.OPTIMIZER_ADAM)
  n.add_layer(net, 2, n.ACTIVATION_NONE)
  n.add_layer(net, 3, n.ACTIVATION_TANH)
  n.add_layer(net, 1, n.ACTIVATION_NONE)
  return net
end

-- The weights a compile draws, read through a prediction.
local probe = n.tensor_from_table({0.3, -0.7})
local function weightsRead(net)
  local out = n.tensor_create(1, n.TENSOR_ZERO, "out")
  n.predict(net, probe, 0, out)
  return n.tensor_get(out, 0)
end

-- Two networks draw the same weights; one of them is refused a training
-- with a seed (a rate of 3e38 makes the weights overflow), then both are
-- compiled again: the refused run left the weights as they were, and a
-- second compile keeps them.
local refused, untouched = network("refused"), network("untouched")
n.compile(refused)
n.compile(untouched)
check.eq(weightsRead(refused), weightsRead(untouched), "the same first weights")
for _, net in ipairs({refused, untouched}) do
  n.set_train_data(net, 2, n.tensor_from_table({1e3, 1e3, -1e3, 1e3}), n.tensor_from_table({1e3, -1e3}))
end
local ok, err = pcall(n.train, refused, 2, 1, 12345, 3e38, 0)
check.truthy(not ok and tostring(err):find("the network is kept as before the training", 1, true),
             "the training is refused: " .. tostring(err))
n.compile(refused)
n.compile(untouched)
check.eq(weightsRead(refused), weightsRead(untouched), "the weights are kept as before the training")

-- A log that cannot be opened leaves the one open writing.
local net = network("logged")
local log = scratch .. ".log"
n.set_log(net, log, false)
check.truthy(not pcall(n.set_log, net, scratch .. ".none/x.log", false), "a log in no folder is refused")
check.truthy(not pcall(n.set_log, net, scratch .. ".none/x.log", true), "appended too")
n.compile(net)
check.truthy((readFile(log) or ""):find("network logged: compiled", 1, true),
             "the open log still writes: " .. tostring(readFile(log)))
-- A new log replaces the file whole; an appended one keeps what it held.
n.set_log(net, log, false)
check.eq(readFile(log), "network logged: log opened\n", "a new log")
n.set_log(net, log, true)
check.eq(readFile(log), "network logged: log opened\nnetwork logged: log opened\n", "appended")

-- A tensor reset from itself keeps its values (the fill would erase them
-- before the copy read them); from another tensor it takes that one's.
local t = n.tensor_from_table({4, 5, 6})
for _, kind in ipairs({n.TENSOR_ZERO, n.TENSOR_RAND}) do
  n.tensor_reset(t, kind, t)
  check.eq(table.concat(n.tensor_to_table(t), ","), "4,5,6", "reset from itself, kind " .. kind)
end
n.tensor_reset(t, n.TENSOR_ZERO, n.tensor_from_table({9}))
check.eq(table.concat(n.tensor_to_table(t), ","), "9,0,0", "reset from a shorter tensor")

-- init_test with 0 samples keeps the test set given before, as init_train
-- with 0 keeps the training set; its sizes must still fit the network.
local tested = network("tested")
n.compile(tested)
n.set_test_data(tested, 2, n.tensor_from_table({1, 2, 3, 4}), n.tensor_from_table({5, 6}))
check.eq(n.init_test(tested, 0, 2, 1), 2, "init_test(N, 0, ...) keeps the two samples")
check.eq(n.argmax(n.get_test_input(tested, 2)), 1, "sample 2 (3, 4) as given")
check.raises("nrvlua.init_test: failed: 'sample sizes 3 and 1 do not match the network's 2 inputs and 1 outputs'",
  n.init_test, tested, 0, 3, 1)
check.eq(n.init_test(tested, 3, 2, 1), 3, "a count other than 0 makes room anew")

-- save: a network not compiled is refused as every call on one is; a file
-- that cannot be written gives 0 and the reason (tensor_save raises for a
-- file it cannot create, and gives 0 and the reason for one the disk does
-- not take whole).
local raw = network("raw")
check.raises("nrvlua.save: failed: 'network not compiled'", n.save, raw, scratch .. ".nrv", false)
check.eq(readFile(scratch .. ".nrv"), nil, "nothing written")
local locked = scratch .. ".locked"
local f = assert(io.open(locked, "wb"))
f:write("kept")
f:close()
os.execute("chmod 444 '" .. locked .. "'")
local result, reason = n.save(tested, locked, false)
check.eq(result, 0, "save to a read-only file")
check.eq(reason, "cannot create file '" .. locked .. "': the file is read-only", "with its reason")
check.raises("nrvlua.tensor_save: cannot create file: '" .. locked .. "' (the file is read-only)",
  n.tensor_save, t, locked)
check.eq(readFile(locked), "kept", "the file stays as it was")
check.eq(select("#", n.save(tested, scratch .. ".nrv", false)), 1, "a save that worked returns 1 alone")

os.execute("chmod 644 '" .. locked .. "'")
for _, suffix in ipairs({".log", ".locked", ".nrv", ""}) do os.remove(scratch .. suffix) end
check.finish()
