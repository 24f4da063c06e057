// Network files: "NRVN", a format version, the settings, then each layer's
// geometry and parameters, optionally with the optimiser's state.
#include "nrvInternal.h"

#include "kovbase.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr char NETWORK_MAGIC[4] = {'N', 'R', 'V', 'N'};
constexpr uint32_t NETWORK_VERSION = 1;

struct Writer {
    FILE* f;
    bool ok = true;
    template <typename T>
    void value(const T& v)
    {
        ok = ok && std::fwrite(&v, sizeof v, 1, f) == 1;
    }
    void text(const std::string& s)
    {
        value(uint32_t(s.size()));
        ok = ok && std::fwrite(s.data(), 1, s.size(), f) == s.size();
    }
    void floats(const std::vector<float>& v)
    {
        if (v.empty()) {
            return;  // an input layer has no parameters (and no array)
        }
        ok = ok && std::fwrite(v.data(), sizeof(float), v.size(), f) == v.size();
    }
    // count zeros, for an optimiser state never made (a network not trained).
    void zeros(size_t count)
    {
        static const float block[1024] = {};
        while (ok && count > 0) {
            const size_t now = count < 1024 ? count : 1024;
            ok = std::fwrite(block, sizeof(float), now, f) == now;
            count -= now;
        }
    }
};

