-- A tensor reset with new values forgets the normalisation of the values
-- it held: denormalising it, or saving it and denormalising what is
-- loaded, leaves the new values as they are. A tensor reset from itself
-- keeps its values, and their normalisation with them.
local check = require "check"
local nrv = require "nrvlua"
local scratch = os.tmpname()

local source = nrv.tensor_from_table({7, 8, 9})
-- Every way tensor_reset refills a tensor.
local resets = {
  zero = function(t) nrv.tensor_reset(t, nrv.TENSOR_ZERO) end,
  random = function(t) nrv.tensor_reset(t, nrv.TENSOR_RAND) end,
  from_source = function(t) nrv.tensor_reset(t, nrv.TENSOR_ZERO, source) end,
}

local function values(t) return table.concat(nrv.tensor_to_table(t), ",") end

for name, reset in pairs(resets) do
  local t = nrv.tensor_from_table({1, 2, 3})
  nrv.tensor_normalize(t, 1, 0.5)
  reset(t)
  local fresh = values(t)
  nrv.tensor_denormalize(t)
  check.eq(values(t), fresh, name .. ": denormalising the reset tensor changes nothing")
  nrv.tensor_save(t, scratch)
  local loaded = nrv.tensor_load(scratch)
  nrv.tensor_denormalize(loaded)
  check.eq(values(loaded), fresh, name .. ": the saved tensor carries no normalisation")
end

-- Its own source: values and normalisation kept, so denormalising undoes it.
local t = nrv.tensor_from_table({1, 2, 3})
nrv.tensor_normalize(t, 1, 0.5)
nrv.tensor_reset(t, nrv.TENSOR_ZERO, t)
check.eq(values(t), "0,2,4", "reset from itself keeps the normalised values")
nrv.tensor_denormalize(t)
check.eq(values(t), "1,2,3", "and their normalisation")
os.remove(scratch)
check.finish()
