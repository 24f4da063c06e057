// Networks: status and log, layers, compile, and the single steps of
// learning (forward pass, loss, backward pass, parameter update).
#include "nrvInternal.h"
#include "nrvBlas.h"

#include "kovbase.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace nrv {

namespace {
// Largest layer width accepted, far beyond what fits a float tensor batch.
constexpr int MAX_LAYER_SIZE = 1 << 24;

// A layer more, of that name, fits what a network file holds.
bool layerRoom(nrv_network* n, const char* name)
{
    if (n->impl->layers.size() >= MAX_LAYERS) {
        return fail(n, "a network holds at most %zu layers", MAX_LAYERS);
    }
    return nameOk(n, name, "layer");
}

// The network takes the layer over; running out of memory on the way
// frees it and leaves the network's layers as they were.
nrv_layer* appendLayer(nrv_network* n, std::unique_ptr<nrv_layer> layer)
{
    n->impl->layers.push_back(layer.get());
    return layer.release();
}
}  // namespace

bool computeReady(nrv_network* n)
{
    clearStatus(n);
    if (!n->impl->compiled) {
        return fail(n, "network not compiled");
    }
    // Every operation that reaches a matrix product passes here first: out
    // of address space it fails now, as every other allocation does,
    // instead of hanging inside the product.
    const char* reason = nullptr;
    if (!blasReady(&reason)) {
        return fail(n, "%s: %s", KOV_NO_MEMORY, reason);
    }
    return true;
}

void clearStatus(nrv_network* n)
{
    n->status = 0;
    n->message[0] = 0;
}

bool fail(nrv_network* n, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(n->message, sizeof n->message, format, args);
    va_end(args);
    n->status = NRV_STATUS_FAILED;
    logLine(n, "error: %s", n->message);
    return false;
}

void logLine(nrv_network* n, const char* format, ...)
{
    FILE* log = n->impl->log;
    if (!log) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fflush(log);
}

int inputSize(const nrv_network* n)
{
    return n->impl->layers.empty() ? 0 : n->impl->layers.front()->inSize;
}

int outputSize(const nrv_network* n)
{
    return n->impl->layers.empty() ? 0 : n->impl->layers.back()->outSize;
}

const std::vector<float>& outputOf(const nrv_network* n) { return n->impl->layers.back()->y; }

bool forward(nrv_network* n, const float* x, int batch, bool keepCopy)
{
    nrv_network_impl* m = n->impl;
    if (keepCopy) {
        m->inputCopy.assign(x, x + size_t(batch) * inputSize(n));
        x = m->inputCopy.data();
    }
    m->input = x;
    m->batch = batch;
    m->outputGradient.clear();
    const float* in = x;
    for (nrv_layer* l : m->layers) {
        forwardLayer(l, in, batch);
        in = l->y.data();
    }
    return true;
}

void backward(nrv_network* n)
{
    nrv_network_impl* m = n->impl;
    prepareTraining(n);
    auto& layers = m->layers;
    std::copy(m->outputGradient.begin(), m->outputGradient.end(), layers.back()->dz.begin());
    const bool atZ = gradientAtPreActivation(m->criterion, layers.back()->activation);
    for (size_t i = layers.size(); i-- > 0;) {
        const float* x = i == 0 ? m->input : layers[i - 1]->y.data();
        const bool passOn = i > 0 && layers[i - 1]->kind != LayerKind::INPUT;
        backwardLayer(layers[i], x, passOn ? layers[i - 1]->dz.data() : nullptr, m->batch,
                      atZ && i + 1 == layers.size());
    }
}

float outputLoss(const nrv_network* n, const float* t, float* grad, int batch)
{
    const nrv_layer* last = n->impl->layers.back();
    return lossValue(n->impl->criterion, last->activation, last->z.data(), last->y.data(), t, grad,
                     batch, outputSize(n));
}

