// Training and test sets, training in epochs of mini-batches with a
// validation split, per-epoch costs and accuracy, and prediction.
#include "nrvInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <utility>

namespace nrv {
namespace {

using DataSet = nrv_network_impl::DataSet;

// Validation and test passes run in chunks of this many samples.
constexpr int EVALUATION_CHUNK = 256;

bool needLayers(nrv_network* n)
{
    clearStatus(n);
    if (n->impl->layers.empty()) {
        return fail(n, "network has no layers");
    }
    return true;
}

bool sizesMatch(nrv_network* n, int inSize, int targetSize)
{
    if (!n->impl->layers.empty() && (inSize != inputSize(n) || targetSize != outputSize(n))) {
        return fail(n, "sample sizes %d and %d do not match the network's %d inputs and %d outputs",
                    inSize, targetSize, inputSize(n), outputSize(n));
    }
    return true;
}

int allocate(nrv_network* n, DataSet& set, int samples, int inSize, int targetSize)
{
    if (samples < 0 || inSize <= 0 || targetSize <= 0) {
        return fail(n, "invalid data set size"), 0;
    }
    if (!sizesMatch(n, inSize, targetSize)) {
        return 0;
    }
    if (!affordable(n, double(samples) * (double(inSize) + double(targetSize)))) {
        return 0;
    }
    // Made aside and swapped in whole: running out of memory midway leaves
    // the set given before as it was.
    DataSet made;
    made.samples = samples;
    made.inputSize = inSize;
    made.targetSize = targetSize;
    made.inputs.assign(size_t(samples) * inSize, 0.f);
    made.targets.assign(size_t(samples) * targetSize, 0.f);
    std::swap(set, made);
    return samples;
}

int setData(nrv_network* n, DataSet& set, int count, const nrv_tensor* inputs,
            const nrv_tensor* targets)
{
    if (!needLayers(n)) {
        return 0;
    }
    const int in = inputSize(n), out = outputSize(n);
    if (count <= 0) {
        return fail(n, "invalid sample count %d", count), 0;
    }
    if (long(inputs->size) != long(count) * in || long(targets->size) != long(count) * out) {
        return fail(n, "%d samples need %ld inputs and %ld targets, not %d and %d", count,
                    long(count) * in, long(count) * out, inputs->size, targets->size),
               0;
    }
    DataSet made;  // as in allocate: the old set stays until the new one is whole
    made.samples = count;
    made.inputSize = in;
    made.targetSize = out;
    made.inputs.assign(inputs->data, inputs->data + inputs->size);
    made.targets.assign(targets->data, targets->data + targets->size);
    std::swap(set, made);
    return count;
}

// Copies one sample of a set into a tensor the network hands out.
nrv_tensor* sampleView(nrv_network* n, const DataSet& set, int sample, bool target,
                       OwnedTensor which)
{
    clearStatus(n);
    if (sample < 0 || sample >= set.samples) {
        return fail(n, "index out of range"), nullptr;
    }
    const int width = target ? set.targetSize : set.inputSize;
    const float* from = (target ? set.targets.data() : set.inputs.data()) + size_t(sample) * width;
    nrv_tensor* t = n->impl->owned[which];
    if (!resizeTensor(t, width)) {
        return fail(n, "%s", KOV_NO_MEMORY), nullptr;
    }
    std::copy(from, from + width, t->data);
    markWritten(t);
    return t;
}

nrv_tensor* sampleOutput(nrv_network* n, const DataSet& set, int sample, OwnedTensor which)
{
    if (!computeReady(n)) {
        return nullptr;
    }
    if (sample < 0 || sample >= set.samples) {
        return fail(n, "index out of range"), nullptr;
    }
    // The sample's own tensor is sized first, so that nothing fails once
    // the pass has replaced the one before.
    // It holds no elements or the output's already, so going back to its
    // size on a failure only shrinks it.
    nrv_tensor* t = n->impl->owned[which];
    const int oldSize = t->size;
    if (!resizeTensor(t, outputSize(n))) {
        return fail(n, "%s", KOV_NO_MEMORY), nullptr;
    }
    PassState before;
    bool made = false;
    try {
        made = forwardFinite(n, set.inputs.data() + size_t(sample) * set.inputSize, 1, &before) &&
               publishOrRestore(n, &before);
    } catch (...) {
        resizeTensor(t, oldSize);
        throw;
    }
    if (!made) {
        resizeTensor(t, oldSize);
        return nullptr;
    }
    const auto& y = outputOf(n);
    std::copy(y.begin(), y.end(), t->data);
    markWritten(t);
    return t;
}

int argmaxOf(const float* v, int width) { return int(std::max_element(v, v + width) - v); }

// One sample counts as right: by class (largest value, or the side of 0.5
// for a single output) for ARGMAX, by every output within 0.5 for LOSS.
bool sampleRight(int validation, const float* y, const float* t, int width)
{
    if (validation == NRV_VALIDATION_ARGMAX) {
        if (width == 1) {
            return (y[0] > 0.5f) == (t[0] > 0.5f);
        }
        return argmaxOf(y, width) == argmaxOf(t, width);
    }
    for (int i = 0; i < width; ++i) {
        if (std::fabs(y[i] - t[i]) >= 0.5f) {
            return false;
        }
    }
    return true;
}

// Mean cost and fraction of right samples over samples [first, first+count).
void evaluate(nrv_network* n, const DataSet& set, int first, int count, float& cost,
              float& accuracy)
{
    nrv_network_impl* m = n->impl;
    const int out = set.targetSize;
    std::vector<float> scratch;
    double total = 0;
    int right = 0;
    bool finite = true;
    for (int start = first; start < first + count; start += EVALUATION_CHUNK) {
        const int b = std::min(EVALUATION_CHUNK, first + count - start);
        forward(n, set.inputs.data() + size_t(start) * set.inputSize, b, false);
        // An output that is not finite makes the cost so too, whatever the
        // criterion makes of it (cross-entropy floors its probabilities).
        finite = finite && allFinite(outputOf(n));
        const float* y = outputOf(n).data();
        const float* t = set.targets.data() + size_t(start) * out;
        scratch.resize(size_t(b) * out);
        total += double(outputLoss(n, t, scratch.data(), b)) * b;
        for (int s = 0; s < b; ++s) {
            right += sampleRight(m->validation, y + size_t(s) * out, t + size_t(s) * out, out);
        }
    }
    m->outputGradient.clear();
    cost = !finite     ? std::numeric_limits<float>::quiet_NaN()
           : count > 0 ? float(total / count)
                       : 0.f;
    accuracy = count > 0 ? float(right) / float(count) : 0.f;
}

float firstResult(const nrv_network* n)
{
    const auto& y = outputOf(n);
    const int out = outputSize(n);
    return out == 1 ? y[0] : float(argmaxOf(y.data(), out));
}

// The epochs of a training run whose snapshot nrv_train has taken;
// refuse(epoch, reason) puts it back and fails the network.
template <typename Refuse>
float runEpochs(nrv_network* n, int epochs, int seed, float rate, int patience,
                std::vector<uint32_t>& order, std::vector<float>& x, std::vector<float>& t,
                const Refuse& refuse)
{
    nrv_network_impl* m = n->impl;
    const auto& set = m->train;
    const int trainCount = int(order.size());
    const int validationCount = set.samples - trainCount;
    const int batchSize = int(x.size()) / set.inputSize;
    if (seed != 0) {
        m->random.reseed(uint64_t(uint32_t(seed)));
    }
    m->bestEpoch = -1;
    float best = 0.f;
    const int out = set.targetSize;
    char reason[160];

    for (int epoch = 0; epoch < epochs; ++epoch) {
        if (seed != 0) {
            for (size_t i = order.size(); i > 1; --i) {
                std::swap(order[i - 1], order[m->random.below(uint32_t(i))]);
            }
        }
        double total = 0;
        for (int start = 0; start < trainCount; start += batchSize) {
            const int b = std::min(batchSize, trainCount - start);
            for (int s = 0; s < b; ++s) {
                const size_t k = order[size_t(start + s)];
                std::copy_n(set.inputs.begin() + long(k * set.inputSize), set.inputSize,
                            x.begin() + long(size_t(s) * set.inputSize));
                std::copy_n(set.targets.begin() + long(k * out), out,
                            t.begin() + long(size_t(s) * out));
            }
            nrv::zeroGradients(n);
            nrv::forward(n, x.data(), b, false);
            if (!nrv::allFinite(nrv::outputOf(n))) {
                return refuse(epoch, nrv::OUTPUT_NOT_FINITE);
            }
            m->outputGradient.resize(size_t(b) * out);
            const float loss = nrv::outputLoss(n, t.data(), m->outputGradient.data(), b);
            if (!std::isfinite(loss) || !nrv::allFinite(m->outputGradient)) {
                return refuse(epoch, "the loss is not a finite number");
            }
            total += double(loss) * b;
            nrv::backward(n);
            if (!nrv::update(n, rate)) {
                std::snprintf(reason, sizeof reason,
                              "the update with rate %g would make the weights non-finite",
                              double(rate));
                return refuse(epoch, reason);
            }
        }
        const float costTrainNow = float(total / trainCount);
        float costValidationNow, accuracyNow;
        if (validationCount > 0) {
            nrv::evaluate(n, set, trainCount, validationCount, costValidationNow, accuracyNow);
        } else {
            nrv::evaluate(n, set, 0, trainCount, costValidationNow, accuracyNow);
        }
        if (!std::isfinite(costTrainNow) || !std::isfinite(costValidationNow)) {
            return refuse(epoch, "the cost is not a finite number");
        }
        m->costTrain.push_back(costTrainNow);
        m->costValidation.push_back(costValidationNow);
        m->accuracy.push_back(accuracyNow);
        if (m->bestEpoch < 0 || costValidationNow < best) {
            best = costValidationNow;
            m->bestEpoch = epoch;
        }
        nrv::logLine(n, "epoch %d\tcost %.6g\tvalidation %.6g\taccuracy %.4f", epoch + 1,
                     double(costTrainNow), double(costValidationNow), double(accuracyNow));
        if (m->verbose) {
            std::printf("%s: epoch %d cost %.6g validation %.6g accuracy %.2f%%\n", m->name.c_str(),
                        epoch + 1, double(costTrainNow), double(costValidationNow),
                        double(accuracyNow) * 100);
            std::fflush(stdout);
        }
        if (patience > 0 && epoch - m->bestEpoch >= patience) {
            break;
        }
    }
    // The passes read the training buffers in place: nothing may point at
    // them once training has ended (a later loss and backward step would).
    m->batch = 0;
    m->input = nullptr;
    m->outputGradient.clear();
    return m->costTrain.back();
}

}  // namespace
}  // namespace nrv

