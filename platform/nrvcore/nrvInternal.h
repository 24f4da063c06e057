// Inner records of nrvcore, shared by its source files only.
#pragma once

#include "kovText.h"
#include "nrvcore.h"

#include <cstdarg>
#include <initializer_list>
#include <string>
#include <vector>

namespace nrv {

// xoshiro256** seeded through splitmix64: the same seed gives the same
// draws on every machine, so a training run repeats exactly.
class Random {
public:
    // The seed of every generator until a script asks for another.
    static constexpr uint64_t FIXED_SEED = 0x6b6f7672612d6e72ULL;

    explicit Random(uint64_t seed = FIXED_SEED) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();
    float uniform();             // [0, 1)
    float normal();              // mean 0, standard deviation 1
    uint32_t below(uint32_t n);  // [0, n)

private:
    uint64_t state[4];
};

Random& globalRandom();

// A trainable array with its gradient and the optimiser's two state arrays.
struct Param {
    std::vector<float> value, grad, m, v;
    // The values alone: a network that only predicts (one loaded to be
    // used) never needs the other three, three times the memory of its
    // weights; they are made by prepareTraining when a step first needs them.
    void resize(size_t n)
    {
        value.assign(n, 0.f);
        grad = {};
        m = {};
        v = {};
    }
    // Gradient and optimiser state sized to the values (zeros) when they
    // are not yet; those already there are kept.
    void prepareTraining()
    {
        prepareState();
        sizeToValues(grad);
    }
    // The optimiser's state alone (a load of a file that holds it).
    void prepareState()
    {
        sizeToValues(m);
        sizeToValues(v);
    }

private:
    void sizeToValues(std::vector<float>& a) const
    {
        if (a.size() != value.size()) {
            a.assign(value.size(), 0.f);
        }
    }
};

enum class LayerKind : int32_t { INPUT = 0, DENSE = 1, CONV = 2 };

// Every trainable value of a network with the optimiser's two state arrays,
// in layer order, and the count of optimiser steps taken.
struct ParameterState {
    std::vector<float> values;
    int64_t step = 0;
};

// What the last forward pass left in a network: the layers' buffers and the
// batch, input and loss gradient that a loss, a backward pass and
// get_output read. A call that computes a pass and then refuses it puts
// the one before back.
struct PassState {
    struct Buffers {
        std::vector<float> z, y, dz, cols;
        int colsBatch = 0;
    };
    std::vector<Buffers> layers;
    int batch = 0;
    const float* input = nullptr;
    std::vector<float> inputCopy, outputGradient;
    float lastLoss = 0.f;
};

}  // namespace nrv

struct nrv_layer {
    nrv::LayerKind kind = nrv::LayerKind::DENSE;
    std::string name;
    int activation = NRV_ACTIVATION_NONE;
    float initScale = 0.f;
    int inSize = 0, outSize = 0;
    // Convolution geometry (channels-height-width, row-major).
    int channels = 0, height = 0, width = 0, filters = 0, kernel = 0, stride = 1, padding = 0;
    int outHeight = 0, outWidth = 0;
    nrv::Param weights, bias;
    // Per-batch buffers: pre-activation, output, gradient at the pre-activation.
    std::vector<float> z, y, dz;
    // Convolution scratch: a group of samples' im2col matrix, its gradient and
    // the group's product; colsBatch is the batch whose columns cols still
    // holds from the forward pass (0 when they were not kept).
    std::vector<float> cols, dcols, groupOut;
    int colsBatch = 0;
};

struct nrv_network_impl {
    std::string name;
    int criterion = NRV_CRITERION_CCE;
    int validation = NRV_VALIDATION_ARGMAX;
    int optimizer = NRV_OPTIMIZER_RMSPROP;
    bool verbose = false;
    float rate = 0.001f;
    bool compiled = false;
    int64_t step = 0;  // optimiser steps taken (bias correction of Adam and Adamax)
    std::vector<nrv_layer*> layers;
    nrv::Random random;
    FILE* log = nullptr;

