-- The training cost of an epoch is the mean loss per training sample: each
-- batch's mean weighted by its samples, so a short last batch counts for
-- its samples alone. Checked against a prediction over the same samples,
-- with a rate so small (plain gradient descent, 1e-30) that training leaves
-- every weight as it was, and batches of 3 over 4 samples, whose two batch
-- means average to something else.
local check = require "check"
local nrv = require "nrvlua"

local PLAIN_DESCENT = 0
local net = nrv.create("cost", nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, PLAIN_DESCENT, false, 1e-30)
nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)
nrv.add_layer(net, 3, nrv.ACTIVATION_TANH)
nrv.add_layer(net, 1, nrv.ACTIVATION_NONE)
nrv.compile(net)
local inputs = {0, 0, 0, 1, 1, 0, 1, 1}
local targets = {0, 0, 0, 10}  -- the last sample, alone in its batch, is far off
local x, y = nrv.tensor_from_table(inputs), nrv.tensor_from_table(targets)
nrv.set_train_data(net, 4, x, y)

-- Each sample's loss before training, and the two ways to average them.
local losses = {}
for s = 1, 4 do
  local xs = nrv.tensor_from_table({inputs[2 * s - 1], inputs[2 * s]})
  local ys = nrv.tensor_from_table({targets[s]})
  losses[s] = nrv.predict(net, xs, ys)
end
local perSample = (losses[1] + losses[2] + losses[3] + losses[4]) / 4
local perBatch = ((losses[1] + losses[2] + losses[3]) / 3 + losses[4]) / 2
check.truthy(math.abs(perSample - perBatch) > 0.1 * perSample, "the fixture tells the two means apart")
check.near(nrv.predict(net, x, y), perSample, 1e-5 * perSample, "a prediction's loss is the mean per sample")

nrv.train(net, 1, 3, 0, 0, 0)
check.near(nrv.get_cost_train(net, 1), perSample, 1e-5 * perSample, "the training cost is the mean per sample")
check.near(nrv.predict(net, x, y), perSample, 1e-5 * perSample, "the training left the weights as they were")
check.finish()