using nrv::fail;

int nrv_init_train(nrv_network* n, int samples, int inputSize, int targetSize,
                   int validationPercent)
{
    nrv::clearStatus(n);
    if (validationPercent < 0 || validationPercent > 99) {
        return fail(n, "validation share %d%% out of 0..99", validationPercent), 0;
    }
    auto& set = n->impl->train;
    if (samples == 0) {
        // The share alone: the training set given before stays as it is.
        if (inputSize <= 0 || targetSize <= 0) {
            return fail(n, "invalid data set size"), 0;
        }
        if (!nrv::sizesMatch(n, inputSize, targetSize)) {
            return 0;
        }
        n->impl->validationPercent = validationPercent;
        return set.samples;
    }
    if (!nrv::allocate(n, set, samples, inputSize, targetSize) && n->status) {
        return 0;
    }
    n->impl->validationPercent = validationPercent;
    return samples;
}

int nrv_set_train_data(nrv_network* n, int count, const nrv_tensor* inputs,
                       const nrv_tensor* targets)
{
    return nrv::setData(n, n->impl->train, count, inputs, targets);
}

int nrv_init_test(nrv_network* n, int samples, int inputSize, int targetSize)
{
    nrv::clearStatus(n);
    auto& set = n->impl->test;
    if (samples == 0) {
        // As init_train with 0 samples: the test set given before stays.
        if (inputSize <= 0 || targetSize <= 0) {
            return fail(n, "invalid data set size"), 0;
        }
        return nrv::sizesMatch(n, inputSize, targetSize) ? set.samples : 0;
    }
    return nrv::allocate(n, set, samples, inputSize, targetSize);
}