void prepareTraining(nrv_network* n)
{
    for (nrv_layer* l : n->impl->layers) {
        l->weights.prepareTraining();
        l->bias.prepareTraining();
    }
}

void zeroGradients(nrv_network* n)
{
    prepareTraining(n);
    for (nrv_layer* l : n->impl->layers) {
        std::fill(l->weights.grad.begin(), l->weights.grad.end(), 0.f);
        std::fill(l->bias.grad.begin(), l->bias.grad.end(), 0.f);
    }
}

bool allFinite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float x) { return std::isfinite(x); });
}

bool initScaleOk(nrv_network* n, float initScale)
{
    if (std::isnan(initScale)) {
        return fail(n, "initial scale is not a number (nan)");
    }
    if (initScale > MAX_INIT_SCALE) {
        return fail(n, "initial scale %g is too large (at most %g)", double(initScale),
                    double(MAX_INIT_SCALE));
    }
    if (initScale < 0.f) {
        return fail(n, "initial scale %g is negative (0 takes the default scale)",
                    double(initScale));
    }
    return true;
}

bool settingsOk(nrv_network* n, int criterion, int validation, int optimizer, float rate)
{
    if (!knownCriterion(criterion)) {
        return fail(n, "unknown criterion %d", criterion);
    }
    if (validation != NRV_VALIDATION_LOSS && validation != NRV_VALIDATION_ARGMAX) {
        return fail(n, "unknown validation %d", validation);
    }
    if (!knownOptimizer(optimizer)) {
        return fail(n, "unknown optimizer %d", optimizer);
    }
    if (std::isnan(rate)) {
        return fail(n, "learning rate is not a number (nan)");
    }
    if (!(rate > 0.f)) {
        return fail(n, "learning rate must be positive");
    }
    if (!std::isfinite(rate)) {
        return fail(n, "learning rate %g is not a finite number", double(rate));
    }
    return true;
}

bool nameOk(nrv_network* n, const char* name, const char* what)
{
    const size_t length = name ? std::strlen(name) : 0;
    if (length > MAX_NAME) {
        return fail(n, "%s name of %zu bytes is too long (at most %zu)", what, length, MAX_NAME);
    }
    return true;
}

bool publishOutput(nrv_network* n)
{
    nrv_tensor* out = n->impl->owned[OWNED_OUTPUT];
    const auto& y = outputOf(n);
    if (!resizeTensor(out, int(y.size()))) {
        return fail(n, "%s", KOV_NO_MEMORY);
    }
    std::copy(y.begin(), y.end(), out->data);
    markWritten(out);
    return true;
}

bool update(nrv_network* n, float rate)
{
    // A step that leaves a weight, a bias or the optimiser's state inf or
    // nan (a rate too large for the gradients, a gradient whose square
    // overflows, a diverging run) would make every later output nan, or
    // freeze the weights for good; the network is put back as it was before
    // the step instead, so it stays usable. The copy goes to a buffer the
    // network keeps, so that a training run does not allocate it anew at
    // every step.
    nrv_network_impl* m = n->impl;
    prepareTraining(n);
    saveParameters(n, &m->updateBackup);
    ++m->step;
    for (nrv_layer* l : m->layers) {
        updateParam(l->weights, m->optimizer, rate, m->step);
        updateParam(l->bias, m->optimizer, rate, m->step);
    }
    if (parametersFinite(n)) {
        return true;
    }
    restoreParameters(n, m->updateBackup);
    return false;
}

double parameterCount(const nrv_layer* l)
{
    if (l->kind == LayerKind::DENSE) {
        return (double(l->inSize) + 1) * l->outSize;
    }
    if (l->kind == LayerKind::CONV) {
        return (double(l->channels) * l->kernel * l->kernel + 1) * l->filters;
    }
    return 0;
}