    // Last forward pass.
    int batch = 0;
    const float* input =
        nullptr;  // input of the last forward pass (inputCopy or a training buffer)
    std::vector<float> inputCopy;
    std::vector<float> outputGradient;  // loss gradient at the network output
    float lastLoss = 0.f;
    std::vector<float> inputGradient;  // scratch of the backward pass
    // The parameters before an optimiser step (kept, so that training does
    // not allocate it anew at every step).
    nrv::ParameterState updateBackup;

    // Data sets: samples × input size, samples × target size.
    struct DataSet {
        int samples = 0, inputSize = 0, targetSize = 0;
        std::vector<float> inputs, targets;
    } train, test;
    int validationPercent = 0;

    // Per epoch of the last training run.
    std::vector<float> costTrain, costValidation, accuracy;
    int bestEpoch = -1;

    // Tensors handed out to callers: output, then train and test input, target, output.
    nrv_tensor* owned[7] = {};
};

namespace nrv {

enum OwnedTensor {
    OWNED_OUTPUT,
    TRAIN_INPUT,
    TRAIN_TARGET,
    TRAIN_OUTPUT,
    TEST_INPUT,
    TEST_TARGET,
    TEST_OUTPUT
};

// Status of a network: cleared at the start of each operation, set on failure.
void clearStatus(nrv_network* n);
bool computeReady(nrv_network* n);  // clears the status; fails when not compiled
bool fail(nrv_network* n, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logLine(nrv_network* n, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Memory. A request for more than half the machine's memory cannot be met
// in reasonable time (it would page or be killed long before it fails), so
// it is refused before anything is allocated: false, with the network
// failed as "insufficient memory ...". floats counts 32-bit values.
bool affordable(nrv_network* n, double floats);
// Bytes of an open file from its current position to its end (no bound,
// UINT64_MAX, when the file cannot tell, as a pipe), so that sizes read
// from a header are checked against what the file holds before anything
// is allocated for them.
uint64_t bytesLeft(FILE* f);

// Tensor helpers.
nrv_tensor* newTensor(int size, const char* name);
bool resizeTensor(nrv_tensor* t, int size);
void markWritten(nrv_tensor* t);

// Layers.
void initLayer(nrv_layer* layer, Random& random);
void forwardLayer(nrv_layer* layer, const float* x, int batch);
// Turns dy (gradient at the layer's output, in layer->dz on entry) into the
// parameter gradients and, when dx is not null, the gradient at its input.
// gradientAtZ: layer->dz holds the gradient at the pre-activation already
// (the loss's combined gradient, see lossValue), so the activation's own
// derivative is not applied again.
void backwardLayer(nrv_layer* layer, const float* x, float* dx, int batch,
                   bool gradientAtZ = false);
void applyActivation(int activation, const float* z, float* y, int batch, int width);
void activationBackward(int activation, const float* z, const float* y, float* d, int batch,
                        int width);
bool knownActivation(int activation);
const char* activationName(int activation);

// Losses: mean over the batch of each sample's loss of the outputs y (their
// pre-activations z, under the output layer's activation) against the
// targets t; grad receives the loss's exact derivative. That derivative is
// taken at the output y, except for cross-entropy over softmax or sigmoid
// outputs (gradientAtPreActivation), where it is taken at z: the loss is
// computed from z in the log domain (no floor on the probabilities, so no
// flat region), and its gradient, p - t for softmax, stays bounded, so a
// confidently wrong sample still teaches. Over other activations
// cross-entropy floors the outputs at PROBABILITY_FLOOR and the gradient is
// that of the floored loss (0 where an output lies below the floor).
float lossValue(int criterion, int activation, const float* z, const float* y, const float* t,
                float* grad, int batch, int width);
bool gradientAtPreActivation(int criterion, int activation);
// lossValue of the network's last forward pass against t.
float outputLoss(const nrv_network* n, const float* t, float* grad, int batch);
bool knownCriterion(int criterion);

// Optimisers.
void updateParam(Param& p, int optimizer, float rate, int64_t step);
// Why the optimiser's state of p is one no step of optimizer could have
// left (a negative step size, a negative mean square), with the element at
// *at; null when it is one a step could leave.
const char* stateRefusal(int optimizer, const Param& p, size_t* at);
bool knownOptimizer(int optimizer);

// Makes every layer's gradient and optimiser state (Param::prepareTraining):
// each call that reads or writes them calls it first.
void prepareTraining(nrv_network* n);
// Network passes over raw arrays (batch samples in a row).
// keepCopy: the input is copied for the backward pass, because the
// caller's array may change or go before it; training passes its own
// batch buffer, which outlives the step, without a copy.
bool forward(nrv_network* n, const float* x, int batch, bool keepCopy);
const std::vector<float>& outputOf(const nrv_network* n);
int inputSize(const nrv_network* n);
int outputSize(const nrv_network* n);
void backward(nrv_network* n);
bool allFinite(const std::vector<float>& values);

// Refusals that leave a network as it was (nrvSnapshot.cpp). takePass
// moves the last pass out of the network, leaving its buffers empty for
// the next pass (no copy); restorePass moves it back.
void takePass(nrv_network* n, PassState* saved);
void restorePass(nrv_network* n, PassState* saved);
void saveParameters(nrv_network* n, ParameterState* saved);
void restoreParameters(nrv_network* n, const ParameterState& saved);
// The gradients added up so far (a backward pass adds to them), which a
// refused call puts back as well; sized as prepareTraining makes them.
void saveGradients(const nrv_network* n, std::vector<float>* saved);
void restoreGradients(nrv_network* n, const std::vector<float>& saved);
// Weights, biases and the optimiser's state all finite numbers.
bool parametersFinite(const nrv_network* n);
bool gradientsFinite(const nrv_network* n);
// A forward pass over a caller's samples (the input copied, for a backward
// pass to come) whose every output must be a finite number. The pass it
// replaces goes to *before, so that a caller that refuses the new pass on
// later grounds (its loss) can put it back; an output that is not finite
// puts it back here and fails the network. Running out of memory partway
// puts it back too, and the exception goes on to the caller. Finite but large
// weights and inputs overflow a float on the way (3e38 times 2).
bool forwardFinite(nrv_network* n, const float* x, int batch, PassState* before);
// The words of a refused pass, for the failure message.
extern const char* const OUTPUT_NOT_FINITE;
// Initial scales above this could draw an infinite weight: normal draws
// stay within 9 standard deviations (Box-Muller on 53-bit uniforms).
constexpr float MAX_INIT_SCALE = 3.4e38f / 9.f;
// 0 takes the default scale; fails the network for a negative scale and
// one beyond MAX_INIT_SCALE.
bool initScaleOk(nrv_network* n, float initScale);
// What a network file holds at most: names of networks and layers (bytes)
// and layers. The calls that set them refuse more, so that every network
// they make can be saved and loaded again.
constexpr size_t MAX_NAME = 4096;
constexpr size_t MAX_LAYERS = 4096;
// Fails the network for a name beyond MAX_NAME; what names it says whose.
bool nameOk(nrv_network* n, const char* name, const char* what);
// Fails the network for a criterion, validation or optimiser it does not
// know, or a learning rate that is not a positive finite number.
bool settingsOk(nrv_network* n, int criterion, int validation, int optimizer, float rate);
// Copies the last pass's output into the network's output tensor, so that
// nrv_get_output answers the pass a caller asked for last.
bool publishOutput(nrv_network* n);
// publishOutput after forwardFinite: when the output tensor cannot take the
// new output, the pass before goes back, so that output and pass agree.
bool publishOrRestore(nrv_network* n, PassState* before);
// One optimiser step; false (the weights and the optimiser's state as before
// the step, the caller failing the network in its own words) when the step
// would leave a weight, a bias or the optimiser's state non-finite.
bool update(nrv_network* n, float rate);
void zeroGradients(nrv_network* n);
bool buildLayers(nrv_network* n);  // checks the chain of sizes and sizes the parameters
// The trainable values of a layer (weights and biases), in double: a
// damaged file's geometry may ask for more than any integer counts.
double parameterCount(const nrv_layer* layer);

}  // namespace nrv