int nrv_set_test_data(nrv_network* n, int count, const nrv_tensor* inputs,
                      const nrv_tensor* targets)
{
    return nrv::setData(n, n->impl->test, count, inputs, targets);
}

nrv_tensor* nrv_get_train_input(nrv_network* n, int s)
{
    return nrv::sampleView(n, n->impl->train, s, false, nrv::TRAIN_INPUT);
}
nrv_tensor* nrv_get_train_target(nrv_network* n, int s)
{
    return nrv::sampleView(n, n->impl->train, s, true, nrv::TRAIN_TARGET);
}
nrv_tensor* nrv_get_train_output(nrv_network* n, int s)
{
    return nrv::sampleOutput(n, n->impl->train, s, nrv::TRAIN_OUTPUT);
}
nrv_tensor* nrv_get_test_input(nrv_network* n, int s)
{
    return nrv::sampleView(n, n->impl->test, s, false, nrv::TEST_INPUT);
}
nrv_tensor* nrv_get_test_target(nrv_network* n, int s)
{
    return nrv::sampleView(n, n->impl->test, s, true, nrv::TEST_TARGET);
}
nrv_tensor* nrv_get_test_output(nrv_network* n, int s)
{
    return nrv::sampleOutput(n, n->impl->test, s, nrv::TEST_OUTPUT);
}

