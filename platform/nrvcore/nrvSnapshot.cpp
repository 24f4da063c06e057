// What a call may change in a network, kept aside while it runs: a call
// that ends in a value that is not a finite number (an output, a loss, a
// gradient, a weight) is refused and puts the network back as it was, so a
// script that catches the error goes on with the network it had.
#include "nrvInternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace nrv {

// Message for an output that is inf or nan; forwardFinite adds that the network is kept as it was.
const char* const OUTPUT_NOT_FINITE =
    "the output for this input is not a finite number (inf or nan)";

namespace {

// Value, then first and then second optimiser state: every saver, restorer and check below walks a
// parameter's arrays in this order, so the order in the saved copy matches the order it is read
// back.
std::array<const std::vector<float>*, 3> stateOf(const Param& p) { return {&p.value, &p.m, &p.v}; }
std::array<std::vector<float>*, 3> stateOf(Param& p) { return {&p.value, &p.m, &p.v}; }

}  // namespace

// Moves each layer's pass buffers into saved by swapping, without copying, and zeroes the batch
// counts. The layers are left with saved's old vectors, cleared first, so the next forward pass
// starts from empty buffers while the previous pass waits in saved.
void takePass(nrv_network* n, PassState* saved)
{
    nrv_network_impl* m = n->impl;
    saved->layers.resize(m->layers.size());
    for (size_t i = 0; i < m->layers.size(); ++i) {
        nrv_layer* l = m->layers[i];
        PassState::Buffers& b = saved->layers[i];
        b.z.clear(), b.y.clear(), b.dz.clear(), b.cols.clear();
        std::swap(b.z, l->z);
        std::swap(b.y, l->y);
        std::swap(b.dz, l->dz);
        std::swap(b.cols, l->cols);
        b.colsBatch = std::exchange(l->colsBatch, 0);
    }
    saved->batch = std::exchange(m->batch, 0);
    // The input may point into inputCopy: a swapped vector keeps its buffer.
    saved->input = std::exchange(m->input, nullptr);
    saved->inputCopy.clear();
    saved->outputGradient.clear();
    std::swap(saved->inputCopy, m->inputCopy);
    std::swap(saved->outputGradient, m->outputGradient);
    // The loss is copied, not moved: it stays in the network until the new pass overwrites it.
    saved->lastLoss = m->lastLoss;
}

// Swaps the buffers back, so the previous pass returns and the refused pass moves into saved,
// where the next takePass clears it. It is paired with one takePass: a second restore would swap
// the refused pass back in. The bound on both sizes keeps the loop inside saved.
void restorePass(nrv_network* n, PassState* saved)
{
    nrv_network_impl* m = n->impl;
    for (size_t i = 0; i < m->layers.size() && i < saved->layers.size(); ++i) {
        nrv_layer* l = m->layers[i];
        PassState::Buffers& b = saved->layers[i];
        std::swap(b.z, l->z);
        std::swap(b.y, l->y);
        std::swap(b.dz, l->dz);
        std::swap(b.cols, l->cols);
        l->colsBatch = b.colsBatch;
    }
    m->batch = saved->batch;
    m->input = saved->input;
    std::swap(saved->inputCopy, m->inputCopy);
    std::swap(saved->outputGradient, m->outputGradient);
    m->lastLoss = saved->lastLoss;
}

// Each array's elements are placed back to back. Every parameter is counted at three times its
// value size, so state arrays that are still empty leave the tail of the buffer unused.
void saveParameters(nrv_network* n, ParameterState* saved)
{
    size_t total = 0;
    for (const nrv_layer* l : n->impl->layers) {
        total += 3 * (l->weights.value.size() + l->bias.value.size());
    }
    saved->values.resize(total);
    auto at = saved->values.begin();
    for (nrv_layer* l : n->impl->layers) {
        for (const Param* p : {&l->weights, &l->bias}) {
            for (const std::vector<float>* a : stateOf(*p)) {
                at = std::copy(a->begin(), a->end(), at);
            }
        }
    }
    saved->step = n->impl->step;
}

// Reads the buffer in the order saveParameters wrote it, using each array's current size. The
// arrays must keep the sizes they had when saved.
void restoreParameters(nrv_network* n, const ParameterState& saved)
{
    auto at = saved.values.begin();
    for (nrv_layer* l : n->impl->layers) {
        for (Param* p : {&l->weights, &l->bias}) {
            for (std::vector<float>* a : stateOf(*p)) {
                std::copy(at, at + long(a->size()), a->begin());
                at += long(a->size());
            }
        }
    }
    n->impl->step = saved.step;
}

// The vector is cleared first, so one buffer can be reused across calls; each layer adds its
// weight gradients, then its bias gradients.
void saveGradients(const nrv_network* n, std::vector<float>* saved)
{
    saved->clear();
    for (const nrv_layer* l : n->impl->layers) {
        saved->insert(saved->end(), l->weights.grad.begin(), l->weights.grad.end());
        saved->insert(saved->end(), l->bias.grad.begin(), l->bias.grad.end());
    }
}

// Same order as saveGradients; the gradient sizes must be unchanged since the save.
void restoreGradients(nrv_network* n, const std::vector<float>& saved)
{
    auto at = saved.cbegin();
    for (nrv_layer* l : n->impl->layers) {
        for (std::vector<float>* g : {&l->weights.grad, &l->bias.grad}) {
            std::copy(at, at + long(g->size()), g->begin());
            at += long(g->size());
        }
    }
}

// Checks the weights, the biases and both optimiser states.
bool parametersFinite(const nrv_network* n)
{
    for (const nrv_layer* l : n->impl->layers) {
        for (const Param* p : {&l->weights, &l->bias}) {
            for (const std::vector<float>* a : stateOf(*p)) {
                if (!allFinite(*a)) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool gradientsFinite(const nrv_network* n)
{
    for (const nrv_layer* l : n->impl->layers) {
        if (!allFinite(l->weights.grad) || !allFinite(l->bias.grad)) {
            return false;
        }
    }
    return true;
}

// The pass is set aside before forward runs, so an output that is not finite can be undone. The
// previous pass then comes back and the call is refused.
bool forwardFinite(nrv_network* n, const float* x, int batch, PassState* before)
{
    takePass(n, before);
    try {
        forward(n, x, batch, true);
    } catch (...) {
        // Out of memory partway: the layers hold a pass of no batch at all.
        restorePass(n, before);
        throw;
    }
    if (allFinite(outputOf(n))) {
        return true;
    }
    restorePass(n, before);
    return fail(n, "%s; the network is kept as before the call", OUTPUT_NOT_FINITE);
}

// The pass being undone is the one forwardFinite set aside in before.
bool publishOrRestore(nrv_network* n, PassState* before)
{
    if (publishOutput(n)) {
        return true;
    }
    restorePass(n, before);
    return false;
}

}  // namespace nrv
