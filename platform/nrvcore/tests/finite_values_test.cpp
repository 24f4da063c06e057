// Finite but extreme values (3e38, weights of 1e30, a target of 3e38) that
// would make an output, a loss, a gradient, a weight or the optimiser's
// state inf or nan: every call refuses them through the network's status,
// and a refused call leaves the network as it was: weights and optimiser
// state, the last forward pass (its output tensor, and the loss a later
// nrv_loss computes on it), the caller's output tensor and the figures of
// the last training run.
#include "nrvcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "nrvTestSupport.h"
#include "tempFolder.h"

namespace {

using nrvtest::fromValues;
using nrvtest::Library;

std::vector<float> valuesOf(const nrv_tensor* t) { return {t->data, t->data + t->size}; }

// Two inputs, one output without activation, weights drawn at the scale.
nrv_network* network(int criterion, int optimizer, float scale)
{
    nrv_network* n = nrv_create("f", criterion, NRV_VALIDATION_LOSS, optimizer, false, 0.001f);
    nrv_add_layer(n, 2, NRV_ACTIVATION_NONE, 0.f, "in");
    nrv_add_layer(n, 1, NRV_ACTIVATION_NONE, scale, "out");
    nrv_compile(n);
    return n;
}

struct Fixture {
    explicit Fixture(nrv_network* network) : n(network) {}
    nrv_network* n;
    std::vector<nrv_tensor*> made;
    nrv_tensor* values(const std::vector<float>& v) { return made.emplace_back(fromValues(v)); }
    nrv_tensor* one = values({1, 1});
    nrv_tensor* zero = values({0});
    nrv_tensor* out = values({7});
    ~Fixture()
    {
        for (nrv_tensor* t : made) {
            nrv_tensor_destroy(t);
        }
        nrv_destroy(n);
    }
};

// Everything a refused call must leave alone.
struct Seen {
    std::string file;
    std::vector<float> output, callerOutput, costs;
    float lossOfLastPass = 0;
};

// target: of the loss that shows the last pass (and leaves its gradient
// as the call found it).
Seen look(Fixture& f, const TempFolder& folder, float target)
{
    Seen s;
    const std::string file = folder.file("seen.nrv");
    EXPECT_EQ(nrv_save(f.n, file.c_str(), true), 1);
    s.file = readAll(file);
    s.output = valuesOf(nrv_get_output(f.n));
    s.callerOutput = valuesOf(f.out);
    for (int e = 0;; ++e) {
        const float c = nrv_get_cost_train(f.n, e);
        if (f.n->status != 0) {
            break;
        }
        s.costs.push_back(c);
    }
    s.lossOfLastPass = nrv_loss(f.n, f.values({target}));
    EXPECT_EQ(f.n->status, 0) << f.n->message;
    return s;
}

using Step = void (*)(Fixture&);

struct Case {
    const char* name;
    int criterion, optimizer;
    float scale;          // of the weights
    Step prepare;         // steps that succeed, before the state is taken (or null)
    float target;         // of the last pass's loss
    Step call;            // the call refused
    const char* message;  // the failure's words (a part of them)
};

const char* const OUTPUT = "the output for this input is not a finite number (inf or nan); the "
                           "network is kept as before the call";
const char* const LOSS = "the loss against this target is not a finite number; the network is "
                         "kept as before the call";

// Weights of 1e-30 keep the output of large inputs finite; a gradient
// (error times input) then need not be.
void passOfLargeInputs(Fixture& f)
{
    nrv_reset_gradient(f.n);
    nrv_propagate_forward(f.n, f.values({3e38f, 3e38f}));
}
void passOfLargeGradient(Fixture& f)
{
    nrv_reset_gradient(f.n);
    nrv_propagate_forward(f.n, f.values({1e14f, 1e14f}));
    nrv_loss(f.n, f.values({1e8f}));
    nrv_propagate_backward(f.n);
}

const Case CASES[] = {
    // 3e38 times a weight of about 1e10 overflows a float.
    {"forward pass", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1e10f, nullptr, 0.f,
     [](Fixture& f) {
         nrv_propagate_forward(f.n, f.values({3e38f, 3e38f}));
     },
     OUTPUT},
    {"prediction", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1e10f, nullptr, 0.f,
     [](Fixture& f) {
         nrv_predict(f.n, f.values({3e38f, 3e38f}), nullptr, f.out);
     },
     OUTPUT},
    {"prediction of a test sample", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1e10f,
     [](Fixture& f) {
         nrv_set_test_data(f.n, 1, f.values({3e38f, 3e38f}), f.zero);
     },
     0.f, [](Fixture& f) { nrv_predict_byindex(f.n, 0); }, OUTPUT},
    {"output of a training sample", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1e10f,
     [](Fixture& f) {
         nrv_set_train_data(f.n, 1, f.values({3e38f, 3e38f}), f.zero);
     },
     0.f, [](Fixture& f) { EXPECT_EQ(nrv_get_train_output(f.n, 0), nullptr); }, OUTPUT},
    // A finite output whose square passes the float range: the loss is
    // checked before the output reaches the caller or the network's tensor.
    {"loss of a prediction", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1.f, nullptr, 0.f,
     [](Fixture& f) {
         nrv_predict(f.n, f.values({1, 1}), f.values({3e38f}), f.out);
     },
     LOSS},
    {"loss of the last pass", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1.f, nullptr, 0.f,
     [](Fixture& f) { nrv_loss(f.n, f.values({3e38f})); }, LOSS},
    // A probability near 0 against a target of -3e38: the gradient overflows.
    {"cross-entropy of the last pass", NRV_CRITERION_CCE, NRV_OPTIMIZER_SGD, 1e-30f, nullptr, 0.f,
     [](Fixture& f) { nrv_loss(f.n, f.values({-3e38f})); }, LOSS},
    {"backward pass", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1e-30f, passOfLargeInputs, 1e8f,
     [](Fixture& f) { nrv_propagate_backward(f.n); },
     "the gradients would not be finite numbers; the network is kept as before the call"},
    // A gradient of 1e22 is finite, its square in the second moment is not:
    // the weights would stay finite and never move again.
    {"Adam's second moment", NRV_CRITERION_MSE, NRV_OPTIMIZER_ADAM, 1e-30f, passOfLargeGradient,
     1e8f, [](Fixture& f) { nrv_update_parameters(f.n, 0.f); },
     "the update with rate 0.001 would make the weights non-finite; the network is kept as "
     "before it"},
    {"RMSprop's second moment", NRV_CRITERION_MSE, NRV_OPTIMIZER_RMSPROP, 1e-30f,
     passOfLargeGradient, 1e8f, [](Fixture& f) { nrv_update_parameters(f.n, 0.f); },
     "would make the weights non-finite"},
    // Training: the whole run is refused and undone, also the steps and
    // epochs before the one that overflowed.
    {"training into an overflowing loss", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1.f,
     [](Fixture& f) {
         nrv_set_train_data(f.n, 2, f.values({1, 1, 1, 1}), f.values({0, 3e38f}));
     },
     0.f, [](Fixture& f) { nrv_train(f.n, 3, 1, 0, 0.f, 0); },
     "training stopped at epoch 1: the loss is not a finite number; the network is kept as "
     "before the training"},
    {"training into an overflowing output", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1e10f,
     [](Fixture& f) {
         nrv_set_train_data(f.n, 2, f.values({1, 1, 3e38f, 3e38f}), f.values({0, 0}));
     },
     0.f, [](Fixture& f) { nrv_train(f.n, 3, 1, 7, 0.f, 0); },
     "training stopped at epoch 1: the output for this input is not a finite number"},
    {"training into overflowing weights", NRV_CRITERION_MSE, NRV_OPTIMIZER_ADAM, 1.f, nullptr, 0.f,
     [](Fixture& f) { nrv_train(f.n, 2, 1, 0, 3e38f, 0); },
     "training stopped at epoch 1: the update with rate 3e+38 would make the weights "
     "non-finite; the network is kept as before the training"},
    // A tenth of ten samples is held out; its target's error squares to inf.
    {"training whose validation cost overflows", NRV_CRITERION_MSE, NRV_OPTIMIZER_SGD, 1e-30f,
     [](Fixture& f) {
         std::vector<float> target(10, 0.f);
         target[9] = 3e38f;
         nrv_set_train_data(f.n, 10, f.values(std::vector<float>(20, 1.f)), f.values(target));
         nrv_init_train(f.n, 0, 2, 1, 10);
     },
     0.f, [](Fixture& f) { nrv_train(f.n, 2, 3, 0, 0.f, 0); },
     "training stopped at epoch 1: the cost is not a finite number"},
    // Outputs of nan and -inf on the two held-out samples (the fixed seed
    // draws both weights positive: 3e38 w1 - 3e38 w2 is inf - inf): a cost
    // over outputs that are not finite is no cost, whatever the criterion
    // makes of them (cross-entropy floors its probabilities).
    {"training whose validation outputs overflow", NRV_CRITERION_CCE, NRV_OPTIMIZER_SGD, 1e10f,
     [](Fixture& f) {
         std::vector<float> in(20, 1.f);
         in[16] = 3e38f;
         in[17] = in[18] = in[19] = -3e38f;
         nrv_set_train_data(f.n, 10, f.values(in), f.values(std::vector<float>(10, 0.f)));
         nrv_init_train(f.n, 0, 2, 1, 20);
     },
     0.f, [](Fixture& f) { nrv_train(f.n, 2, 3, 0, 0.f, 0); },
     "training stopped at epoch 1: the cost is not a finite number"},
};

TEST(FiniteValuesTest, ACallThatWouldMakeAValueNonFiniteIsRefusedAndChangesNothing)
{
    Library lib;
    TempFolder folder("nrvcore-finite-");
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Fixture f(network(c.criterion, c.optimizer, c.scale));
        ASSERT_EQ(f.n->status, 0) << f.n->message;
        // A trained network with a forward pass of its own.
        ASSERT_EQ(nrv_set_train_data(f.n, 1, f.one, f.zero), 1);
        nrv_train(f.n, 2, 1, 0, 0.f, 0);
        ASSERT_EQ(f.n->status, 0) << f.n->message;
        nrv_predict(f.n, f.one, nullptr, f.out);
        if (c.prepare) {
            c.prepare(f);
            ASSERT_EQ(f.n->status, 0) << f.n->message;
        }
        const Seen before = look(f, folder, c.target);

        c.call(f);
        EXPECT_EQ(f.n->status & NRV_STATUS_MASK, NRV_STATUS_FAILED);
        EXPECT_NE(std::string(f.n->message).find(c.message), std::string::npos) << f.n->message;

        const Seen after = look(f, folder, c.target);
        EXPECT_TRUE(before.file == after.file) << "weights or optimiser state changed";
        EXPECT_EQ(before.output, after.output) << "the network's output tensor changed";
        EXPECT_EQ(before.callerOutput, after.callerOutput) << "the caller's tensor changed";
        EXPECT_EQ(before.costs, after.costs) << "the last run's costs changed";
        EXPECT_EQ(before.lossOfLastPass, after.lossOfLastPass) << "the last pass changed";
        for (float v : after.output) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

// The statistics are floats: a norm beyond the float range is refused
// rather than handed out as inf.
TEST(FiniteValuesTest, StatisticsBeyondTheFloatRangeAreRefused)
{
    Library lib;
    nrv_tensor* t = fromValues({3e38f, 3e38f, -3e38f});
    nrv_tensor_stats(t);
    EXPECT_EQ(t->status & NRV_STATUS_MASK, NRV_STATUS_FAILED);
    EXPECT_STREQ(t->message, "the norm of the values passes the single-precision range");
    EXPECT_FLOAT_EQ(nrv_tensor_mean(t), 1e38f);
    EXPECT_TRUE(std::isfinite(nrv_tensor_stddev(t)));
    nrv_tensor* fine = fromValues({3e38f, -3e38f / 2});
    nrv_tensor_stats(fine);
    EXPECT_EQ(fine->status, 0) << fine->message;
    nrv_tensor_destroy(t);
    nrv_tensor_destroy(fine);
}

}  // namespace