bool buildLayers(nrv_network* n)
{
    auto& layers = n->impl->layers;
    if (layers.size() < 2) {
        return fail(n, "a network needs an input layer and at least one more");
    }
    for (size_t i = 1; i < layers.size(); ++i) {
        if (layers[i]->kind == LayerKind::INPUT) {
            return fail(n, "layer %zu: misplaced input layer", i + 1);
        }
    }
    // Each parameter has its value, gradient and two optimiser states.
    double floats = 0;
    for (const nrv_layer* l : layers) {
        floats += 4.0 * parameterCount(l);
    }
    if (!affordable(n, floats)) {
        return false;
    }
    try {
        for (nrv_layer* l : layers) {
            if (l->kind == LayerKind::DENSE) {
                l->weights.resize(size_t(l->outSize) * l->inSize);
                l->bias.resize(size_t(l->outSize));
            } else if (l->kind == LayerKind::CONV) {
                l->weights.resize(size_t(l->filters) * l->channels * l->kernel * l->kernel);
                l->bias.resize(size_t(l->filters));
            }
        }
    } catch (...) {
        // Out of memory partway: no layer keeps parameters of a network
        // that is not compiled.
        for (nrv_layer* l : layers) {
            l->weights = {};
            l->bias = {};
        }
        throw;
    }
    n->impl->compiled = true;
    return true;
}

namespace {
// The settings and owned tensors of a new network; false when a tensor
// cannot be made.
bool setUp(nrv_network* n, const char* name, int criterion, int validation, int optimizer,
           bool verbose, float rate)
{
    nrv_network_impl* m = n->impl;
    m->name = name && std::strlen(name) <= nrv::MAX_NAME ? name : "";
    m->criterion = criterion;
    m->validation = validation;
    m->optimizer = optimizer;
    m->verbose = verbose;
    m->rate = rate;
    for (auto& t : m->owned) {
        t = nrv::newTensor(0, "network");
    }
    for (auto* t : m->owned) {
        if (!t) {
            return false;
        }
    }
    if (nrv::nameOk(n, name, "network")) {
        nrv::settingsOk(n, criterion, validation, optimizer, rate);
    }
    return true;
}
}  // namespace
}  // namespace nrv

using nrv::fail;

nrv_network* nrv_create(const char* name, int criterion, int validation, int optimizer,
                        bool verbose, float rate)
{
    auto* n = new (std::nothrow) nrv_network{};
    if (!n) {
        return nullptr;
    }
    n->impl = new (std::nothrow) nrv_network_impl{};
    if (!n->impl) {
        delete n;
        return nullptr;
    }
    try {
        if (!nrv::setUp(n, name, criterion, validation, optimizer, verbose, rate)) {
            nrv_destroy(n);
            return nullptr;
        }
    } catch (...) {
        nrv_destroy(n);  // out of memory: nothing half made is left behind
        throw;
    }
    return n;
}

void nrv_destroy(void* p)
{
    auto* n = static_cast<nrv_network*>(p);
    if (!n) {
        return;
    }
    if (n->impl) {
        for (nrv_layer* l : n->impl->layers) {
            delete l;
        }
        for (nrv_tensor* t : n->impl->owned) {
            nrv_tensor_destroy(t);
        }
        if (n->impl->log) {
            std::fclose(n->impl->log);
        }
        delete n->impl;
    }
    delete n;
}

void nrv_set_log(nrv_network* n, const char* file, bool append)
{
    nrv::clearStatus(n);
    // The new log is opened before the one open now is closed: a log that
    // cannot be opened leaves the old one writing. A log that is not
    // appended to replaces the file whole, through the safe replace, so
    // that a failure leaves the old file as it was; from its first line on
    // a log is only appended to, and a line the disk does not take is lost
    // alone.
    char reason[256] = "";
    FILE* log = nullptr;
    if (append) {
        log = std::fopen(file, "a");
        std::snprintf(reason, sizeof reason, "%s", std::strerror(errno));
    } else {
        char first[160];
        std::snprintf(first, sizeof first, "network %.100s: log opened\n", n->impl->name.c_str());
        if (kov_replaceFileA(file, first, std::strlen(first), reason, sizeof reason) == 1) {
            log = std::fopen(file, "a");
            std::snprintf(reason, sizeof reason, "%s", std::strerror(errno));
        }
    }
    if (!log) {
        fail(n, "cannot open log file '%s': %s", file, reason);
        return;
    }
    if (n->impl->log) {
        std::fclose(n->impl->log);
    }
    n->impl->log = log;
    if (append) {
        nrv::logLine(n, "network %s: log opened", n->impl->name.c_str());
    }
}