struct Reader {
    FILE* f;
    bool ok = true;
    template <typename T>
    T value()
    {
        T v{};
        ok = ok && std::fread(&v, sizeof v, 1, f) == 1;
        return v;
    }
    bool longName = false;  // a name beyond what a call may set
    std::string text()
    {
        const uint32_t n = value<uint32_t>();
        longName = longName || (ok && n > nrv::MAX_NAME);
        if (!ok || n > nrv::MAX_NAME) {
            return ok = false, std::string();
        }
        std::string s(n, '\0');
        ok = ok && std::fread(s.data(), 1, n, f) == n;
        return s;
    }
    void floats(std::vector<float>& v)
    {
        if (v.empty()) {
            return;
        }
        ok = ok && std::fread(v.data(), sizeof(float), v.size(), f) == v.size();
    }
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

int nrv_save(nrv_network* n, const char* file, bool withOptimizerState)
{
    nrv::clearStatus(n);
    const nrv_network_impl* m = n->impl;
    if (!m->compiled) {
        return nrv::fail(n, "network not compiled"), 0;
    }
    // Written beside the file and renamed over it once whole: a save that
    // fails midway (a full disk) leaves the file saved before.
    char reason[256] = "";
    kov_Replacement* replacement = kov_replaceBeginA(file, 0, reason, sizeof reason);
    if (!replacement) {
        return nrv::fail(n, "cannot create file '%s': %s", file, reason), 0;
    }
    FILE* f = kov_replaceStream(replacement);
    Writer w{f};
    w.ok = std::fwrite(NETWORK_MAGIC, 1, 4, f) == 4;
    w.value(NETWORK_VERSION);
    w.text(m->name);
    w.value(int32_t(m->criterion));
    w.value(int32_t(m->validation));
    w.value(int32_t(m->optimizer));
    w.value(uint8_t(m->verbose));
    w.value(m->rate);
    w.value(int32_t(m->validationPercent));
    w.value(uint8_t(withOptimizerState));
    // The step count belongs to the optimiser's state: without the state a
    // loaded network starts its optimiser afresh, at step 0.
    w.value(withOptimizerState ? m->step : int64_t(0));
    w.value(uint32_t(m->layers.size()));
    for (const nrv_layer* l : m->layers) {
        w.value(int32_t(l->kind));
        w.text(l->name);
        for (int v : {l->activation, l->inSize, l->outSize, l->channels, l->height, l->width,
                      l->filters, l->kernel, l->stride, l->padding}) {
            w.value(int32_t(v));
        }
        w.value(l->initScale);
    }
    for (const nrv_layer* l : m->layers) {
        for (const nrv::Param* p : {&l->weights, &l->bias}) {
            w.floats(p->value);
            if (withOptimizerState) {
                for (const std::vector<float>* state : {&p->m, &p->v}) {
                    if (state->empty()) {
                        w.zeros(p->value.size());
                    } else {
                        w.floats(*state);
                    }
                }
            }
        }
    }
    // The commit reports the first write the disk refused.
    if (kov_replaceCommit(replacement, reason, sizeof reason) != 1) {
        return nrv::fail(n, "cannot write file '%s': %s", file, reason), 0;
    }
    nrv::logLine(n, "network %s: saved to %s", m->name.c_str(), file);
    return 1;
}

namespace {

// The first weight, bias or state value of a loaded network that no call
// could have set: not finite, or outside what the optimiser's steps leave.
// Written into what (layers and elements counted from 1); false when all
// values pass.
bool unreachableValue(const nrv_network* n, bool withState, char* what, size_t size)
{
    const nrv_network_impl* m = n->impl;
    for (size_t i = 0; i < m->layers.size(); ++i) {
        const nrv_layer* l = m->layers[i];
        for (const nrv::Param* p : {&l->weights, &l->bias}) {
            const char* param = p == &l->weights ? "weights" : "biases";
            const std::pair<const char*, const std::vector<float>*> arrays[] = {
                {"", &p->value},
                {" first optimiser state", &p->m},
                {" second optimiser state", &p->v}};
            for (const auto& [array, values] : arrays) {
                for (size_t k = 0; k < values->size(); ++k) {
                    const float v = (*values)[k];
                    if (!std::isfinite(v)) {
                        // nan without its sign bit: the same value to a script
                        const char* text = std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf";
                        std::snprintf(what, size, "layer %zu %s%s value %zu is %s, not finite",
                                      i + 1, param, array, k + 1, text);
                        return true;
                    }
                }
            }
            size_t at = 0;
            if (const char* why = withState ? nrv::stateRefusal(m->optimizer, *p, &at) : nullptr) {
                std::snprintf(what, size, "layer %zu %s optimiser state value %zu: %s", i + 1,
                              param, at + 1, why);
                return true;
            }
        }
    }
    return false;
}

nrv_network* readNetwork(nrv_network* n, const char* file)
{
    std::unique_ptr<FILE, FileCloser> f(std::fopen(file, "rb"));
    if (!f) {
        return nrv::fail(n, "cannot open file '%s'", file), n;
    }
    char magic[4] = {};
    if (std::fread(magic, 1, 4, f.get()) != 4 || std::memcmp(magic, NETWORK_MAGIC, 4) != 0) {
        return nrv::fail(n, "'%s' is not a network file", file), n;
    }
    Reader r{f.get()};
    const uint32_t version = r.value<uint32_t>();
    if (r.ok && version != NETWORK_VERSION) {
        return nrv::fail(n, "'%s': unsupported network file version %u", file, version), n;
    }
    nrv_network_impl* m = n->impl;
    const std::string name = r.text();
    const int32_t criterion = r.value<int32_t>();
    const int32_t validation = r.value<int32_t>();
    const int32_t optimizer = r.value<int32_t>();
    const uint8_t verbose = r.value<uint8_t>();
    const float rate = r.value<float>();
    const int32_t validationPercent = r.value<int32_t>();
    const uint8_t withState = r.value<uint8_t>();
    const int64_t step = r.value<int64_t>();
    const uint32_t count = r.value<uint32_t>();
    const auto damaged = [&](const char* format, auto... values) {
        char what[NRV_MESSAGE_SIZE];
        std::snprintf(what, sizeof what, format, values...);
        nrv::fail(n, "'%s': damaged network file (%s)", file, what);
        return n;
    };
    if (r.longName) {
        return damaged("a name longer than %zu bytes", nrv::MAX_NAME);
    }
    if (!r.ok) {
        return nrv::fail(n, "'%s': truncated network file", file), n;
    }
    // Every value of the header is one the calls could have set, checked as
    // they check it: a damaged rate (inf) or step count (negative) would
    // otherwise be taken, and training fail or climb later.
    if (!nrv::settingsOk(n, criterion, validation, optimizer, rate)) {
        const std::string why = n->message;
        return damaged("%s", why.c_str());
    }
    if (verbose > 1 || withState > 1) {
        return damaged("a flag of %u, where 0 or 1 stands",
                       unsigned(verbose > 1 ? verbose : withState));
    }
    if (validationPercent < 0 || validationPercent > 99) {
        return damaged("validation share %d%% out of 0..99", int(validationPercent));
    }
    if (step < 0) {
        return damaged("optimiser step count %lld below 0", static_cast<long long>(step));
    }
    // A save without the optimiser's state writes a step count of 0.
    if (!withState && step != 0) {
        return damaged("optimiser step count %lld without the optimiser's state",
                       static_cast<long long>(step));
    }
    if (count < 2 || count > nrv::MAX_LAYERS) {
        return damaged("%u layers, where a network holds 2 to %zu", unsigned(count),
                       nrv::MAX_LAYERS);
    }
    m->name = name;
    m->criterion = criterion;
    m->validation = validation;
    m->optimizer = optimizer;
    m->verbose = verbose != 0;
    m->rate = rate;
    m->validationPercent = validationPercent;
    // Layers are rebuilt through the same calls a script makes, so every size
    // is checked again; the stored parameters then replace the fresh ones.
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        const auto kind = nrv::LayerKind(r.value<int32_t>());
        const std::string name = r.text();
        int32_t v[10];
        for (int32_t& x : v) {
            x = r.value<int32_t>();
        }
        const float scale = r.value<float>();
        if (r.longName) {
            return damaged("layer %u: a name longer than %zu bytes", unsigned(i + 1),
                           nrv::MAX_NAME);
        }
        if (!r.ok) {
            break;
        }
        const bool first = i == 0;
        nrv_layer* l = nullptr;
        if (kind == nrv::LayerKind::CONV) {
            l = nrv_add_layer_conv(n, v[3], v[4], v[5], v[6], v[7], v[0], scale, name.c_str(), v[8],
                                   v[9]);
        } else if ((kind == nrv::LayerKind::INPUT) == first &&
                   (kind == nrv::LayerKind::INPUT || kind == nrv::LayerKind::DENSE)) {
            l = nrv_add_layer(n, v[2], v[0], scale, name.c_str());
        }
        // A dense layer has no geometry: it keeps the values it was made
        // with (channels to padding 0, a stride of 1).
        const nrv_layer none;
        const bool geometryOk =
            !l || kind == nrv::LayerKind::CONV ||
            (v[3] == none.channels && v[4] == none.height && v[5] == none.width &&
             v[6] == none.filters && v[7] == none.kernel && v[8] == none.stride &&
             v[9] == none.padding);
        if (!l || l->inSize != v[1] || l->outSize != v[2] || !geometryOk) {
            const std::string why = l ? "sizes or geometry that do not fit" : n->message;
            return damaged("layer %u: %s", unsigned(i + 1),
                           why.empty() ? "unknown kind" : why.c_str());
        }
    }
    if (!r.ok) {
        return nrv::fail(n, "'%s': truncated network file", file), n;
    }
    // The parameters the layers ask for must be in the file before any
    // memory is set aside for them: a damaged header asks for too many.
    double parameters = 0;
    for (const nrv_layer* l : m->layers) {
        parameters += nrv::parameterCount(l);
    }
    if (parameters * (withState ? 3 : 1) * sizeof(float) > double(nrv::bytesLeft(f.get()))) {
        return nrv::fail(n, "'%s': truncated network file", file), n;
    }
    nrv::clearStatus(n);
    if (!nrv::buildLayers(n)) {
        return n;
    }
    for (nrv_layer* l : m->layers) {
        for (nrv::Param* p : {&l->weights, &l->bias}) {
            r.floats(p->value);
            if (withState) {
                p->prepareState();
                r.floats(p->m);
                r.floats(p->v);
            }
        }
    }
    if (!r.ok) {
        return nrv::fail(n, "'%s': truncated network file", file), n;
    }
    if (std::fgetc(f.get()) != EOF) {
        return damaged("bytes after the last parameter");
    }
    // No operation of the library leaves a weight or a state value inf or
    // nan, or a state its optimiser's steps cannot reach (training from a
    // negative mean square fails for ever), so a file that holds one is
    // damaged; the message says which value it is.
    char what[160];
    if (unreachableValue(n, withState != 0, what, sizeof what)) {
        return damaged("%s", what);
    }
    m->step = withState ? step : 0;
    return n;
}

}  // namespace

nrv_network* nrv_load(const char* file)
{
    nrv_network* n =
        nrv_create("", NRV_CRITERION_MSE, NRV_VALIDATION_LOSS, NRV_OPTIMIZER_SGD, false, 0.001f);
    if (!n) {
        return nullptr;
    }
    try {
        return readNetwork(n, file);
    } catch (...) {
        nrv_destroy(n);  // out of memory partway: no half-read network is left behind
        throw;
    }
}