float nrv_train(nrv_network* n, int epochs, int batchSize, int seed, float rate, int patience)
{
    if (!nrv::computeReady(n)) {
        return 0.f;
    }
    nrv_network_impl* m = n->impl;
    const auto& set = m->train;
    if (set.samples <= 0) {
        return fail(n, "no training data"), 0.f;
    }
    if (set.inputSize != nrv::inputSize(n) || set.targetSize != nrv::outputSize(n)) {
        return fail(n, "training data does not fit the network"), 0.f;
    }
    if (epochs <= 0) {
        return fail(n, "invalid epoch count %d", epochs), 0.f;
    }
    if (batchSize <= 0) {
        return fail(n, "invalid batch size %d", batchSize), 0.f;
    }
    if (rate < 0.f) {
        return fail(n, "learning rate %g is negative", double(rate)), 0.f;
    }
    if (!(rate > 0.f)) {
        rate = m->rate;
    }

    const int validationCount = int(long(set.samples) * m->validationPercent / 100);
    const int trainCount = set.samples - validationCount;
    if (trainCount <= 0) {
        return fail(n, "no training samples left after the validation split"), 0.f;
    }
    batchSize = std::min(batchSize, trainCount);

    // What the run changes, kept aside: a run that ends in a value that is
    // not a finite number (a loss, an output, a weight) or runs out of
    // memory is refused whole and leaves the network as it found it,
    // weights, gradients, optimiser state, figures of the last run, random
    // draws and last forward pass alike. Every copy and buffer is made
    // before the first change, so that a failure to make one changes
    // nothing.
    nrv::prepareTraining(n);  // before the snapshot, which must match what it restores
    nrv::ParameterState parameters;
    nrv::saveParameters(n, &parameters);
    std::vector<float> gradients;
    nrv::saveGradients(n, &gradients);
    std::vector<uint32_t> order(static_cast<size_t>(trainCount));
    std::iota(order.begin(), order.end(), 0u);
    std::vector<float> x(size_t(batchSize) * set.inputSize), t(size_t(batchSize) * set.targetSize);
    // The figures grow an epoch at a time (an epoch count may be far above
    // the epochs patience lets run); a growth that fails is put back below.
    std::vector<float> costTrain, costValidation, accuracy;
    nrv::PassState pass;
    nrv::takePass(n, &pass);
    const nrv::Random random = m->random;
    costTrain.swap(m->costTrain);
    costValidation.swap(m->costValidation);
    accuracy.swap(m->accuracy);
    const int bestEpoch = m->bestEpoch;
    const auto restore = [&]() {
        nrv::restorePass(n, &pass);
        nrv::restoreParameters(n, parameters);
        nrv::restoreGradients(n, gradients);
        m->random = random;
        m->costTrain.swap(costTrain);
        m->costValidation.swap(costValidation);
        m->accuracy.swap(accuracy);
        m->bestEpoch = bestEpoch;
    };
    const auto refuse = [&](int epoch, const char* reason) {
        restore();
        fail(n, "training stopped at epoch %d: %s; the network is kept as before the training",
             epoch + 1, reason);
        return 0.f;
    };
    try {
        return nrv::runEpochs(n, epochs, seed, rate, patience, order, x, t, refuse);
    } catch (...) {
        restore();
        throw;
    }
}