void nrv_summary(nrv_network* n)
{
    nrv::clearStatus(n);
    const nrv_network_impl* m = n->impl;
    std::printf("network %s: %zu layers%s\n", m->name.c_str(), m->layers.size(),
                m->compiled ? "" : " (not compiled)");
    size_t total = 0;
    for (size_t i = 0; i < m->layers.size(); ++i) {
        const nrv_layer* l = m->layers[i];
        const size_t params = size_t(nrv::parameterCount(l));
        total += params;
        const char* kind = l->kind == nrv::LayerKind::INPUT   ? "input"
                           : l->kind == nrv::LayerKind::DENSE ? "dense"
                                                              : "conv2d";
        std::printf("  %2zu %-7s %-12s %7d -> %-7d %-8s %zu parameters\n", i + 1, kind,
                    l->name.empty() ? "-" : l->name.c_str(), l->inSize, l->outSize,
                    nrv::activationName(l->activation), params);
    }
    std::printf("  total %zu parameters\n", total);
    std::fflush(stdout);
}

nrv_layer* nrv_add_layer(nrv_network* n, int size, int activation, float initScale,
                         const char* name)
{
    nrv::clearStatus(n);
    nrv_network_impl* m = n->impl;
    if (m->compiled) {
        return fail(n, "network already compiled"), nullptr;
    }
    if (size <= 0 || size > nrv::MAX_LAYER_SIZE) {
        return fail(n, "invalid layer size %d", size), nullptr;
    }
    if (!nrv::knownActivation(activation)) {
        return fail(n, "unknown activation %d", activation), nullptr;
    }
    if (!nrv::initScaleOk(n, initScale) || !nrv::layerRoom(n, name)) {
        return nullptr;
    }
    const bool first = m->layers.empty();
    if (first && activation != NRV_ACTIVATION_NONE) {
        return fail(n, "the input layer takes no activation"), nullptr;
    }
    std::unique_ptr<nrv_layer> l(new (std::nothrow) nrv_layer{});
    if (!l) {
        return fail(n, "%s", KOV_NO_MEMORY), nullptr;
    }
    l->kind = first ? nrv::LayerKind::INPUT : nrv::LayerKind::DENSE;
    l->name = name ? name : "";
    l->activation = activation;
    l->initScale = initScale;
    l->inSize = first ? size : m->layers.back()->outSize;
    l->outSize = size;
    return nrv::appendLayer(n, std::move(l));
}

