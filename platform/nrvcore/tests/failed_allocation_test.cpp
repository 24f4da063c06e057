// Every call of the library that takes a network, made to run out of memory
// at each of its allocations in turn: the call fails (the exception reaches
// the caller, or the network reports "insufficient memory"), and the network
// is left as it was before the call, weights, optimiser state, data sets,
// figures of the last run, last forward pass and output tensors alike. A
// later loss and backward pass then work on the pass the network holds.
//
// The allocations fail through this program's own operator new: the n-th
// allocation after arming throws std::bad_alloc, so each failure point is
// hit exactly, whatever the machine.
#include "nrvInternal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nrvTestSupport.h"
#include "failingAllocator.h"
#include "tempFolder.h"

namespace {

using nrvtest::fromValues;
using nrvtest::Library;

// Six samples of four inputs and two one-hot classes.
const std::vector<float> INPUTS = {0.1f,  0.9f, 0.2f, 0.4f,  0.8f,  0.1f, 0.7f, 0.3f,
                                   0.5f,  0.5f, 0.9f, 0.2f,  0.3f,  0.6f, 0.1f, 0.8f,
                                   -0.4f, 0.2f, 0.6f, -0.1f, -0.2f, 0.7f, 0.4f, 0.9f};
// Six one-hot pairs, one per sample: sample 1 is {1, 0} and sample 2 is {0, 1}. INPUTS holds 24
// values, which is SAMPLES times four inputs.
const std::vector<float> TARGETS = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
constexpr int SAMPLES = 6;

// Copies the object's raw bytes, so two states are equal only when every bit matches.
void appendBytes(std::string& out, const void* p, size_t size)
{
    out.append(static_cast<const char*>(p), size);
}

// An array as count values; one never made (an optimiser state before
// the first step) reads as zeros, which is what every step takes it for.
void appendArray(std::string& out, const std::vector<float>& values, size_t count)
{
    // The zeros are built only when values is empty: with count 12 and no values, twelve zero
    // floats are written. An array never allocated and an array of zeros therefore give the same
    // bytes. Writing count first makes a change of size show even when the data bytes agree.
    const std::vector<float> zeros(values.empty() ? count : 0, 0.f);
    const std::vector<float>& shown = values.empty() ? zeros : values;
    appendBytes(out, &count, sizeof count);
    appendBytes(out, shown.data(), shown.size() * sizeof(float));
}

template <typename T>
void appendValue(std::string& out, const T& v)
{
    appendBytes(out, &v, sizeof v);
}

// Everything a call may change in a network, part by part, as bytes.
using State = std::vector<std::pair<std::string, std::string>>;

// Builds a list of named byte strings in a fixed order, so two snapshots of the same network
// compare part by part at the same index. It reads the network's internal struct directly, not the
// public API.
State stateOf(const nrv_network* n)
{
    const nrv_network_impl* m = n->impl;
    State state;
    // Each reference this returns points into the vector, and a later emplace_back may reallocate
    // it. So every part below is filled completely before the next part() call. The four "random
    // draws" parts are four separate entries of one draw each.
    const auto part = [&](const std::string& name) -> std::string& {
        state.emplace_back(name, std::string());
        return state.back().second;
    };
    // The name, then the integer settings, then rate and step, all in one part.
    std::string& settings = part("settings");
    settings = m->name;
    // The bools are cast to int so that every setting goes through the same appendValue<int>.
    for (int v : {m->criterion, m->validation, m->optimizer, int(m->verbose), int(m->compiled),
                  m->validationPercent, m->bestEpoch}) {
        appendValue(settings, v);
    }
    appendValue(settings, m->rate);
    appendValue(settings, m->step);
    appendValue(part("log"), m->log);
    // Layers are numbered from 1 in the part names, as in "layer 2 output".
    for (size_t i = 0; i < m->layers.size(); ++i) {
        const nrv_layer* l = m->layers[i];
        const std::string layer = "layer " + std::to_string(i + 1) + " ";
        std::string& shape = part(layer + "shape");
        shape = l->name;
        for (int v : {int(l->kind), l->activation, l->inSize, l->outSize, l->channels, l->filters,
                      l->kernel}) {
            appendValue(shape, v);
        }
        // Each parameter gives four arrays. The gradient and both optimiser states are sized by
        // the values, so a state not yet made reads as zeros of the right length.
        for (const nrv::Param* p : {&l->weights, &l->bias}) {
            const std::string param = layer + (p == &l->weights ? "weights " : "biases ");
            appendArray(part(param + "values"), p->value, p->value.size());
            appendArray(part(param + "gradient"), p->grad, p->value.size());
            appendArray(part(param + "first state"), p->m, p->value.size());
            appendArray(part(param + "second state"), p->v, p->value.size());
        }
        appendArray(part(layer + "pre-activation"), l->z, l->z.size());
        appendArray(part(layer + "output"), l->y, l->y.size());
    }
    std::string& pass = part("last pass");
    appendValue(pass, m->batch);
    appendValue(pass, m->lastLoss);
    // The input is read through the network's own pointer. With batch 6 and a first layer of 4
    // inputs, 24 floats are compared. The input is skipped when no pointer is held or there are no
    // layers.
    if (m->input != nullptr && !m->layers.empty()) {
        const size_t count = size_t(m->batch) * size_t(m->layers.front()->inSize);
        pass.append(reinterpret_cast<const char*>(m->input), count * sizeof(float));
    }
    appendArray(part("loss gradient"), m->outputGradient, m->outputGradient.size());
    // For each data set: its three counts, then its inputs and targets.
    for (const nrv_network_impl::DataSet* set : {&m->train, &m->test}) {
        std::string& data = part(set == &m->train ? "training set" : "test set");
        for (int v : {set->samples, set->inputSize, set->targetSize}) {
            appendValue(data, v);
        }
        appendArray(data, set->inputs, set->inputs.size());
        appendArray(data, set->targets, set->targets.size());
    }
    std::string& record = part("last run");
    // The training costs, validation costs and accuracies of the last run go into one part.
    for (const std::vector<float>* a : {&m->costTrain, &m->costValidation, &m->accuracy}) {
        appendArray(record, *a, a->size());
    }
    // Draws come from a copy, so taking the snapshot leaves the network's generator untouched. A
    // call that consumed draws shows up as four different values.
    nrv::Random random = m->random;
    for (int i = 0; i < 4; ++i) {
        appendValue(part("random draws"), random.next());
    }
    // The first seven owned tensors are compared by size and data.
    for (size_t i = 0; i < 7; ++i) {
        const nrv_tensor* t = m->owned[i];
        std::string& tensor = part("owned tensor " + std::to_string(i));
        appendValue(tensor, t->size);
        appendBytes(tensor, t->data, size_t(t->size) * sizeof(float));
    }
    return state;
}

// The names of the parts that differ.
std::string changedParts(const State& before, const State& after)
{
    // The other parts are fixed in number and each layer adds the same number of parts. A
    // different count therefore means the layers changed, and the two lists can no longer be
    // paired by index.
    if (before.size() != after.size()) {
        return "the number of parts (layers)";
    }
    std::string changed;
    for (size_t i = 0; i < before.size(); ++i) {
        // If only "layer 2 output" and "last pass" differ, the result is "layer 2 output, last
        // pass". An empty string means nothing changed, which is what the test expects.
        if (before[i] != after[i]) {
            changed += (changed.empty() ? "" : ", ") + before[i].first;
        }
    }
    return changed;
}

// What each call works on: a network, its data as tensors and a folder
// for the files it reads and writes.
struct Scene {
    // Every pointer here is made anew for each attempt and destroyed at its end. out is the
    // caller's tensor that receives predictions.
    nrv_network* n = nullptr;
    nrv_tensor* x = nullptr;
    nrv_tensor* y = nullptr;
    nrv_tensor* out = nullptr;
    // Three other samples, for the calls that replace a data set.
    nrv_tensor* otherX = nullptr;
    nrv_tensor* otherY = nullptr;
    // Not owned: one folder serves every attempt of a call.
    TempFolder* folder = nullptr;
    std::string saved, images, labels;

