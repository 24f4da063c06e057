-- What a network file records of the optimiser: the step count belongs to
-- its state, so a file saved without the state records none, and a loaded
-- network saved again writes the same bytes; with the state, the step
-- count goes along with it and is kept through a load.
local check = require "check"
local nrv = require "nrvlua"
local scratch = os.tmpname()

local readFile = check.fileBytes

local net = nrv.create("steps", nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM, false, 0.05)
nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)
nrv.add_layer(net, 3, nrv.ACTIVATION_TANH)
nrv.add_layer(net, 1, nrv.ACTIVATION_SIGMOID)
nrv.compile(net)
nrv.set_train_data(net, 4, nrv.tensor_from_table({0, 0, 0, 1, 1, 0, 1, 1}), nrv.tensor_from_table({0, 1, 1, 0}))
nrv.train(net, 30, 1, 0, 0, 0)  -- 120 optimiser steps

for _, withState in ipairs({ false, true }) do
  local first, second = scratch .. ".1", scratch .. ".2"
  check.eq(nrv.save(net, first, withState), 1, "saved")
  check.eq(nrv.save(nrv.load(first), second, withState), 1, "saved again after a load")
  check.truthy(readFile(first) == readFile(second),
               (withState and "with" or "without") .. " the optimiser's state: the same bytes after a load")
  os.remove(first)
  os.remove(second)
end
-- A network never trained has no optimiser state yet: saved with it, the
-- file holds zeros, and reads back the same.
local fresh = nrv.create("fresh", nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM)
nrv.add_layer(fresh, 3, nrv.ACTIVATION_NONE)
nrv.add_layer(fresh, 2, nrv.ACTIVATION_NONE)
nrv.compile(fresh)
check.eq(nrv.save(fresh, scratch, true), 1, "an untrained network saved with its state")
local reloaded = scratch .. ".again"
check.eq(nrv.save(nrv.load(scratch), reloaded, true), 1, "and again after a load")
check.truthy(readFile(scratch) == readFile(reloaded), "the same bytes")
os.remove(reloaded)
os.remove(scratch)
check.finish()