nrv_layer* nrv_add_layer_conv(nrv_network* n, int channels, int height, int width, int filters,
                              int kernel, int activation, float initScale, const char* name,
                              int stride, int padding)
{
    nrv::clearStatus(n);
    nrv_network_impl* m = n->impl;
    if (m->compiled) {
        return fail(n, "network already compiled"), nullptr;
    }
    if (channels <= 0 || height <= 0 || width <= 0 || filters <= 0 || kernel <= 0 || stride <= 0 ||
        padding < 0) {
        return fail(n, "invalid convolution geometry"), nullptr;
    }
    if (padding >= kernel) {
        return fail(n, "invalid convolution geometry: padding %d must be below the kernel size %d",
                    padding, kernel),
               nullptr;
    }
    if (!nrv::initScaleOk(n, initScale) || !nrv::layerRoom(n, name)) {
        return nullptr;
    }
    // Sizes in long from here on, the product in double first: the geometry
    // of a damaged file may overflow any integer.
    if (double(channels) * height * width > nrv::MAX_LAYER_SIZE) {
        return fail(n, "invalid convolution geometry"), nullptr;
    }
    const long inSize = long(channels) * height * width;
    if (!nrv::knownActivation(activation)) {
        return fail(n, "unknown activation %d", activation), nullptr;
    }
    if (height + 2L * padding < kernel || width + 2L * padding < kernel) {
        return fail(n, "kernel %d larger than the padded input", kernel), nullptr;
    }
    if (!m->layers.empty() && m->layers.back()->outSize != inSize) {
        return fail(n, "convolution input %ld does not match the previous layer's output %d",
                    inSize, m->layers.back()->outSize),
               nullptr;
    }
    const long outHeight = (height + 2L * padding - kernel) / stride + 1;
    const long outWidth = (width + 2L * padding - kernel) / stride + 1;
    if (double(filters) * outHeight * outWidth > nrv::MAX_LAYER_SIZE) {
        return fail(n, "invalid convolution geometry"), nullptr;
    }
    std::unique_ptr<nrv_layer> l(new (std::nothrow) nrv_layer{});
    if (!l) {
        return fail(n, "%s", KOV_NO_MEMORY), nullptr;
    }
    l->kind = nrv::LayerKind::CONV;
    l->name = name ? name : "";
    l->activation = activation;
    l->initScale = initScale;
    l->channels = channels;
    l->height = height;
    l->width = width;
    l->filters = filters;
    l->kernel = kernel;
    l->stride = stride;
    l->padding = padding;
    l->outHeight = int(outHeight);
    l->outWidth = int(outWidth);
    l->inSize = int(inSize);
    l->outSize = int(long(filters) * outHeight * outWidth);
    return nrv::appendLayer(n, std::move(l));
}

int nrv_get_layer_input_size(const nrv_layer* l) { return l->inSize; }
int nrv_get_layer_output_size(const nrv_layer* l) { return l->outSize; }
int nrv_layer_count(const nrv_network* n) { return int(n->impl->layers.size()); }
nrv_layer* nrv_get_layer(const nrv_network* n, int i)
{
    return i >= 0 && i < nrv_layer_count(n) ? n->impl->layers[size_t(i)] : nullptr;
}

void nrv_compile(nrv_network* n)
{
    nrv::clearStatus(n);
    nrv_network_impl* m = n->impl;
    // A compiled network (compiled before, loaded or trained) keeps its
    // weights and its optimiser's state: drawing them again would silently
    // throw its training away (a loaded network's loss of 4e-5 became 0.26).
    // Its layers cannot have changed since (add_layer refuses a compiled
    // network), so there is nothing to build either.
    if (m->compiled) {
        nrv::logLine(n, "network %s: already compiled, weights kept", m->name.c_str());
        return;
    }
    if (!nrv::buildLayers(n)) {
        return;
    }
    for (nrv_layer* l : m->layers) {
        nrv::initLayer(l, m->random);
    }
    m->step = 0;
    nrv::logLine(n, "network %s: compiled, %zu layers, %d inputs, %d outputs", m->name.c_str(),
                 m->layers.size(), nrv::inputSize(n), nrv::outputSize(n));
}

bool nrv_is_compiled(const nrv_network* n) { return n->impl->compiled; }

void nrv_reset_gradient(nrv_network* n)
{
    nrv::clearStatus(n);
    nrv::zeroGradients(n);
}

void nrv_propagate_forward(nrv_network* n, const nrv_tensor* input)
{
    if (!nrv::computeReady(n)) {
        return;
    }
    const int in = nrv::inputSize(n);
    if (input->size <= 0 || input->size % in != 0) {
        fail(n, "input size %d is not a multiple of the network input %d", input->size, in);
        return;
    }
    nrv::PassState before;
    if (nrv::forwardFinite(n, input->data, input->size / in, &before)) {
        nrv::publishOrRestore(n, &before);
    }
}