    std::string path(const char* name) const { return folder->file(name); }
};

// A 4-3-2 network with its layers added but not compiled.
nrv_network* builtNetwork()
{
    // Cross-entropy criterion, argmax validation and Adam, with layers of 4, 3 and 2 units (no
    // activation, tanh, softmax).
    nrv_network* n =
        nrv_create("f", NRV_CRITERION_CCE, NRV_VALIDATION_ARGMAX, NRV_OPTIMIZER_ADAM, false, 0.05f);
    nrv_add_layer(n, 4, NRV_ACTIVATION_NONE, 0.f, "in");
    nrv_add_layer(n, 3, NRV_ACTIVATION_TANH, 0.f, "hidden");
    nrv_add_layer(n, 2, NRV_ACTIVATION_SOFTMAX, 0.f, "out");
    return n;
}

// The same network trained for two epochs with a validation share, with a
// test set, and a forward pass and loss of its own: every kind of state a
// call could lose is there.
void trainNetwork(Scene& s)
{
    // ASSERT in a void helper leaves only this function. The test body goes on, and its loop then
    // stops on HasFailure().
    nrv_compile(s.n);
    ASSERT_EQ(nrv_set_train_data(s.n, SAMPLES, s.x, s.y), SAMPLES) << s.n->message;
    ASSERT_EQ(nrv_init_train(s.n, 0, 4, 2, 34), SAMPLES) << s.n->message;
    nrv_train(s.n, 2, 2, 1, 0.f, 0);
    ASSERT_EQ(s.n->status, 0) << s.n->message;
    ASSERT_EQ(nrv_set_test_data(s.n, SAMPLES, s.x, s.y), SAMPLES) << s.n->message;
    // The forward pass and loss come last, after the test set is added. The pass and loss gradient
    // the network holds are then its own, on x and y, for the later loss and backward check.
    nrv_propagate_forward(s.n, s.x);
    nrv_loss(s.n, s.y);
    ASSERT_EQ(s.n->status, 0) << s.n->message;
}

// Swaps the byte order: 0x00000803 becomes 0x03080000. On a little-endian host, appending it
// natively writes 00 00 08 03, the big-endian header IDX files use.
uint32_t bigEndian(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// IDX files of the six samples as 2x2 images and their class labels.
void writeIdx(Scene& s)
{
    std::string images, labels;
    // Images header: the magic number for unsigned bytes in three dimensions, then 6 images of 2
    // by 2 pixels.
    for (uint32_t v : {0x803u, uint32_t(SAMPLES), 2u, 2u}) {
        appendValue(images, bigEndian(v));
    }
    for (float v : INPUTS) {
        // Negative values clamp to 0, others scale and truncate: 0.9 gives 229 and -0.4 gives 0.
        images += char(static_cast<unsigned char>(v < 0 ? 0 : v * 255));
    }
    for (uint32_t v : {0x801u, uint32_t(SAMPLES)}) {
        appendValue(labels, bigEndian(v));
    }
    for (int i = 0; i < SAMPLES; ++i) {
        // Label 0 when the first of the pair is set, else 1: sample 1 {1, 0} gives 0 and sample 2
        // {0, 1} gives 1.
        labels += char(TARGETS[size_t(i) * 2] > 0 ? 0 : 1);
    }
    s.images = s.folder->write("images.idx", images);
    s.labels = s.folder->write("labels.idx", labels);
}

// BUILT calls get the network with layers but uncompiled. TRAINED calls get it after trainNetwork.
enum class Start { BUILT, TRAINED };

struct Call {
    const char* name;  // the library function
    Start start;
    std::function<void(Scene&)> run;
};

// Every function of nrvcore.h that takes a network, made on the network
// it needs; nrv_destroy ends one and cannot fail.
const std::vector<Call>& calls()
{
    // Built once and shared. INSTANTIATE_TEST_SUITE_P reads it when the tests are registered, and
    // the first test compares its names with the header. Only the calls that add layers or compile
    // start from the uncompiled network.
    static const std::vector<Call> table = {
        {"nrv_set_log", Start::TRAINED,
         [](Scene& s) { nrv_set_log(s.n, s.path("log.txt").c_str(), false); }},
        {"nrv_summary", Start::TRAINED, [](Scene& s) { nrv_summary(s.n); }},
        {"nrv_add_layer", Start::BUILT,
         [](Scene& s) { nrv_add_layer(s.n, 5, NRV_ACTIVATION_RELU, 0.f, "more"); }},
        {"nrv_add_layer_conv", Start::BUILT,
         [](Scene& s) {
             nrv_add_layer_conv(s.n, 2, 1, 1, 1, 1, NRV_ACTIVATION_RELU, 0.f, "conv", 1, 0);
         }},
        {"nrv_layer_count", Start::TRAINED, [](Scene& s) { nrv_layer_count(s.n); }},
        {"nrv_get_layer", Start::TRAINED, [](Scene& s) { nrv_get_layer(s.n, 1); }},
        {"nrv_compile", Start::BUILT, [](Scene& s) { nrv_compile(s.n); }},
        {"nrv_is_compiled", Start::TRAINED, [](Scene& s) { nrv_is_compiled(s.n); }},
        {"nrv_reset_gradient", Start::TRAINED, [](Scene& s) { nrv_reset_gradient(s.n); }},
        {"nrv_propagate_forward", Start::TRAINED,
         [](Scene& s) { nrv_propagate_forward(s.n, s.x); }},
        {"nrv_loss", Start::TRAINED, [](Scene& s) { nrv_loss(s.n, s.y); }},
        {"nrv_propagate_backward", Start::TRAINED, [](Scene& s) { nrv_propagate_backward(s.n); }},
        {"nrv_update_parameters", Start::TRAINED,
         [](Scene& s) { nrv_update_parameters(s.n, 0.01f); }},
        {"nrv_get_output", Start::TRAINED, [](Scene& s) { nrv_get_output(s.n); }},
        {"nrv_save_cost", Start::TRAINED,
         [](Scene& s) { nrv_save_cost(s.n, s.path("cost.txt").c_str()); }},
        {"nrv_owned_tensor_count", Start::TRAINED, [](Scene& s) { nrv_owned_tensor_count(s.n); }},
        {"nrv_owned_tensor", Start::TRAINED, [](Scene& s) { nrv_owned_tensor(s.n, 0); }},
        {"nrv_init_train", Start::TRAINED, [](Scene& s) { nrv_init_train(s.n, 3, 4, 2, 0); }},
        {"nrv_get_train_input", Start::TRAINED, [](Scene& s) { nrv_get_train_input(s.n, 1); }},
        {"nrv_get_train_target", Start::TRAINED, [](Scene& s) { nrv_get_train_target(s.n, 1); }},
        {"nrv_get_train_output", Start::TRAINED, [](Scene& s) { nrv_get_train_output(s.n, 1); }},
        {"nrv_set_train_data", Start::TRAINED,
         [](Scene& s) { nrv_set_train_data(s.n, 3, s.otherX, s.otherY); }},
        {"nrv_train", Start::TRAINED, [](Scene& s) { nrv_train(s.n, 2, 2, 3, 0.f, 0); }},
        {"nrv_init_test", Start::TRAINED, [](Scene& s) { nrv_init_test(s.n, 3, 4, 2); }},
        {"nrv_get_test_input", Start::TRAINED, [](Scene& s) { nrv_get_test_input(s.n, 2); }},
        {"nrv_get_test_target", Start::TRAINED, [](Scene& s) { nrv_get_test_target(s.n, 2); }},
        {"nrv_get_test_output", Start::TRAINED, [](Scene& s) { nrv_get_test_output(s.n, 2); }},
        {"nrv_set_test_data", Start::TRAINED,
         [](Scene& s) { nrv_set_test_data(s.n, 3, s.otherX, s.otherY); }},
        {"nrv_predict_byindex", Start::TRAINED, [](Scene& s) { nrv_predict_byindex(s.n, 3); }},
        {"nrv_predict", Start::TRAINED, [](Scene& s) { nrv_predict(s.n, s.x, s.y, s.out); }},
        {"nrv_get_best_epoch", Start::TRAINED, [](Scene& s) { nrv_get_best_epoch(s.n); }},
        {"nrv_get_cost_train", Start::TRAINED, [](Scene& s) { nrv_get_cost_train(s.n, 1); }},
        {"nrv_get_cost_validation", Start::TRAINED,
         [](Scene& s) { nrv_get_cost_validation(s.n, 1); }},
        {"nrv_get_accuracy", Start::TRAINED, [](Scene& s) { nrv_get_accuracy(s.n, 1); }},
        {"nrv_mnist_load_train", Start::TRAINED,
         [](Scene& s) { nrv_mnist_load_train(s.n, s.images.c_str(), s.labels.c_str()); }},
        {"nrv_mnist_load_test", Start::TRAINED,
         [](Scene& s) { nrv_mnist_load_test(s.n, s.images.c_str(), s.labels.c_str()); }},
        {"nrv_save", Start::TRAINED,
         [](Scene& s) { nrv_save(s.n, s.path("again.nrv").c_str(), true); }},
    };
    return table;
}

// The functions the library's header declares whose parameter list passes
// the test.
std::set<std::string> functionsOfHeader(const std::function<bool(const std::string&)>& takes)
{
    // An unreadable header yields empty text and an empty set. The size checks in the tests catch
    // this.
    std::ifstream header(KOVRA_SOURCE_DIR "/platform/nrvcore/nrvcore.h");
    std::stringstream text;
    text << header.rdbuf();
    const std::string all = text.str();
    // Each "nrv_name(parameters);": a declaration, not a call or a type.
    std::set<std::string> names;
    const auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    // Visits every occurrence of "nrv_". An occurrence preceded by a name character is inside a
    // longer identifier and is skipped.
    for (size_t at = all.find("nrv_"); at != std::string::npos; at = all.find("nrv_", at + 1)) {
        if (at > 0 && isNameChar(all[at - 1])) {
            continue;
        }
        size_t end = at;
        while (end < all.size() && isNameChar(all[end])) {
            ++end;
        }
        // A declaration here is a name directly followed by '(' whose first ')' is followed by
        // ';'. For "int nrv_layer_count(const nrv_network* n);" this gives the name
        // nrv_layer_count and the parameters "const nrv_network* n". A type such as "nrv_network*"
        // has no '(' after it and is skipped.
        const size_t close = all.find(')', end);
        if (end < all.size() && all[end] == '(' && close != std::string::npos &&
            all.compare(close, 2, ");") == 0 && takes(all.substr(end + 1, close - end - 1))) {
            names.insert(all.substr(at, end - at));
        }
    }
    return names;
}

// Those whose first argument is a network.
std::set<std::string> networkFunctionsOfHeader()
{
    // rfind(prefix, 0) == 0 tests that the parameter list starts with the prefix, spelled with the
    // star right after the type name.
    return functionsOfHeader([](const std::string& parameters) {
        return parameters.rfind("nrv_network*", 0) == 0 ||
               parameters.rfind("const nrv_network*", 0) == 0;
    });
}

// Set equality in both directions: a network function added to the header without a table row
// fails here, and so does a row for a function the header no longer declares.
TEST(FailedAllocationTest, TheTableHoldsEveryFunctionThatTakesANetwork)
{
    std::set<std::string> inTable;
    for (const Call& c : calls()) {
        inTable.insert(c.name);
    }
    std::set<std::string> expected = networkFunctionsOfHeader();
    ASSERT_GT(expected.size(), 30u) << "nrvcore.h not read";
    // nrv_destroy is left out because the network cannot be examined after it.
    expected.erase("nrv_destroy");
    EXPECT_EQ(inTable, expected);
}

class FailedAllocation : public testing::TestWithParam<Call> {};

TEST_P(FailedAllocation, LeavesTheNetworkAsItWas)
{
    const Call& call = GetParam();
    Library lib;
    TempFolder folder("nrvcore-alloc-");
    int failures = 0;
    // k picks the allocation that fails: attempt 1 fails the first allocation inside the call,
    // attempt 2 the second, and so on. The loop continues until an attempt finishes without
    // reaching its k-th allocation.
    for (long k = 1;; ++k) {
        // A fresh scene for every k, so each attempt runs the same sequence of allocations from
        // the same state, and allocation k is the same point every time.
        Scene s;
        s.folder = &folder;
        writeIdx(s);
        s.x = fromValues(INPUTS);
        s.y = fromValues(TARGETS);
        s.out = fromValues(TARGETS);
        // Twelve values as 3 samples of 4 inputs, and six as 3 samples of 2 targets, matching the
        // count of 3 passed to the set_*_data calls.
        s.otherX = fromValues(TARGETS);
        s.otherY = fromValues({0, 1, 1, 0, 0, 1});
        s.n = builtNetwork();
        if (call.start == Start::TRAINED) {
            trainNetwork(s);
        }
        // Taken before arming, so the snapshot's own allocations do not use up the countdown.
        const State before = stateOf(s.n);

        // The flag is cleared before arming, so failureHit afterwards tells whether this attempt's
        // k-th allocation was reached.
        failureHit = false;
        failCountdown = k;
        bool thrown = false;
        try {
            call.run(s);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        // Disarmed before the snapshot and the assertions, which allocate freely.
        failCountdown = 0;
        const bool hit = failureHit;
        const State after = stateOf(s.n);
        if (hit) {
            ++failures;
            SCOPED_TRACE(std::string(call.name) + ", allocation " + std::to_string(k));
            // A reached failure must surface, either as std::bad_alloc leaving the call or as a
            // failed status on the network.
            EXPECT_TRUE(thrown || s.n->status == NRV_STATUS_FAILED)
                << "a failed allocation reported as success";
            EXPECT_EQ(changedParts(before, after), "") << "parts of the network changed";
            // The pass the network kept still takes a loss and a backward step.
            if (nrv_is_compiled(s.n) && s.n->impl->batch > 0) {
                const float loss = nrv_loss(s.n, s.y);
                EXPECT_EQ(s.n->status, 0) << s.n->message;
                EXPECT_TRUE(std::isfinite(loss));
                nrv_propagate_backward(s.n);
                EXPECT_EQ(s.n->status, 0) << s.n->message;
            }
        } else {
            EXPECT_FALSE(thrown);
            EXPECT_EQ(s.n->status, 0) << call.name << ": " << s.n->message;
        }
        nrv_destroy(s.n);
        nrv_tensor_destroy(s.x);
        nrv_tensor_destroy(s.y);
        nrv_tensor_destroy(s.out);
        nrv_tensor_destroy(s.otherX);
        nrv_tensor_destroy(s.otherY);
        // Stops once every failure point has been tried, at the first failed expectation rather
        // than repeating it for every k, or after 5000 attempts.
        if (!hit || testing::Test::HasFailure() || k > 5000) {
            break;
        }
    }
    // The seam reaches the calls that must allocate: a pass, a run, a set.
    const std::set<std::string> allocating = {"nrv_compile",        "nrv_propagate_forward",
                                              "nrv_train",          "nrv_predict",
                                              "nrv_set_train_data", "nrv_mnist_load_test"};
    if (allocating.count(call.name) > 0) {
        EXPECT_GT(failures, 0) << call.name << " made no allocation that could fail";
    }
}

// Lets gtest print a parameter by its function name instead of its bytes.
void PrintTo(const Call& call, std::ostream* out) { *out << call.name; }

// Each instance is named after its function, as in
// EveryNetworkFunction/FailedAllocation.LeavesTheNetworkAsItWas/nrv_compile.
std::string callName(const testing::TestParamInfo<Call>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryNetworkFunction, FailedAllocation, testing::ValuesIn(calls()),
                         callName);

// What a call may change in a tensor, as bytes (not its status, which a
// failure sets).
std::string tensorState(const nrv_tensor* t)
{
    // The name, size, data, the whole stats array and both normalisation fields. status and
    // message are not included.
    std::string s(t->name);
    appendValue(s, t->size);
    appendBytes(s, t->data, size_t(t->size) * sizeof(float));
    appendBytes(s, t->stats, sizeof t->stats);
    appendValue(s, t->normMean);
    appendValue(s, t->normStddev);
    return s;
}

struct TensorCall {
    const char* name;
    // Runs the call on t, with a file holding another tensor of t's size.
    std::function<void(nrv_tensor* t, FILE* other)> run;
};

// Every function of nrvcore.h that takes a tensor and no network;
// nrv_tensor_destroy ends one and cannot fail.
const std::vector<TensorCall>& tensorCalls()
{
    // Created and copied tensors are destroyed at once, so the leak-free cleanup below only has to
    // handle t.
    static const std::vector<TensorCall> table = {
        {"nrv_tensor_create",
         [](nrv_tensor* t, FILE*) { nrv_tensor_destroy(nrv_tensor_create(3, 0, "c", t)); }},
        {"nrv_tensor_reset", [](nrv_tensor* t, FILE*) { nrv_tensor_reset(t, NRV_TENSOR_RAND, t); }},
        {"nrv_tensor_set", [](nrv_tensor* t, FILE*) { nrv_tensor_set(t, 1, 5.f); }},
        {"nrv_tensor_get", [](nrv_tensor* t, FILE*) { nrv_tensor_get(t, 1); }},
        {"nrv_tensor_size", [](nrv_tensor* t, FILE*) { nrv_tensor_size(t); }},
        {"nrv_tensor_copy", [](nrv_tensor* t, FILE*) { nrv_tensor_destroy(nrv_tensor_copy(t)); }},
        {"nrv_tensor_stats", [](nrv_tensor* t, FILE*) { nrv_tensor_stats(t); }},
        {"nrv_tensor_mean", [](nrv_tensor* t, FILE*) { nrv_tensor_mean(t); }},
        {"nrv_tensor_stddev", [](nrv_tensor* t, FILE*) { nrv_tensor_stddev(t); }},
        {"nrv_tensor_max", [](nrv_tensor* t, FILE*) { nrv_tensor_max(t); }},
        {"nrv_tensor_min", [](nrv_tensor* t, FILE*) { nrv_tensor_min(t); }},
        {"nrv_tensor_normalize", [](nrv_tensor* t, FILE*) { nrv_tensor_normalize(t, 1.f, 2.f); }},
        {"nrv_tensor_denormalize", [](nrv_tensor* t, FILE*) { nrv_tensor_denormalize(t); }},
        {"nrv_tensor_print", [](nrv_tensor* t, FILE*) { nrv_tensor_print(t, "t", 2); }},
        {"nrv_tensor_save", [](nrv_tensor* t, FILE* f) { nrv_tensor_save(f, t, nullptr, 0); }},
        {"nrv_tensor_load",
         [](nrv_tensor* t, FILE* f) { nrv_tensor_load(f, nullptr, nullptr, 0, &t); }},
        {"nrv_argmax", [](nrv_tensor* t, FILE*) { nrv_argmax(t); }},
    };
    return table;
}

TEST(FailedAllocationTest, TheTensorTableHoldsEveryFunctionThatTakesATensorAlone)
{
    // Functions whose parameters mention a tensor and never a network, wherever the tensor comes
    // in the list, such as nrv_tensor_save after its FILE*.
    const std::set<std::string> expected = functionsOfHeader([](const std::string& parameters) {
        return parameters.find("nrv_tensor") != std::string::npos &&
               parameters.find("nrv_network") == std::string::npos;
    });
    std::set<std::string> inTable;
    for (const TensorCall& c : tensorCalls()) {
        inTable.insert(c.name);
    }
    ASSERT_GT(expected.size(), 10u) << "nrvcore.h not read";
    EXPECT_EQ(inTable, expected);
}

TEST(FailedAllocationTest, TensorCallsLeaveTheTensorAsItWas)
{
    Library lib;
    TempFolder folder("nrvcore-alloc-");
    // A saved tensor of three values, the same size as each t below, for nrv_tensor_load to read.
    const std::string other = folder.file("other.nrt");
    {
        nrv_tensor* t = fromValues({7, 8, 9});
        FILE* f = std::fopen(other.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(nrv_tensor_save(f, t, nullptr, 0), 1);
        std::fclose(f);
        nrv_tensor_destroy(t);
    }
    for (const TensorCall& call : tensorCalls()) {
        int failures = 0;
        for (long k = 1;; ++k) {
            nrv_tensor* t = fromValues({1, 2, 3});
            // Normalised first, so the normalisation fields hold values a call could overwrite.
            nrv_tensor_normalize(t, 2.f, 1.f);
            const std::string before = tensorState(t);
            // The save writes its own file. Every other call gets other.nrt opened for reading,
            // and only the load uses it.
            const bool writes = std::string(call.name) == "nrv_tensor_save";
            FILE* f = std::fopen(writes ? folder.file("save.nrt").c_str() : other.c_str(),
                                 writes ? "wb" : "rb");
            ASSERT_NE(f, nullptr);
            failureHit = false;
            failCountdown = k;
            bool thrown = false;
            try {
                call.run(t, f);
            } catch (const std::bad_alloc&) {
                thrown = true;
            }
            failCountdown = 0;
            const bool hit = failureHit;
            // Closed on every attempt, whether or not the failure was hit.
            std::fclose(f);
            if (hit) {
                ++failures;
                // Checked only when the armed allocation was reached. An attempt that finished
                // normally may change t.
                EXPECT_EQ(tensorState(t), before) << call.name << ", allocation " << k;
                EXPECT_TRUE(thrown || t->status == NRV_STATUS_FAILED) << call.name;
            }
            nrv_tensor_destroy(t);
            // Same stopping rule as the network loop, with a cap of 1000 attempts.
            if (!hit || testing::Test::HasFailure() || k > 1000) {
                break;
            }
        }
        // Only the load must reach a failure. For the other calls, allocating nothing is allowed.
        if (std::string(call.name) == "nrv_tensor_load") {
            EXPECT_GT(failures, 0) << "the load reads through a buffer it allocates";
        }
    }
}

// A network that cannot be made, or read whole, is freed: nothing of it
// stays allocated.
TEST(FailedAllocationTest, CreateAndLoadFreeWhatTheyMadeBeforeFailing)
{
    Library lib;
    TempFolder folder("nrvcore-alloc-");
    const std::string file = folder.file("net.nrv");
    {
        Scene s;
        s.folder = &folder;
        s.x = fromValues(INPUTS);
        s.y = fromValues(TARGETS);
        s.n = builtNetwork();
        trainNetwork(s);
        // This saved file is what the nrv_load maker reads on every attempt.
        ASSERT_EQ(nrv_save(s.n, file.c_str(), true), 1) << s.n->message;
        nrv_destroy(s.n);
        nrv_tensor_destroy(s.x);
        nrv_tensor_destroy(s.y);
    }
    // Two ways to make a network: create one from scratch, or load the file saved above.
    const std::function<nrv_network*()> makers[] = {
        [] {
            return nrv_create("made", NRV_CRITERION_MSE, NRV_VALIDATION_LOSS, NRV_OPTIMIZER_SGD,
                              false, 0.1f);
        },
        [&] { return nrv_load(file.c_str()); }};
    for (const auto& make : makers) {
        nrv_destroy(make());  // one whole run first: what the library sets up once is made
        int failures = 0;
        for (long k = 1;; ++k) {
            // Blocks live before the attempt. The count must be the same after the partial network
            // is destroyed, so every block made on the way to the failure was freed.
            const long live = liveBlocks;
            failureHit = false;
            failCountdown = k;
            nrv_network* n = nullptr;
            // n stays null when the exception leaves make().
            try {
                n = make();
            } catch (const std::bad_alloc&) {
            }
            failCountdown = 0;
            const bool hit = failureHit;
            // Without a failure the network must be complete and report success.
            if (!hit) {
                ASSERT_NE(n, nullptr);
                EXPECT_EQ(n->status, 0) << n->message;
            }
            nrv_destroy(n);
            EXPECT_EQ(liveBlocks, live) << "allocation " << k;
            // Adds 1 for each attempt whose armed allocation was reached.
            failures += hit;
            if (!hit || testing::Test::HasFailure() || k > 5000) {
                break;
            }
        }
        // Both makers must allocate something that can fail, or the leak check proves nothing.
        EXPECT_GT(failures, 0);
    }
}

}  // namespace