float nrv_predict_byindex(nrv_network* n, int sample)
{
    if (!nrv::computeReady(n)) {
        return 0.f;
    }
    if (sample < 0 || sample >= n->impl->test.samples) {
        return fail(n, "index out of range"), 0.f;
    }
    if (!nrv::sampleOutput(n, n->impl->test, sample, nrv::TEST_OUTPUT)) {
        return 0.f;
    }
    return nrv::firstResult(n);
}

float nrv_predict(nrv_network* n, const nrv_tensor* input, const nrv_tensor* target,
                  nrv_tensor* output)
{
    if (!nrv::computeReady(n)) {
        return 0.f;
    }
    const int in = nrv::inputSize(n), out = nrv::outputSize(n);
    if (input->size <= 0 || input->size % in != 0) {
        return fail(n, "input size %d is not a multiple of the network input %d", input->size, in),
               0.f;
    }
    const int batch = input->size / in;
    if (target && target->size != batch * out) {
        return fail(n, "target size %d does not match the output size %d", target->size,
                    batch * out),
               0.f;
    }
    if (output && output->size != batch * out) {
        return fail(n, "output size %d does not match the output size %d", output->size,
                    batch * out),
               0.f;
    }
    // Output and loss are both checked before anything reaches the caller
    // or the network's output tensor: a refused prediction changes nothing.
    // Everything the call allocates is made before the pass replaces the
    // one before, so that running out of memory leaves that pass in place.
    std::vector<float> scratch(target ? size_t(batch) * out : 0);
    nrv::PassState before;
    if (!nrv::forwardFinite(n, input->data, batch, &before)) {
        return 0.f;
    }
    const auto& y = nrv::outputOf(n);
    float result = 0.f;
    if (target) {
        result = nrv::outputLoss(n, target->data, scratch.data(), batch);
        if (!std::isfinite(result)) {
            nrv::restorePass(n, &before);
            return fail(n, "the loss against this target is not a finite number; the network is "
                           "kept as before the call"),
                   0.f;
        }
    } else {
        result = nrv::firstResult(n);
    }
    if (!nrv::publishOrRestore(n, &before)) {
        return 0.f;
    }
    if (output) {
        std::copy(y.begin(), y.end(), output->data);
        nrv::markWritten(output);
    }
    return result;
}

int nrv_get_best_epoch(nrv_network* n)
{
    nrv::clearStatus(n);
    return n->impl->bestEpoch;
}

namespace {
float epochValue(nrv_network* n, const std::vector<float>& values, int epoch)
{
    nrv::clearStatus(n);
    if (epoch < 0 || size_t(epoch) >= values.size()) {
        return fail(n, "index out of range"), 0.f;
    }
    return values[size_t(epoch)];
}
}  // namespace

float nrv_get_cost_train(nrv_network* n, int e) { return epochValue(n, n->impl->costTrain, e); }
float nrv_get_cost_validation(nrv_network* n, int e)
{
    return epochValue(n, n->impl->costValidation, e);
}
float nrv_get_accuracy(nrv_network* n, int e) { return epochValue(n, n->impl->accuracy, e); }