float nrv_loss(nrv_network* n, const nrv_tensor* target)
{
    if (!nrv::computeReady(n)) {
        return 0.f;
    }
    nrv_network_impl* m = n->impl;
    const int out = nrv::outputSize(n);
    // The output layer must hold the whole pass the batch speaks of: the
    // loss reads batch times its width from it.
    const std::vector<float>& y = nrv::outputOf(n);
    if (m->batch <= 0 || y.size() != size_t(m->batch) * size_t(out) ||
        m->layers.back()->z.size() != y.size()) {
        return fail(n, "no forward pass to compare with"), 0.f;
    }
    if (target->size != m->batch * out) {
        return fail(n, "target size %d does not match the output size %d", target->size,
                    m->batch * out),
               0.f;
    }
    // Computed aside and kept only when the loss and every gradient are
    // finite (a target of -3e38 against an output of 3e38 overflows).
    std::vector<float> gradient(size_t(target->size));
    const float loss = nrv::outputLoss(n, target->data, gradient.data(), m->batch);
    if (!std::isfinite(loss) || !nrv::allFinite(gradient)) {
        return fail(n, "the loss against this target is not a finite number; the network is kept "
                       "as before the call"),
               0.f;
    }
    m->outputGradient.swap(gradient);
    m->lastLoss = loss;
    return loss;
}

void nrv_propagate_backward(nrv_network* n)
{
    if (!nrv::computeReady(n)) {
        return;
    }
    nrv_network_impl* m = n->impl;
    if (m->outputGradient.empty()) {
        fail(n, "no loss computed since the last forward pass");
        return;
    }
    // The gradients add up: kept aside, so that a pass whose sums overflow
    // leaves them as they were.
    nrv::prepareTraining(n);
    std::vector<float> before;
    nrv::saveGradients(n, &before);
    try {
        nrv::backward(n);
    } catch (...) {
        nrv::restoreGradients(n, before);  // out of memory with some layers' added to
        throw;
    }
    if (nrv::gradientsFinite(n)) {
        return;
    }
    nrv::restoreGradients(n, before);
    fail(n, "the gradients would not be finite numbers; the network is kept as before the call");
}

void nrv_update_parameters(nrv_network* n, float rate)
{
    if (!nrv::computeReady(n)) {
        return;
    }
    if (rate < 0.f) {
        fail(n, "learning rate %g is negative", double(rate));
        return;
    }
    if (!std::isfinite(rate)) {
        fail(n, "learning rate %g is not a finite number", double(rate));
        return;
    }
    const float used = rate > 0.f ? rate : n->impl->rate;
    if (!nrv::update(n, used)) {
        fail(n,
             "the update with rate %g would make the weights non-finite; the network is kept "
             "as before it",
             double(used));
    }
}

nrv_tensor* nrv_get_output(nrv_network* n)
{
    nrv::clearStatus(n);
    return n->impl->owned[nrv::OWNED_OUTPUT];
}

int nrv_owned_tensor_count(const nrv_network*) { return 7; }

nrv_tensor* nrv_owned_tensor(const nrv_network* n, int index)
{
    return index >= 0 && index < 7 ? n->impl->owned[index] : nullptr;
}

void nrv_save_cost(nrv_network* n, const char* file)
{
    nrv::clearStatus(n);
    const nrv_network_impl* m = n->impl;
    std::string text = "# epoch\tcost train\tcost validation\taccuracy\n";
    for (size_t e = 0; e < m->costTrain.size(); ++e) {
        char line[128];
        std::snprintf(line, sizeof line, "%zu\t%.7g\t%.7g\t%.7g\n", e + 1, double(m->costTrain[e]),
                      double(m->costValidation[e]), double(m->accuracy[e]));
        text += line;
    }
    // Replaced whole: a failed save leaves the cost file written before.
    char reason[256] = "";
    if (kov_replaceFileA(file, text.data(), text.size(), reason, sizeof reason) != 1) {
        fail(n, "cannot write file '%s': %s", file, reason);
    }
}
