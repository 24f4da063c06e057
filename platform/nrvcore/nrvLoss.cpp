// Loss functions: the mean over the batch of each sample's loss, and its
// gradient with respect to the network output.
#include "nrvInternal.h"

#include <algorithm>
#include <cmath>

namespace nrv {

namespace {
// Probabilities below this are taken as this, so log(0) never appears.
constexpr float PROBABILITY_FLOOR = 1e-7f;
// Huber's quadratic zone ends at this absolute error.
constexpr float HUBER_DELTA = 1.f;

// Cross-entropy of softmax outputs, from their pre-activations: per sample
// -sum t_j log p_j with log p_j = z_j - logsumexp(z), exact for every z;
// its derivative at z_j is p_j sum_k t_k - t_j.
double softmaxCrossEntropy(const float* z, const float* y, const float* t, float* grad, int batch,
                           int width)
{
    const float perSample = 1.f / float(batch);
    double total = 0;
    for (int b = 0; b < batch; ++b) {
        const float* zr = z + size_t(b) * width;
        const float* yr = y + size_t(b) * width;
        const float* tr = t + size_t(b) * width;
        float* gr = grad + size_t(b) * width;
        double top = zr[0], sum = 0, targets = 0;
        for (int j = 1; j < width; ++j) {
            top = std::max(top, double(zr[j]));
        }
        for (int j = 0; j < width; ++j) {
            sum += std::exp(double(zr[j]) - top);
            targets += tr[j];
        }
        const double logSum = top + std::log(sum);
        for (int j = 0; j < width; ++j) {
            total -= double(tr[j]) * (double(zr[j]) - logSum);
            gr[j] = float((double(yr[j]) * targets - tr[j]) * perSample);
        }
    }
    return total;
}

// Cross-entropy of sigmoid outputs, from their pre-activations: -t log p
// with log p = -softplus(-z), exact for every z; its derivative at z is
// t (p - 1).
double sigmoidCrossEntropy(const float* z, const float* y, const float* t, float* grad, size_t n,
                           float perSample)
{
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = z[i];
        const double softplus = std::max(-x, 0.0) + std::log1p(std::exp(-std::fabs(x)));
        total += double(t[i]) * softplus;
        grad[i] = t[i] * (y[i] - 1.f) * perSample;
    }
    return total;
}

}  // namespace

bool knownCriterion(int c)
{
    return c == NRV_CRITERION_MSE || c == NRV_CRITERION_CCE || c == NRV_CRITERION_MAE ||
           c == NRV_CRITERION_HUBER;
}

bool gradientAtPreActivation(int criterion, int activation)
{
    return criterion == NRV_CRITERION_CCE &&
           (activation == NRV_ACTIVATION_SOFTMAX || activation == NRV_ACTIVATION_SIGMOID);
}

float lossValue(int criterion, int activation, const float* z, const float* y, const float* t,
                float* dy, int batch, int width)
{
    const size_t n = size_t(batch) * width;
    const float perSample = 1.f / float(batch);
    const float perElement = 1.f / (float(batch) * float(width));
    double total = 0;
    switch (criterion) {
    case NRV_CRITERION_CCE:
        // Summed over a sample's classes, averaged over samples.
        if (activation == NRV_ACTIVATION_SOFTMAX) {
            return float(softmaxCrossEntropy(z, y, t, dy, batch, width) / batch);
        }
        if (activation == NRV_ACTIVATION_SIGMOID) {
            return float(sigmoidCrossEntropy(z, y, t, dy, n, perSample) / batch);
        }
        for (size_t i = 0; i < n; ++i) {
            const bool floored = !(y[i] > PROBABILITY_FLOOR);
            const float p = floored ? PROBABILITY_FLOOR : y[i];
            total -= double(t[i]) * std::log(p);
            dy[i] = floored ? 0.f : -t[i] / p * perSample;
        }
        return float(total / batch);
    case NRV_CRITERION_MAE:
        for (size_t i = 0; i < n; ++i) {
            const float e = y[i] - t[i];
            total += std::fabs(e);
            dy[i] = (e > 0.f ? 1.f : e < 0.f ? -1.f : 0.f) * perElement;
        }
        return float(total * perElement);
    case NRV_CRITERION_HUBER:
        for (size_t i = 0; i < n; ++i) {
            const float e = y[i] - t[i];
            const float a = std::fabs(e);
            if (a <= HUBER_DELTA) {
                total += 0.5 * e * e;
                dy[i] = e * perElement;
            } else {
                total += HUBER_DELTA * (a - 0.5 * HUBER_DELTA);
                dy[i] = (e > 0.f ? HUBER_DELTA : -HUBER_DELTA) * perElement;
            }
        }
        return float(total * perElement);
    default:  // mean squared error
        for (size_t i = 0; i < n; ++i) {
            const float e = y[i] - t[i];
            total += double(e) * e;
            dy[i] = 2.f * e * perElement;
        }
        return float(total * perElement);
    }
}

}  // namespace nrv
